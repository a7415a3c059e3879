/*
 * Keeps the catalogue of streamed sounds: where in which streams file the wave data of a sound
 * lies, for the language in use. A thread runs ParseStreamingSamples on the main file, which reads
 * the language map, then the header that tells where each package's catalogues are, then the
 * catalogues whose language mask matches. Lookups go from a sound's CRC to its location, then to
 * its package and that package's open stream. A change of the language mask empties the catalogue
 * and parses the main file again. mCatalogueCritical guards the hashes and the stream slots
 * throughout.
 */
#include "BaseUtils/BUFailure.h"
#include "BaseUtils/BUMemory.h"
#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Streaming/STIOStream.h"
#include "Engine/Streaming/STStreamMgr.h"
#include "Platform/Assert.h"
#include "Platform/Host/HostExit.h"
#include "Platform/OS/OSThread.h"

namespace {

constexpr u32 kStreamsOpenFlags = BUStream::kR | BUStream::kFetchFirstData | BUStream::kOptional;
constexpr u32 kStreamBufferCount = 2;
// A package number and an offset, 4 bytes each.
constexpr u32 kPackageHeaderStoredSize = 8;
constexpr u32 kStreamedFilesBuckets = 307;
constexpr u32 kMainPackageId = 1;
constexpr s64 kWaitStepMs = 10;

/// One {package, catalogue} entry of a localized header, with the header's language mask.
struct LocalizedEntry {
    u32 uiLanguageMask;
    u32 uiPakId;
    u32 uiPakOffset;
};

/// Where the wave data of a catalogue record begins: after the streamed file's own chunk header,
/// the extra header's chunk header and data, and the padding.
u64 WaveBinaryAbsOffset(const ADStreamFileOffset& file)
{
    // An extra header of 0 bytes has no chunk header either, so neither term adds anything then.
    return file.uiFileOffset + ADStreamFileOffset::kStoredSize +
           (file.uiExtraHeaderSize ? CMChunkHeader::kStoredSize : 0) + file.uiExtraHeaderSize +
           file.uiPaddingSize;
}

/// A chunk that passes the file's end fails the file, as a sub-chunk that passes its parent does.
bool IsWithinFile(const LDChunk& chunk, const BUStream& stream)
{
    return chunk.mChunk.uiSize <= chunk.Remaining(stream) ||
           BUFail("chunk %u runs past the file's end", chunk.mChunk.uiType);
}

} // namespace

// Returns 0 whatever happens. The outcome shows in muiStreamMgrLoadedFlags: one flag says that
// parsing has ended, and another, set by ParseStreamingSamples, that it succeeded.
u32 ADStreamingSamplesParsingThread::MainThreadEntryFn()
{
    const bool bParsed = gpAudioBankMgrPtr->ParseStreamingSamples(ADAudioBankMgr::kStreamsPath,
                                                                  ADAudioBankMgr::kMainStreams);
    // Reads cancelled because the console is switching off are no fault of the file's.
    const bool bStopping = mbStop || gpEngineMgrPtr->mbQuit ||
                           (gpStreamMgrPtr->muiStreamMgrLoadedFlags & kStreamMgrFlag_ShuttingDown);
    // False without a failure text means there is nothing to report, as when the file is missing.
    // The text is taken before bStopping is tested, so it is taken even when it is not printed.
    if (!bParsed && BUHasFailure()) {
        const char* pszReason = BUTakeFailure();
        if (!bStopping)
            HostWarn("%s: %s", ADAudioBankMgr::kStreamsPath, pszReason);
    }
    // Packages wait for this flag, whatever became of the file.
    gpStreamMgrPtr->muiStreamMgrLoadedFlags |= kStreamMgrFlag_StreamsParsingEnded;
    return 0;
}

// The result tells only whether the thread started, not whether the file was parsed.
bool ADAudioBankMgr::StartStreamingSamplesParsing()
{
    constexpr int kPriority = 16;
    constexpr u32 kStackSize = 0x10000;
    return mStreamingSamplesParsingThread.StartThread(kPriority, kStackSize,
                                                      "StreamingSamplesParsing") ||
           BUFail("its thread could not be started");
}

