#pragma once

#include "API/APIFlags.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Resources/RZResource.h"

enum CMWwiseMediaFlags_e : u32 {
    kCMWwiseMedia_Prefetch = 0x1, ///< The start of a streamed file stays in memory.
    kCMWwiseMedia_Streamed = 0x10,
};
API_FLAG_OPERATORS(CMWwiseMediaFlags_e)

/// The first stage of a sample, as stored.
struct CMWwiseMediaHeader {
    u32 uiBankCRC = 0xFFFFFFFF;
    CMWwiseMediaFlags_e uiFlags{};
    u32 uiFileSize = 0; ///< Bytes of media; 0 for a streamed file.
};

struct RZAudioSampleContent {
    CMWwiseMediaHeader header;
    u8* pData = nullptr; ///< The media, while the second stage is loaded and the kit took it.
    u32 uiExtraHeaderCRC = 0xFFFFFFFF;
    u32 uiExtraHeaderSize = 0;
};

/// One media file of the sound kit. Its media (a RIFF WAVE image) is in memory, and registered with
/// the kit, while something uses it; a streamed file is played from the streams file instead and
/// keeps no media unless its start is prefetched. Loaded on the loading threads.
class RZAudioSample final : public RZResourceDiscardable {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_AudioSample;
    BU_POOLED(RZAudioSample, 32, 1536, 128, kMemoryHeap_Custom);

    RZAudioSample(u32 uiCRC, bool bRegister);
    ~RZAudioSample() override { UnloadDiscardableData(); }

    bool Load(LDChunk& chunk, BUStream& stream) override;
    void Unload() override {}
    bool LoadDiscardableData(LDChunk& chunk, BUStream& stream, u64 uiDataOffset) override;
    bool UnloadDiscardableData() override;

    /// Marks it as played from the streams file.
    void LoadStreamingSample() { mData.header.uiFlags |= kCMWwiseMedia_Streamed; }
    [[nodiscard]] bool IsStreamed() const { return mData.header.uiFlags & kCMWwiseMedia_Streamed; }
    [[nodiscard]] bool IsPrefetched() const
    {
        return mData.header.uiFlags & kCMWwiseMedia_Prefetch;
    }
    /// Whether it keeps media in memory.
    [[nodiscard]] bool NeedsData() const { return !IsStreamed() || IsPrefetched(); }

    /// Reads the format of a RIFF WAVE image up to its format chunk. The CRC and the name serve the
    /// diagnostics; the last three outputs may be null, and are not filled.
    static bool ParseHeader(const u8* pWavData, u32 uiSize, u32& uiCodec, u32& uiNbChannels,
                            u32& uiSamplePerSec, u32 uiCRC, const char* pszName,
                            u8** ppSeekTableData = nullptr, u32* puiSeekTableSize = nullptr,
                            u32* puiMaxPaquetSize = nullptr);

    MemoryHeaps_e mHeap = kMemoryHeap_Custom;
    RZAudioSampleContent mData;

private:
    [[nodiscard]] bool LoadExtraHeader(LDChunk& sub, BUStream& stream);
    void LoadMedia(u8* pBlock);
};
