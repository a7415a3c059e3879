#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/Resources/RZResource.h"

class RZAudioBankBase;
enum RZAudioEventFlags_e : u32;

/// A streamed file whose extra header a bank handed to the bank manager; taken back with it.
struct ADWwiseAudioFile {
    u32 uiFileCRC;
};

/// One event of a loaded sound bank, as its bank's header gives it.
struct ADWwiseAudioEvent {
    RZAudioBankBase* pOwnerBank;
    u32 uiCRC;
    RZAudioEventFlags_e uiFlags;
    float fMaxDistance; ///< 1e18 for no limit.
    u32 uiBusCRC;
    u32 uiNbSamples;
    u32* puiSamplesCRCArray; ///< Only while the bank loads.
    ADWwiseAudioEvent* pNext;

    [[nodiscard]] u32 GetKey() const { return uiCRC; }
    [[nodiscard]] ADWwiseAudioEvent* GetNext() const { return pNext; }
    void SetNext(ADWwiseAudioEvent* p) { pNext = p; }
};

/// A bank's description: its events, as the engine sees them.
struct ADWwiseAudioBank {
    u32 uiEventsCount = 0;
    u32 uiFilesCount = 0;
    u32 uiDataSize = 0;
    ADWwiseAudioFile* pFiles = nullptr;
    ADWwiseAudioEvent* pEvents = nullptr;
};

/// One bank of the sound kit, with the engine's description of its events. Loading it files the
/// events with the bank manager, makes their event resources, sets the global sound parameters
/// that its header carries and hands the image to the kit. Loaded on a package's loading thread.
class RZAudioBankBase : public RZResource {
public:
    RZAudioBankBase(u32 uiType, u32 uiCRC, bool bRegister) : RZResource(uiType, uiCRC, bRegister) {}
    ~RZAudioBankBase() override { Unload(); }

    /// False, with a reason, for a bank whose header, events or image are malformed.
    bool Load(LDChunk& chunk, BUStream& stream) override;
    void Unload() override;
    [[nodiscard]] u32 GetRezDataSize() const { return muiDataSize; }

    /// The number of banks loaded.
    [[nodiscard]] static int GetGlobalLoadedCount() { return msiGlobalLoadedCount; }

    // For the bank manager's table.
    [[nodiscard]] u32 GetKey() const { return muiCRC; }
    [[nodiscard]] RZAudioBankBase* GetNext() const { return mpNextBank; }
    void SetNext(RZAudioBankBase* pNext) { mpNextBank = pNext; }

    u64 muiDiscardableRealDataOffset = 0;
    u32 muiDataSize = 0;
    ADWwiseAudioBank mData;
    u32 muiOriginalPakId = 0xFFFFFFFF; ///< The package that made it; all ones if none did.
    u8* mpBankDataAligned = nullptr;   ///< Only while it loads: the kit keeps its own copy.

private:
    [[nodiscard]] bool LoadHeader(LDChunk& chunk, BUStream& stream);
    [[nodiscard]] bool LoadData(LDChunk& sub, BUStream& stream);
    [[nodiscard]] bool LoadExtraHeader(LDChunk& sub, BUStream& stream);
    void FreeEvents();
    void UnloadFiles();

    RZAudioBankBase* mpNextBank = nullptr;
    bool mbInBankTable = false;
    bool mbCounted = false; ///< In the count of loaded banks.

    static inline volatile int msiGlobalLoadedCount = 0;
};

class RZAudioBank final : public RZAudioBankBase {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_AudioBank;
    BU_POOLED(RZAudioBank, 16, 256, 64, kMemoryHeap_Main);
    RZAudioBank(u32 uiCRC, bool bRegister) : RZAudioBankBase(kType, uiCRC, bRegister) {}
};

class RZAudioBankCutscene final : public RZAudioBankBase {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_AudioBankCutscene;
    BU_POOLED(RZAudioBankCutscene, 16, 256, 64, kMemoryHeap_Custom);
    RZAudioBankCutscene(u32 uiCRC, bool bRegister) : RZAudioBankBase(kType, uiCRC, bRegister) {}
};

/// Whether a bank of the main package has read its data.
inline volatile bool bInitBankLoaded = false;