// Null both for an index out of range and for a slot that has no stream, so callers need a single
// test.
STIOStream* ADAudioBankMgr::GetStreamSlot(u32 uiStreamIdx) const
{
    if (uiStreamIdx == kMainStreams)
        return mpStreamDatIOStream;
    return uiStreamIdx < kMaxDLCStreams ? mpDLCStreamDatIOStream[uiStreamIdx] : nullptr;
}

void ADAudioBankMgr::DestroyStream(u32 uiDLCIdx)
{
    BUAssert(uiDLCIdx == kMainStreams || uiDLCIdx < kMaxDLCStreams); // Its callers checked.
    STIOStream*& pStream =
        uiDLCIdx == kMainStreams ? mpStreamDatIOStream : mpDLCStreamDatIOStream[uiDLCIdx];
    // The slot is cleared as its stream is taken out, so it does not keep a dangling pointer. An
    // empty slot is fine, since deleting null does nothing. Both callers hold mCatalogueCritical.
    delete std::exchange(pStream, nullptr);
}

// Opens a streams file in its slot and fills the catalogue from it. On failure the slot, the
// package records and the files of this stream are all taken down again, so no half-read catalogue
// stays behind.
bool ADAudioBankMgr::ParseStreamingSamples(const char* pszStreamsDatPath, u32 uiDLCIdx)
{
    if (uiDLCIdx != kMainStreams && uiDLCIdx >= kMaxDLCStreams)
        return BUFail("there is no slot %u for a streams file", uiDLCIdx);
    // Not under the catalogue's lock: the main package may need it to get this far.
    if (uiDLCIdx == kMainStreams && !WaitForMainPackageLanguages())
        return false;
    const BUScopedHeap heap(kMemoryHeap_Custom);
    // The language lock always comes first, as a change of language holds it when it rebuilds.
    const BUScopedLock languageLock(gpEngineMgrPtr->mLanguageCS);
    // Both locks are taken again further down, by LoadLanguageMap and LoadStreamedFilesHeader, so
    // they have to be re-entrant for one thread.
    const BUScopedLock lock(mCatalogueCritical);
    DestroyStream(uiDLCIdx);
    // The stream goes into its slot before anything is read, because LoadStreamedFilesHeader gets
    // it from there through GetStreamSlot.
    auto* pStream = new STIOStream(STIOStream::kPriority_Uninterruptible, kStreamBufferCount);
    (uiDLCIdx == kMainStreams ? mpStreamDatIOStream : mpDLCStreamDatIOStream[uiDLCIdx]) = pStream;

    // No file, or an empty one, is a game without streamed sounds.
    if (!pStream->OpenStream(pszStreamsDatPath, kStreamsOpenFlags, true) || pStream->muiSize == 0 ||
        pStream->muiSize == kSTUnknown) {
        // No failure text is set here, and the callers in this file test BUHasFailure before they
        // warn.
        DestroyStream(uiDLCIdx);
        return false;
    }

    LDChunk top;
    LDChunk languages;
    LDChunk header;
    bool bOk =
        top.Read(*pStream) && IsWithinFile(top, *pStream) && top.RequireSub(languages, *pStream);
    // Only the main file's map is used; a DLC file's is stepped over to reach the header. The map
    // has to come before the catalogues, since it sets the language mask that they are matched
    // against.
    if (bOk && uiDLCIdx == kMainStreams)
        bOk = LoadLanguageMap(languages, *pStream);
    bOk = bOk && top.RequireSub(header, *pStream) &&
          ParseLocalizedPakHeaders(header, pStream, uiDLCIdx);

    if (bOk && !mHashStreamsPakOffsets.IsEmpty()) {
        // Each language's own files first, then those of every language.
        for (u32 uiPak = 0; bOk && uiPak < kMaxPackages; ++uiPak)
            bOk = LoadStreamedFilesHeader(uiPak, true, false);
        for (u32 uiPak = 0; bOk && uiPak < kMaxPackages; ++uiPak)
            bOk = LoadStreamedFilesHeader(uiPak, false, true);
    }
    // A read that fails without giving a reason gets a general one, so that false for a damaged
    // file can be told from false for a missing one.
    if (!bOk || pStream->Fail()) {
        if (!BUHasFailure())
            BUFail("the catalogue is cut short");
        // The order matters: the package records lie in the block that ReleaseStreamingSamples
        // empties, so they have to leave the hash, and their files be freed, before that.
        UnloadAllStreamedFilesHeaders(uiDLCIdx);
        ReleaseStreamingSamples(uiDLCIdx, nullptr, 0);
        return false;
    }
    if (uiDLCIdx == kMainStreams)
        gpStreamMgrPtr->muiStreamMgrLoadedFlags |= kStreamMgrFlag_StreamsFileParsed;
    return true;
}

