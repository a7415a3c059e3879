#pragma once

#include "Platform/Types.h"

class GOZone;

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
};

inline ADAudio2Mgr* gpAudio2MgrPtr = nullptr;
