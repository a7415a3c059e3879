#pragma once

#include "API/APILanguage.h"
#include "BaseUtils/Containers/BUDoubleList.h"
#include "BaseUtils/Containers/BUHash.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "BaseUtils/Multithread/BUThread.h"
#include "Engine/Audio2/ADExtraHeaderInfos.h"
#include "Engine/Audio2/ADIndirectStream.h"
#include "Engine/Audio2/ADStreamFileOffset.h"

#include <span>

class BUStream;
class LDChunk;
class STIOStream;
class RZAudioBankBase;
struct ADWwiseAudioEvent;

/// For one package and one set of languages, where its catalogue lies in a streams file.
struct ADStreamsLocalizedPakOffset {
    u32 uiLanguageMask; ///< Bit i for language i of the file; all ones for every language.
    u32 uiPakOffset;
};

/// A package's part of a streams file: its catalogues by language, and the streamed sounds that
/// those of the active language list. Lives in the file's package block.
struct ADStreamsPakOffsets : BUListNode<ADStreamsPakOffsets> {
    [[nodiscard]] u32 GetKey() const { return uiPakId; }

    u32 uiStreamIdx = 0; ///< kMainStreams, or the slot of an additional file.
    u32 uiPakId = 0;
    u32 uiNbLanguagePakOffsets = 0;
    ADStreamsLocalizedPakOffset* pLocalizedPakOffsetList = nullptr;
    BUHash<ADPakStreamedFile> hashStreamedFiles;
};

/// The sound files that one sound-kit state needs, as a bank's state list gives them.
struct ADAudioState {
    u32 uiStateCRC;
    u32 uiSamplesCount;
    const u32* puiSamplesCRC;
};

struct ADAudioStateInfos : BUListNode<ADAudioStateInfos> {
    [[nodiscard]] u32 GetKey() const { return pStateInfos->uiStateCRC; }
    const ADAudioState* pStateInfos = nullptr;
};

/// Sample memory that several packages share, counted by its users.
struct ADAudioMemoryRef : BUListNode<ADAudioMemoryRef> {
    BU_POOLED(ADAudioMemoryRef, 16, 2048, 256, kMemoryHeap_Custom);

    [[nodiscard]] u32 GetKey() const { return uiCRC; }

    u32 uiCRC = 0;
    int iRefCount = 0;
    u8* pMemory = nullptr;
};

/// An event whose media has still to be prepared.
struct ADPendingPrepareEvent : BUDoubleListNode<ADPendingPrepareEvent> {
    BU_POOLED(ADPendingPrepareEvent, 16, 16, 8, kMemoryHeap_Custom);
    u32 hResEvent = 0xFFFFFFFF;
};

/// Reads the streamed-sound file's catalogue at start-up.
class ADStreamingSamplesParsingThread final : public BUThread {
public:
    ~ADStreamingSamplesParsingThread() override { JoinThread(); }
    u32 MainThreadEntryFn() override;
};

/// Keeps what the sound banks and the streamed sounds share: the catalogue of the streamed-sound
/// file for the active language, the subtitles and phonemes of voice lines, the sound-kit state
/// lists, the indirect streams and the sample memory that packages share, and the tables in which
/// the bank resources file their banks and events.
///
/// One instance, made with the engine. The catalogue is built on its own thread at start-up and
/// rebuilt on the thread that changes the language, under the engine's language lock; the stream
/// manager's loaded flags say when it is ready. Extra headers come and go on the loading threads
/// and the file reader's; the subtitle and phoneme slots are read on the main thread.
class ADAudioBankMgr {
public:
    static constexpr u32 kMainStreams = 0xFFFFFFFF; ///< Names the main file among the DLC slots.
    static constexpr u32 kMaxDLCStreams = 32;
    static constexpr u32 kMaxLanguages = 32;
    static constexpr u32 kMaxPackages = 4096;
    static constexpr u32 kNbSubtitleSlots = 256;
    static constexpr u32 kNbPhonemeSlots = 256;
    static constexpr u32 kNoFreeSlot = 0xFFFFFFFF;
    static constexpr u32 kAllLanguages = 0xFFFFFFFF;
    static constexpr const char* kStreamsPath = "L:/Streams2.dat";

    ADAudioBankMgr();
    ~ADAudioBankMgr();
    ADAudioBankMgr(const ADAudioBankMgr&) = delete;
    ADAudioBankMgr& operator=(const ADAudioBankMgr&) = delete;

    /// Prepares the pools of the records that it keeps. Once, before the first package loads.
    static void StaticInit();

    // The engine's calls.

    /// Starts the thread that reads the catalogue; it sets the stream manager's flags when done.
    /// False, with a reason, if the thread cannot be had.
    bool StartStreamingSamplesParsing();
    /// Rebuilds the catalogue when the active language has another place in the file.
    void UpdateActiveLanguage();
    /// Stops the thread and frees the catalogue and the state lists. After the audio manager's.
    void Terminate();

    // The catalogue of the streamed-sound file.