// Looks at the main package every 10 ms until its flags let parsing go on, which gives true, or
// until the thread, the engine or the stream manager is stopping, which gives false.
bool ADAudioBankMgr::WaitForMainPackageLanguages() const
{
    for (;;) {
        // A main package without languages of its own leaves the engine's as they are.
        const PKPackage* pMain = gpPackageMgrPtr->GetPackage(kMainPackageId);
        if (pMain &&
            pMain->HasFlag(kPKFlag_LanguageMapLoaded | kPKFlag_Loaded | kPKFlag_LoadFailed))
            return true;
        if (mStreamingSamplesParsingThread.mbStop || gpEngineMgrPtr->mbQuit ||
            (gpStreamMgrPtr->muiStreamMgrLoadedFlags & kStreamMgrFlag_ShuttingDown))
            return false; // Stopping is no fault of the file's.
        OSSleepMilliseconds(kWaitStepMs);
    }
}

// Stores the file's languages in order, then picks the one to use. A language's place in this map
// is also its bit in the masks of the catalogue entries.
bool ADAudioBankMgr::LoadLanguageMap(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadPayload(stream);
    // One 4-byte value per language, so 24 bytes are 6 languages. The limit is tested before the
    // loop below fills the fixed map.
    const u32 uiNbLanguages = static_cast<u32>(in.Size() / sizeof(u32));
    if (uiNbLanguages > kMaxLanguages)
        return BUFail("the streams file has %u languages, of at most %u", uiNbLanguages,
                      kMaxLanguages);

    const BUScopedLock lock(gpEngineMgrPtr->mLanguageCS);
    muiStreamsNbLangs = uiNbLanguages;
    for (u32 i = 0; i < uiNbLanguages; ++i)
        muiLanguageMap[i] = static_cast<Languages_e>(in.U32());
    if (!in.Ok())
        return BUFail("the streams file's language map is cut short");
    // ChooseLanguage has fallen back on index 0 when it returns false, so giving the engine
    // muiLanguageMap[0] makes the two agree. An empty map has no such entry and leaves the
    // engine's language as it is.
    if (!ChooseLanguage(gpEngineMgrPtr->muiActiveLanguage) && uiNbLanguages > 0) {
        // The engine speaks the file's first language from now on. The mask is set already, so
        // the change does not send it back here.
        gpEngineMgrPtr->SetActiveLanguage(muiLanguageMap[0], false);
    }
    return true;
}

// Tries the language itself, then its alternate, then US English. If the map has none of them,
// index 0 is used and the result is false, so the index and the mask are set in every case.
bool ADAudioBankMgr::ChooseLanguage(Languages_e eLanguage)
{
    const auto find = [this](Languages_e eWanted) {
        for (u32 i = 0; i < muiStreamsNbLangs; ++i) {
            if (muiLanguageMap[i] == eWanted)
                return i;
        }
        return kNoFreeSlot;
    };
    u32 uiIndex = find(eLanguage);
    if (const Languages_e eAlternate = GEEngineMgrBC::GetAlternateLanguage(eLanguage);
        uiIndex == kNoFreeSlot && eAlternate != kLanguage_None)
        uiIndex = find(eAlternate);
    if (uiIndex == kNoFreeSlot)
        uiIndex = find(kLanguage_EnglishUS);
    const bool bFound = uiIndex != kNoFreeSlot;
    muiCurrentLanguageIndex = bFound ? uiIndex : 0;
    // The bit follows the place in the map, not the language's own value: a language found at
    // index 2 gives the mask 1 << 2 = 4. The index has to stay below 32 for the shift to be valid.
    muiActiveLanguageMask = 1u << muiCurrentLanguageIndex;
    return bFound;
}

