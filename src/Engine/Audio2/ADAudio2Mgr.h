#pragma once

#include "BaseUtils/Math/BUVector3.h"
#include "Platform/Types.h"

class GOZone;

enum ADAudio2MgrFlags_e : u32 {
    kADMgrFlag_ReverbsDisabled = 0x10000,
};

/// Plays sounds. Owned by the engine root. The engine plays no sound yet.
class ADAudio2Mgr {
public:
    bool Init() { return true; }
    void InitWwiseDebugCommunications() {}
    void Update(float) {}
    void KillAllSounds() {}
    void CancelAllStreamingFromIndirectStreamCRC(u32 /*uiStreamCRC*/) {}
    [[nodiscard]] bool HaveSounds() const { return false; }
    void UpdateEndingProcess() {}
    void ForceResetVisibleNodesForAllAudioObjects() {}
    void RegisterReverbZone(GOZone*) {}
    void UnregisterReverbZone(GOZone*) {}
    void Terminate() {}
    [[nodiscard]] u32 GetFlags() const { return 0; }
    void SetWwiseListenerPos(u32, const BUVector3&, const BUVector3&, const BUVector3&) {}
    void GetZonesReverbFromPos2(const BUVector3&, GOZone** ppOut, u32 uiCount) const
    {
        for (u32 i = 0; i < uiCount; ++i)
            ppOut[i] = nullptr;
    }
    void UpdateReverbPanningWithListeners() {}
};

inline ADAudio2Mgr* gpAudio2MgrPtr = nullptr;
