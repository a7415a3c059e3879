#pragma once

#include "API/APIFlags.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Resources/RZResource.h"

#include <span>

class RZAudioBankBase;
class RZAudioSample;
struct ADWwiseAudioEvent;

enum RZAudioEventFlags_e : u32 {
    kRZAudioEvent_Markers =
        0x43, ///< Any of these asks the kit for the markers in the event's media.
    kRZAudioEvent_Preload = 0x4, ///< Loaded with its package, which holds a usage of it.
    kRZAudioEvent_Loaded = 0x8,  ///< Its samples need no loading of their own.
    kRZAudioEvent_3D = 0x10,
    kRZAudioEvent_LoadsSamples = 0x20, ///< Set by the resource manager for the others.
    kRZAudioEvent_SilentMarker = 0x80, ///< Without samples, it only sends its end.
    kRZAudioEvent_Cutscene = 0x10000,  ///< Its samples come with the cutscene: none are held.
};
API_FLAG_OPERATORS(RZAudioEventFlags_e)

/// One event of a loaded sound bank: its flags, range and bus, and the samples whose media must be
/// in memory before it may play. Made by the resource manager as its bank loads; it has no data of
/// its own in the package, and loads its samples' data through its sub-resource slots.
class RZAudioEvent final : public RZResource {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_AudioEvent;
    BU_POOLED(RZAudioEvent, 16, 1024, 128, kMemoryHeap_Custom);

    RZAudioEvent(u32 uiCRC, bool bRegister) : RZResource(kType, uiCRC, bRegister) {}
    ~RZAudioEvent() override { Unload(); }

    bool Load(LDChunk& /*chunk*/, BUStream& /*stream*/) override { return true; }
    /// Fills it from its bank's record, taking a usage of each sample that exists.
    void Load(const ADWwiseAudioEvent& record, RZAudioBankBase* pBank);
    void Unload() override;

    void RequestSpecificSubResourcesLoad(RZResDiscardablePriority_e ePriority) override;
    void RequestSpecificSubResourcesUnload() override;
    [[nodiscard]] bool IsSpecificSubResourcesLoaded(bool bRecursive) const override;

    /// Whether some sample of it keeps media in memory.
    [[nodiscard]] bool NeedSampleData() const;
    [[nodiscard]] bool Is3D() const { return muiEventFlags & kRZAudioEvent_3D; }
    /// Whether it plays from the streams file: it lists no samples, or a streamed one.
    [[nodiscard]] bool PlaysFromStream() const;
    /// Entries may be null.
    [[nodiscard]] std::span<RZAudioSample* const> GetSamples() const
    {
        return {mppSamplesRefArray, mppSamplesRefArray ? muiNbSamples : 0};
    }

    RZAudioEventFlags_e muiEventFlags{};
    float mfMaxDistance = 1e18f;
    u32 muiBusCRC = 0;
    u32 muiNbSamples = 0;
    RZAudioSample** mppSamplesRefArray = nullptr;
    volatile int miPlayRefCount = 0;
};