// Builds one record per package, with the offsets of its catalogues, in two passes: the first
// reads and counts the entries, the second deals them out. The block is allocated once at its full
// size, because the hash and the records keep pointers into it.
bool ADAudioBankMgr::ParseLocalizedPakHeaders(LDChunk chunk, BUStream* pStream, u32 uiDLCIdx)
{
    BUStream& stream = *pStream;
    const u64 uiChunkSize = chunk.Remaining(stream);
    if (uiChunkSize < chunk.mChunk.uiSize)
        return BUFail("the streams header runs past the file's end");

    // Every entry, read once, then counted per package to size the block.
    BUHeapArray<LocalizedEntry> scratch(static_cast<u32>(uiChunkSize / kPackageHeaderStoredSize));
    BUHeapArray<u32> counts(kMaxPackages);
    u32 uiNbEntries = 0;
    for (LDChunk sub; chunk.ReadSub(sub, stream);) {
        LDPayload in = sub.ReadPayload(stream);
        const u32 uiMask = in.U32();
        // After the 4-byte mask come the pairs: a payload of 28 bytes holds (28 - 4) / 8 = 3
        // entries.
        const u32 uiCount = static_cast<u32>(in.Remaining() / kPackageHeaderStoredSize);
        for (u32 i = 0; i < uiCount && in.Ok(); ++i) {
            // Braces evaluate their values from left to right, so the package is read before the
            // offset. Function arguments would not promise that order.
            const LocalizedEntry entry{uiMask, in.U32(), in.U32()};
            // Has to come before the count below, which uses the package number as an index.
            if (entry.uiPakId >= kMaxPackages)
                return BUFail("the streams header names package %u", entry.uiPakId);
            if (entry.uiPakOffset >= stream.muiSize)
                return BUFail("package %u's catalogue lies past the file's end", entry.uiPakId);
            scratch[uiNbEntries++] = entry;
            ++counts[entry.uiPakId];
        }
        if (!in.Ok())
            return BUFail("a localized streams header is cut short");
    }
    if (stream.Fail())
        return false;

    // Counts the packages that have at least one entry, each of which gets a record and its own
    // run of buckets.
    u32 uiNbPaks = 0;
    for (const u32 uiCount : counts)
        uiNbPaks += uiCount ? 1 : 0;
    PakBlock& block =
        uiDLCIdx == kMainStreams ? mpPaksOffsetsMemory : mpDLCPaksOffsetsMemory[uiDLCIdx];
    block.paks.Allocate(uiNbPaks, kMemoryHeap_Custom);
    block.entries.Allocate(uiNbEntries, kMemoryHeap_Custom);
    block.buckets.Allocate(uiNbPaks * kStreamedFilesBuckets, kMemoryHeap_Custom);

    // A package reserves room for all its entries when it is first met. With entries for packages
    // 5, 7 and 5, package 5 gets places 0 and 1, package 7 gets place 2, and the third entry goes
    // into place 1.
    u32 uiNextPak = 0;
    u32 uiNextEntry = 0;
    for (const LocalizedEntry& entry : scratch.Span().first(uiNbEntries)) {
        // The same package may also have a record from another streams file, so the stream has to
        // match as well as the package number.
        ADStreamsPakOffsets* pPak =
            mHashStreamsPakOffsets.Find(entry.uiPakId, [uiDLCIdx](const ADStreamsPakOffsets& pak) {
                return pak.uiStreamIdx == uiDLCIdx;
            });
        if (!pPak) {
            pPak = &block.paks[uiNextPak];
            pPak->uiStreamIdx = uiDLCIdx;
            pPak->uiPakId = entry.uiPakId;
            pPak->pLocalizedPakOffsetList = &block.entries[uiNextEntry];
            pPak->hashStreamedFiles = BUHash<ADPakStreamedFile>(block.buckets.Span().subspan(
                uiNextPak * kStreamedFilesBuckets, kStreamedFilesBuckets));
            uiNextEntry += counts[entry.uiPakId];
            ++uiNextPak;
            mHashStreamsPakOffsets.Insert(pPak);
        }
        // The count is the next place to fill. It stays within the run reserved above, because
        // that run was sized from the same entries.
        pPak->pLocalizedPakOffsetList[pPak->uiNbLanguagePakOffsets++] = {entry.uiLanguageMask,
                                                                         entry.uiPakOffset};
    }
    return true;
}