    /// Reads a streams file's catalogue for the active language; `uiDLCIdx` is kMainStreams or
    /// the slot of an additional file. A missing, empty or damaged file leaves the slot empty and
    /// says why through BUFail; it is false then.
    bool ParseStreamingSamples(const char* pszStreamsDatPath, u32 uiDLCIdx);
    /// Lists a package's streamed sounds for the active language: those of one language, or those
    /// of every language (music), as the flags choose.
    /// False, with a reason, if the catalogue does not hold together.
    bool LoadStreamedFilesHeader(u32 uiPakId, bool bLanguageOnly, bool bMusicOnly);
    /// Registers a package's streamed sounds with the resource manager, as its first sound library
    /// loads.
    void PostLoadStreamedFilesHeader(u32 uiPakId);
    void UnloadStreamedFilesHeader(u32 uiPakId);
    /// Closes a streams file and forgets the listed packages' records.
    void ReleaseStreamingSamples(u32 uiDLCIdx, const u32* puiPakIDs, u32 uiPakCount);

    [[nodiscard]] ADStreamFileOffset* GetStreamingFileOffsetFromID(u32 uiFileCRC) const;
    [[nodiscard]] ADIndirectStreamInfos* GetIndirectStream(u32 uiStreamCRC) const;
    /// The open streams file that holds the sound, or null.
    [[nodiscard]] STIOStream* GetIOStream(u32 uiFileCRC) const;
    [[nodiscard]] ADStreamsPakOffsets* GetPakOffsets(u32 uiPakId) const;
    /// The samples that a state needs: `uiSamplesCount` of them, or null and 0 for an unknown one.
    [[nodiscard]] const u32* GetAudioSamplesListFromState(u32 uiStateCRC,
                                                          u32& uiSamplesCount) const;

    /// Files an indirect stream, made with `new` by its feeder; the bank manager frees it when it
    /// is unregistered.
    void RegisterIndirectStream(ADIndirectStreamInfos* pStream);
    /// Drops the stream's subtitles, takes it out of the table, and cancels its reads.
    void UnregisterIndirectStream(u32 uiStreamCRC, u32 uiFileCRC);

    // Extra headers: subtitles and phonemes.

    /// Files the extra header of a voice file, with `header.uiDataExtraHeaderSize` bytes read from
    /// the stream's position. Subtitles are taken in the package's language (0xFFFF: the streams
    /// file's). False, with a reason, if the data cannot be read or does not hold together; the
    /// header is not filed then.
    bool LoadExtraHeaderInfos(const CMExtraHeader& header, BUStream& stream, u32 uiPakId);
    /// Frees the header and its slots. Nothing for an unknown file.
    void UnloadExtraHeaderInfos(u32 uiFileCRC);
    /// The record may be unloaded by a loading thread as soon as this returns: only a caller that
    /// owns its loading may read it. Others ask for what they need below.
    [[nodiscard]] ADExtraHeaderInfos* GetExtraHeaderInfos(u32 uiFileCRC) const;
    /// What a marker of the file needs of its extra header, copied under the table's lock.
    struct ExtraHeaderSummary {
        bool bFound = false;
        bool bHasData = false;
        u32 uiAnimCRC = 0xFFFFFFFF; ///< 0xFFFFFFFF without data.
        StringHandle hString = kStringHandleInvalid;
        PhonemeHandle hPhonemes = kPhonemeHandleInvalid;
        u32 uiPhonemeDataSize = 0;
    };
    [[nodiscard]] ExtraHeaderSummary SummariseExtraHeader(u32 uiFileCRC) const;

    /// The subtitle of a string handle of package 0, or null: handles count from 1.
    [[nodiscard]] const ADLocalizedStringEntries* GetSubtitle(StringHandle hString) const;
    /// The phonemes of a phoneme handle, or null; handles count from 1.
    [[nodiscard]] const CMPhonemeMorphData* GetPhonemes(PhonemeHandle hPhonemes) const;
    [[nodiscard]] u32 GetStreamingSubStringCount(StringHandle hString) const;
    /// Seconds from the sound's start; both 0 and false for an unknown handle or index.
    bool GetStreamingSubStringTimes(StringHandle hString, u32 uiIndex, float& fStart,
                                    float& fEnd) const;

    // Sound banks' data.

    /// Reads a bank's state lists, unless some are loaded already. False, with a reason, if the
    /// list does not hold together.
    bool LoadStateInfos(LDChunk chunk, BUStream& stream);
    /// The memory already held for the sample, counted once more, or else `pData`, counted once.
    u8* GetAudioSampleMemoryRef(u32 uiCRC, u8* pData);
    /// True when the last user let go, or none was known: the caller frees the memory then.
    bool ReleaseAudioSampleMemoryRef(u32 uiCRC);

    /// Held while the catalogue is rebuilt; a reader holds it to keep a streams file open.
    [[nodiscard]] BUCriticalSection& GetCatalogueLock() const { return mCatalogueCritical; }