// Loads the catalogues of one package that suit the active language. bLanguageOnly leaves out the
// entries for all languages and bMusicOnly leaves out the others; with neither set, both kinds are
// loaded.
bool ADAudioBankMgr::LoadStreamedFilesHeader(u32 uiPakId, bool bLanguageOnly, bool bMusicOnly)
{
    const BUScopedHeap heap(kMemoryHeap_Custom);
    const BUScopedLock lock(mCatalogueCritical);
    ADStreamsPakOffsets* pPak = mHashStreamsPakOffsets.Get(uiPakId);
    STIOStream* pStream = pPak ? GetStreamSlot(pPak->uiStreamIdx) : nullptr;
    // A package without streamed sounds, or whose stream is not open, is no error:
    // ParseStreamingSamples calls this for every package number.
    if (!pStream || !pStream->IsOpen())
        return true;

    for (const ADStreamsLocalizedPakOffset& entry :
         std::span(pPak->pLocalizedPakOffsetList, pPak->uiNbLanguagePakOffsets)) {
        const bool bAllLanguages = entry.uiLanguageMask == kAllLanguages;
        // One shared bit is enough: with the active mask at 4, an entry of mask 6 is loaded and
        // one of mask 3 is not.
        if ((bAllLanguages && bLanguageOnly) || (!bAllLanguages && bMusicOnly) ||
            !(entry.uiLanguageMask & muiActiveLanguageMask))
            continue;

        pStream->SetPos(entry.uiPakOffset, BUStream::kFromStart);
        LDChunk catalogue;
        if (!catalogue.Read(*pStream))
            return BUFail("package %u's catalogue at %u is cut short", uiPakId, entry.uiPakOffset);
        if (catalogue.mChunk.uiSize > catalogue.Remaining(*pStream))
            return BUFail("package %u's catalogue runs past the file's end", uiPakId);
        LDPayload in = catalogue.ReadPayload(*pStream);
        const u32 uiNbFiles = static_cast<u32>(in.Size() / ADStreamFileOffset::kStoredSize);
        for (u32 i = 0; i < uiNbFiles; ++i) {
            ADStreamFileOffset record;
            record.uiFileOffset = in.U64();
            record.uiCRC = in.U32();
            record.uiFlags = in.U32();
            record.uiExtraHeaderSize = in.U32();
            record.uiPaddingSize = in.U32();
            record.uiWaveBinarySize = in.U32();
            in.Skip(sizeof(u32));
            record.uiPakId = uiPakId;
            if (!in.Ok())
                return BUFail("package %u's catalogue is cut short", uiPakId);
            // The whole record has been read by now, so skipping a sound without wave data leaves
            // the reader at the start of the next one.
            if (record.uiWaveBinarySize == 0)
                continue;
            record.uiWaveBinaryAbsOffset = WaveBinaryAbsOffset(record);
            // The file offset is tested by itself because a huge one could wrap the sum to a small
            // value. The second test keeps the subtraction from wrapping: in a file of 1000 bytes,
            // wave data at 900 may take 100 bytes but not 101.
            if (record.uiFileOffset > pStream->muiSize ||
                record.uiWaveBinaryAbsOffset > pStream->muiSize ||
                record.uiWaveBinarySize > pStream->muiSize - record.uiWaveBinaryAbsOffset)
                return BUFail("streamed sound %08x lies past the file's end", record.uiCRC);

            // Each sound gets two heap objects, its location in the shared hash and its listing in
            // the package's. UnloadStreamedFiles deletes both. If a later record fails, those
            // already inserted stay until ParseStreamingSamples unloads them.
            auto* pFile = new ADStreamFileOffset(record);
            pFile->SetNext(nullptr);
            mHashStreamFilesOffset.Insert(pFile);
            auto* pListed = new ADPakStreamedFile;
            pListed->uiCRC = record.uiCRC;
            pListed->uiLanguageMask = entry.uiLanguageMask;
            pPak->hashStreamedFiles.Insert(pListed);
        }
    }
    return !pStream->Fail();
}

// Hands the package's listed sounds to the resource manager. It needs the listings that
// LoadStreamedFilesHeader made, and does nothing for a package that has none.
void ADAudioBankMgr::PostLoadStreamedFilesHeader(u32 uiPakId)
{
    const BUScopedLock lock(mCatalogueCritical);
    const ADStreamsPakOffsets* pPak = mHashStreamsPakOffsets.Get(uiPakId);
    if (!pPak || pPak->hashStreamedFiles.IsEmpty())
        return;
    u32 uiFirstIndex = 0;
    gpResourceMgrPtr->PrepareStreamingSamplesPackage(uiPakId, pPak->hashStreamedFiles.GetCount(),
                                                     uiFirstIndex);
    // A sound that another package made already takes no reference of this one's.
    u32 uiNextIndex = uiFirstIndex;
    // Only new samples use up an index. With a first index of 100 and 5 sounds, 2 of them already
    // added, uiNextIndex ends at 103.
    for (const ADPakStreamedFile* pFile : pPak->hashStreamedFiles) {
        bool bAlreadyAdded = false;
        gpResourceMgrPtr->LoadStreamingSample(uiPakId, uiNextIndex, pFile->uiCRC,
                                              pFile->uiLanguageMask, bAlreadyAdded);
        uiNextIndex += bAlreadyAdded ? 0 : 1;
    }
    gpResourceMgrPtr->PostLoadStreamingSamplesPackage(uiPakId, uiNextIndex);
}

// The package's record and its catalogue offsets stay in the hash, so LoadStreamedFilesHeader can
// fill it again later.
void ADAudioBankMgr::UnloadStreamedFilesHeader(u32 uiPakId)
{
    const BUScopedLock lock(mCatalogueCritical);
    ADStreamsPakOffsets* pPak = mHashStreamsPakOffsets.Get(uiPakId);
    if (pPak)
        UnloadStreamedFiles(*pPak);
}

// The callers hold mCatalogueCritical. A listing is deleted last, since its CRC is what finds the
// matching location.
void ADAudioBankMgr::UnloadStreamedFiles(ADStreamsPakOffsets& pak)
{
    const u32 uiPakId = pak.uiPakId;
    for (ADPakStreamedFile* pListed : pak.hashStreamedFiles) {
        // Several packages may list one sound: only this package's location goes.
        ADStreamFileOffset* pFile =
            mHashStreamFilesOffset.Find(pListed->uiCRC, [uiPakId](const ADStreamFileOffset& file) {
                return file.uiPakId == uiPakId;
            });
        if (pFile) {
            mHashStreamFilesOffset.Remove(pFile);
            delete pFile;
        }
        pak.hashStreamedFiles.Remove(pListed);
        delete pListed;
    }
}

void ADAudioBankMgr::UnloadAllStreamedFilesHeaders(u32 uiStreamIdx)
{
    for (ADStreamsPakOffsets* pPak : mHashStreamsPakOffsets) {
        if (uiStreamIdx == kAllStreams || pPak->uiStreamIdx == uiStreamIdx) {
            UnloadStreamedFiles(*pPak);
            // Removed but not deleted: the record lies in a PakBlock, whose memory
            // ReleaseStreamingSamples gives back.
            mHashStreamsPakOffsets.Remove(pPak);
        }
    }
}