    [[nodiscard]] u32 GetCurrentLanguageIndex() const { return muiCurrentLanguageIndex; }
    [[nodiscard]] u32 GetActiveLanguageMask() const { return muiActiveLanguageMask; }
    [[nodiscard]] u32 GetNbLanguages() const { return muiStreamsNbLangs; }
    [[nodiscard]] Languages_e GetLanguage(u32 uiIndex) const { return muiLanguageMap[uiIndex]; }

    u32 muiStreamsNbLangs = 0;
    u32 muiCurrentLanguageIndex = 0;
    Languages_e muiLanguageMap[kMaxLanguages] = {};
    u32 muiActiveLanguageMask = 1;

    BUHash<RZAudioBankBase> mHashBanks{97};      ///< Filled by the bank resources.
    BUHash<ADWwiseAudioEvent> mHashEvents{2011}; ///< By event CRC; filled by the bank resources.

private:
    friend class ADStreamingSamplesParsingThread;
    // Reads any bytes as the catalogue, and throws away what each one filed.
    friend void FuzzStreams(std::span<const u8> input);

    bool LoadLanguageMap(LDChunk& chunk, BUStream& stream);
    /// Picks the file's entry for a language, or its alternate, or English (US); false when none
    /// is there and the first is taken. Under the language lock.
    bool ChooseLanguage(Languages_e eLanguage);
    bool ParseLocalizedPakHeaders(LDChunk chunk, BUStream* pStream, u32 uiDLCIdx);
    /// Waits for the main package's language map; false, with no reason, if the engine stops first.
    bool WaitForMainPackageLanguages() const;
    [[nodiscard]] STIOStream* GetStreamSlot(u32 uiStreamIdx) const;
    void DestroyStream(u32 uiDLCIdx);
    void UnloadStreamedFiles(ADStreamsPakOffsets& pak);
    /// Also takes the packages' records out of the table.
    void UnloadAllStreamedFilesHeaders(u32 uiStreamIdx);
    static constexpr u32 kAllStreams = 0xFFFFFFFE;

    /// Decode the record's subtitle and phonemes and give them slots. False, with a reason, if
    /// they do not fit their blocks.
    bool InitSubtitleLocalization(ADExtraHeaderInfos* pInfos, u32 uiPakId);
    bool InitPhonemes(ADExtraHeaderInfos* pInfos);
    void FreeSlots(ADExtraHeaderInfos& infos);

    // What a slot that holds nothing points at, so that it still reads as taken.
    static constexpr CMSubStringTableEntry kEmptySubString{};
    static constexpr u32 kNoMorphCRC = 0;

    BUHeapArray<u32> mpAudioStatesInfosMemory; ///< In native order.
    BUHeapArray<ADAudioState> mAudioStates;
    BUHash<ADAudioStateInfos> mHashAudioStatesInfos{23};
    BUHeapArray<ADAudioStateInfos> mpAudioStateInfosArray;

    u32 muiNextSubtitleFreeIndex = 0;
    u32 muiNextPhonemesFreeIndex = 0;
    ADLocalizedStringEntries mLocalizedSubtitles[kNbSubtitleSlots] = {};
    CMPhonemeMorphData mPhonemes[kNbPhonemeSlots] = {};

    ADStreamingSamplesParsingThread mStreamingSamplesParsingThread;

    /// A streams file's package records, localized entries and bucket arrays, in one block.
    struct PakBlock {
        BUHeapArray<ADStreamsPakOffsets> paks;
        BUHeapArray<ADStreamsLocalizedPakOffset> entries;
        BUHeapArray<BUList<ADPakStreamedFile>> buckets;
    };
    PakBlock mpPaksOffsetsMemory;
    PakBlock mpDLCPaksOffsetsMemory[kMaxDLCStreams];
    BUHash<ADStreamsPakOffsets> mHashStreamsPakOffsets{23};
    BUHash<ADStreamFileOffset> mHashStreamFilesOffset{1601};
    BUHash<ADIndirectStreamInfos> mHashIndirectStreams{23};
    BUHash<ADExtraHeaderInfos> mHashExtraHeaders{23};
    BUHash<ADAudioMemoryRef> mHashAudioSamplesMemoryRef{1601};
    BUCriticalSection mAudioSamplesMemRefCritical{"AudioMemRef"};
    mutable BUCriticalSection mExtraHeadersCritical{"AudioExtraHeaders"};
    /// Guards the catalogue against the file reader's lookups while it is rebuilt.
    mutable BUCriticalSection mCatalogueCritical{"AudioCatalogue"};

    STIOStream* mpStreamDatIOStream = nullptr;
    STIOStream* mpDLCStreamDatIOStream[kMaxDLCStreams] = {};

    BUCriticalSection mPendingPrepareEventListCritical{"AudioPrepare"};
    BUDoubleList<ADPendingPrepareEvent> mPendingPrepareEventList;
};

inline ADAudioBankMgr* gpAudioBankMgrPtr = nullptr;