// Closes a streams file and drops its block. The named packages' records leave the hash, but the
// sounds they list are not freed here, so those have to be unloaded first, while the records and
// their buckets still exist.
void ADAudioBankMgr::ReleaseStreamingSamples(u32 uiDLCIdx, const u32* puiPakIDs, u32 uiPakCount)
{
    if (uiDLCIdx != kMainStreams && uiDLCIdx >= kMaxDLCStreams)
        return;
    const BUScopedLock lock(mCatalogueCritical);
    if (STIOStream* pStream = GetStreamSlot(uiDLCIdx); pStream && pStream->IsOpen())
        pStream->Close();
    DestroyStream(uiDLCIdx);
    // A null list counts as empty. The callers in this file pass one because they have already
    // taken the records out of the hash.
    for (const u32 uiPakId : std::span(puiPakIDs, puiPakIDs ? uiPakCount : 0)) {
        ADStreamsPakOffsets* pPak =
            mHashStreamsPakOffsets.Find(uiPakId, [uiDLCIdx](const ADStreamsPakOffsets& pak) {
                return pak.uiStreamIdx == uiDLCIdx;
            });
        if (pPak)
            mHashStreamsPakOffsets.Remove(pPak);
    }
    PakBlock& block =
        uiDLCIdx == kMainStreams ? mpPaksOffsetsMemory : mpDLCPaksOffsetsMemory[uiDLCIdx];
    // Comes last, as the records removed above lie in this block.
    block = {};
}

void ADAudioBankMgr::UpdateActiveLanguage()
{
    const BUScopedLock languageLock(gpEngineMgrPtr->mLanguageCS);
    // Masks are compared, not languages. If two languages both fall back on US English at index 2,
    // the mask is 4 before and after, and nothing is loaded again.
    const u32 uiOldMask = muiActiveLanguageMask;
    ChooseLanguage(gpEngineMgrPtr->muiActiveLanguage);
    if (muiActiveLanguageMask == uiOldMask)
        return;

    // The files of every package go before the block that holds the packages' records, once.
    {
        // The inner scope lets go of the catalogue's lock before ParseStreamingSamples, which
        // waits for the main package and must not hold that lock while it does.
        const BUScopedLock lock(mCatalogueCritical);
        UnloadAllStreamedFilesHeaders(kAllStreams);
        mHashStreamsPakOffsets.Clear();
        ReleaseStreamingSamples(kMainStreams, nullptr, 0);
    }
    if (!ParseStreamingSamples(kStreamsPath, kMainStreams) && BUHasFailure())
        HostWarn("%s: %s", kStreamsPath, BUTakeFailure());
}

// The lock covers the search only; the record lasts until its stream is released or the language
// mask changes.
ADStreamsPakOffsets* ADAudioBankMgr::GetPakOffsets(u32 uiPakId) const
{
    const BUScopedLock lock(mCatalogueCritical);
    return mHashStreamsPakOffsets.Get(uiPakId);
}

// Null if no loaded catalogue lists the sound. The location is deleted when its package's files
// are unloaded, so the pointer should not be kept beyond that.
ADStreamFileOffset* ADAudioBankMgr::GetStreamingFileOffsetFromID(u32 uiFileCRC) const
{
    const BUScopedLock lock(mCatalogueCritical);
    return mHashStreamFilesOffset.Get(uiFileCRC);
}

// Follows the sound to its location, the location to its package, and the package to its stream
// slot, all under one hold of the lock so that the steps agree. A gap at any step gives null.
STIOStream* ADAudioBankMgr::GetIOStream(u32 uiFileCRC) const
{
    const BUScopedLock lock(mCatalogueCritical);
    const ADStreamFileOffset* pFile = mHashStreamFilesOffset.Get(uiFileCRC);
    const ADStreamsPakOffsets* pPak = pFile ? mHashStreamsPakOffsets.Get(pFile->uiPakId) : nullptr;
    return pPak ? GetStreamSlot(pPak->uiStreamIdx) : nullptr;
}
