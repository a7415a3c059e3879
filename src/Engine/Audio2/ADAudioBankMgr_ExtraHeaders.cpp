/*
 * Loads the extra header stored with a sound, decodes its subtitle and phoneme blocks, and lends
 * the results to fixed tables of slots that callers reach by handle. ReadExtraHeader reads the
 * sizes, LoadExtraHeaderInfos reads and decodes the data, takes the slots and files the record by
 * sound, and UnloadExtraHeaderInfos undoes that. A slot holds pointers into the arrays of the
 * ADExtraHeaderInfos that took it, so it has to be emptied before that record is deleted.
 * mExtraHeadersCritical is held while slots are taken or given back and while the hash is searched
 * or changed.
 */
#include "BaseUtils/BUByteReader.h"
#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Stream/BUStream.h"
#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Loading/LDPayload.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Platform/Assert.h"

namespace {

constexpr u32 kSubStringStoredSize = 12;
constexpr u32 kPhonemeHeaderStoredSize = 16;

/// The slot after `uiFrom` (wrapping round) that `isFree` accepts, or kNoFreeSlot.
template <class IsFree>
u32 NextFreeSlot(u32 uiFrom, u32 uiCount, IsFree isFree)
{
    // The modulo lets a caller pass uiFrom equal to uiCount: after slot 7 of 8 the search starts
    // at 8 % 8 = 0. Every slot is tried once at most, so a full table ends the loop.
    for (u32 i = 0; i < uiCount; ++i) {
        const u32 uiSlot = (uiFrom + i) % uiCount;
        if (isFree(uiSlot))
            return uiSlot;
    }
    return ADAudioBankMgr::kNoFreeSlot;
}

/// The language's subtitle within the subtitle block: its sub-strings, then its text up to the
/// block's end, copied into native order with a closing zero.
bool DecodeSubtitle(std::span<const u8> block, u32 uiLanguage, u32 uiNbLanguages,
                    ADExtraHeaderInfos& infos)
{
    // The block opens with 8 bytes per language, an offset and a size, and the offsets count from
    // the table's end. With 3 languages the table ends at 24, so an entry of offset 16 and size 64
    // covers bytes 40 to 103.
    BUByteReader table(block);
    if (!table.Expect(uiNbLanguages, 8) || uiLanguage >= uiNbLanguages)
        return BUFail("a subtitle block has no entry for language %u of %u", uiLanguage,
                      uiNbLanguages);
    const size_t uiTableEnd = size_t{uiNbLanguages} * 8;
    BUByteReader entry = table.At(size_t{uiLanguage} * 8);
    u32 uiOffset = entry.U32();
    u32 uiSize = entry.U32();
    // A language with a size of 0 borrows the first language's entry. If that size is 0 too, the
    // subtitle runs from its offset to the block's end.
    if (uiSize == 0) {
        entry = table.At(0);
        uiOffset = entry.U32();
        uiSize = entry.U32();
    }
    const size_t uiStart = uiTableEnd + uiOffset;
    const size_t uiEnd = uiSize ? uiStart + uiSize : block.size();
    if (uiStart > block.size() || uiEnd > block.size() || uiEnd < uiStart)
        return BUFail("a subtitle lies outside its block");

    BUByteReader in(block.subspan(uiStart, uiEnd - uiStart));
    const u32 uiCount = in.U32();
    // The count comes from the file, so it is checked against the bytes left before it sizes an
    // allocation.
    if (!in.Expect(uiCount, kSubStringStoredSize))
        return BUFail("a subtitle counts %u lines that it has no room for", uiCount);
    infos.subStrings.Allocate(uiCount, kMemoryHeap_Custom);
    for (CMSubStringTableEntry& sub : infos.subStrings) {
        sub.uiOffset = in.U32();
        sub.fStartTime = in.F32();
        sub.fEndTime = in.F32();
    }
    // What follows the lines is text of 2 bytes a character: a 64-byte subtitle with 2 lines
    // leaves 64 - 4 - 24 = 36 bytes, or 18 characters in an array of 19. An odd last byte is
    // dropped.
    const u32 uiNbChars = static_cast<u32>(in.Remaining() / 2);
    infos.strings.Allocate(uiNbChars + 1, kMemoryHeap_Custom);
    for (u32 i = 0; i < uiNbChars; ++i)
        infos.strings[i] = static_cast<char16_t>(in.U16());
    // Offsets are in characters, and a line has to start on a real one. The exception is a
    // subtitle without text, whose lines may start at 0, where the closing zero stands.
    for (const CMSubStringTableEntry& sub : infos.subStrings) {
        if (sub.uiOffset >= uiNbChars && !(uiNbChars == 0 && sub.uiOffset == 0))
            return BUFail("a subtitle line starts at character %u of %u", sub.uiOffset, uiNbChars);
    }
    return in.Ok();
}

// The morph CRCs are copied into infos.morphCRCs, but the keys stay where they are: `out` points
// into `block`, so the data behind it has to live as long as `out` is used. A block that fails the
// checks leaves `out` unwritten.
bool DecodePhonemes(std::span<const u8> block, ADExtraHeaderInfos& infos, CMPhonemeMorphData& out)
{
    BUByteReader in(block);
    const u32 uiNbMorphs = in.U32();
    const u32 uiListOffset = in.U32();
    const u32 uiDataSize = in.U32();
    const u32 uiDataOffset = in.U32();
    if (!in.Ok())
        return BUFail("a phoneme block of %zu bytes has no header", block.size());
    BUByteReader list = in.At(uiListOffset);
    if (uiListOffset < kPhonemeHeaderStoredSize || !list.Expect(uiNbMorphs, sizeof(u32)))
        return BUFail("a phoneme block's %u morphs lie outside it", uiNbMorphs);
    // Testing the offset first keeps the subtraction from wrapping. In a block of 100 bytes, keys
    // at 40 may take 60 bytes but not 61.
    if (uiDataOffset < kPhonemeHeaderStoredSize || uiDataOffset > block.size() ||
        uiDataSize > block.size() - uiDataOffset)
        return BUFail("a phoneme block's %u bytes of keys lie outside it", uiDataSize);

    infos.morphCRCs.Allocate(uiNbMorphs, kMemoryHeap_Custom);
    list.Array(infos.morphCRCs);
    out = {uiNbMorphs, infos.morphCRCs.data(), uiDataSize, block.data() + uiDataOffset};
    return list.Ok();
}

} // namespace

// Besides reading the fields, this checks that the data they announce fits in what is left of the
// sub-chunk. LoadExtraHeaderInfos allocates by that same size, so the test also bounds its
// allocation.
bool ReadExtraHeader(LDChunk& sub, BUStream& stream, CMExtraHeader& out)
{
    // Version 2 of the header has no speaker animation.
    constexpr u16 kVersionWithoutAnim = 2;
    const bool bShort = sub.mChunk.uiVers == kVersionWithoutAnim;
    LDPayload in =
        sub.ReadPayload(stream, bShort ? CMExtraHeader::kStoredSizeV2 : CMExtraHeader::kStoredSize);
    out.uiFileCRC = in.U32();
    // The fields are read in stored order, so a version 2 header must not consume a word here, or
    // each size after it would come from the wrong place.
    out.uiAnimCRC = bShort ? 0xFFFFFFFF : in.U32();
    out.uiDataExtraHeaderSize = in.U32();
    out.uiSubtitleDataSize = in.U32();
    out.uiPhonemeDataSize = in.U32();
    return in.Ok() && out.uiDataExtraHeaderSize <= sub.Remaining(stream);
}

// Expects the stream at the first byte of the data. The file is read before the lock is taken, so
// other threads do not wait for it. Until the record enters the hash pInfos owns it, and an early
// return frees it.
bool ADAudioBankMgr::LoadExtraHeaderInfos(const CMExtraHeader& header, BUStream& stream,
                                          u32 uiPakId)
{
    const BUScopedHeap heap(kMemoryHeap_Custom);
    BUOwned<ADExtraHeaderInfos> pInfos = BUMakeOwned<ADExtraHeaderInfos>();
    pInfos->headerSpecs = header;
    // The first test keeps the subtraction in the second from wrapping. With 100 bytes in all and
    // 60 of subtitles, 40 of phonemes pass and 41 fail.
    if (header.uiSubtitleDataSize > header.uiDataExtraHeaderSize ||
        header.uiPhonemeDataSize > header.uiDataExtraHeaderSize - header.uiSubtitleDataSize)
        return BUFail("an extra header's %u + %u bytes overrun its %u", header.uiSubtitleDataSize,
                      header.uiPhonemeDataSize, header.uiDataExtraHeaderSize);
    if (header.uiDataExtraHeaderSize != 0) {
        pInfos->pExtraHeaderData.AllocateUninitialised(header.uiDataExtraHeaderSize,
                                                       kMemoryHeap_Custom);
        if (stream.Read(pInfos->pExtraHeaderData.data(), header.uiDataExtraHeaderSize) !=
                header.uiDataExtraHeaderSize ||
            stream.Fail()) {
            if (BUStream::FailCallback)
                BUStream::FailCallback();
            return BUFail("the extra header of sound %08x is cut short", header.uiFileCRC);
        }
    }

    // One hold of the lock covers both slots and the insertion, since the two Init methods use the
    // next-free indices without locking themselves.
    const BUScopedLock lock(mExtraHeadersCritical);
    if (!InitSubtitleLocalization(pInfos.Get(), uiPakId) || !InitPhonemes(pInfos.Get())) {
        // Phonemes can fail after the subtitle has taken its slot. That slot is given back before
        // pInfos goes out of scope and frees the arrays it points at.
        FreeSlots(*pInfos);
        return false;
    }
    mHashExtraHeaders.Insert(pInfos.Release());
    return true;
}

// A sound without a subtitle, or one that holds a slot already, succeeds at once. False means that
// the block could not be decoded, and makes LoadExtraHeaderInfos drop the whole record.
bool ADAudioBankMgr::InitSubtitleLocalization(ADExtraHeaderInfos* pInfos, u32 uiPakId)
{
    if (pInfos->headerSpecs.uiSubtitleDataSize == 0 ||
        pInfos->hLocalizedStringHandle != kStringHandleInvalid)
        return true;

    // A package brings its own language index and count. The streams file's are used when uiPakId
    // is out of range or names no package.
    u32 uiLanguage = muiCurrentLanguageIndex;
    u32 uiNbLanguages = muiStreamsNbLangs;
    if (const PKPackage* pPackage =
            uiPakId < kMaxPackages ? gpPackageMgrPtr->GetPackage(uiPakId) : nullptr) {
        uiLanguage = pPackage->muiCurrentLanguageIndex;
        uiNbLanguages = pPackage->muiPakNbLangs;
    }
    const std::span<const u8> block =
        pInfos->pExtraHeaderData.Span().first(pInfos->headerSpecs.uiSubtitleDataSize);
    if (!DecodeSubtitle(block, uiLanguage, uiNbLanguages, *pInfos))
        return false;

    // With every slot taken, the sound plays without its subtitle rather than take another's.
    if (muiNextSubtitleFreeIndex == kNoFreeSlot)
        return true;
    const u32 uiSlot = muiNextSubtitleFreeIndex;
    BUAssert(uiSlot < kNbSubtitleSlots && !mLocalizedSubtitles[uiSlot].pEntries);
    // A handle is the slot plus one, so handle 0 names no slot: taking 1 from it wraps to
    // 0xFFFFFFFF, which the range tests elsewhere reject.
    pInfos->hLocalizedStringHandle = uiSlot + 1;
    mLocalizedSubtitles[uiSlot] = {static_cast<u32>(pInfos->subStrings.GetCount()),
                                   pInfos->subStrings.data(), pInfos->strings.data()};
    // An empty subtitle still holds its slot, which a null entry list would free.
    if (!mLocalizedSubtitles[uiSlot].pEntries)
        mLocalizedSubtitles[uiSlot].pEntries = &kEmptySubString;
    // Has to run after the slot is filled. A null pEntries marks a slot as free, so with all the
    // others taken an earlier search would come round to this one.
    muiNextSubtitleFreeIndex = NextFreeSlot(uiSlot + 1, kNbSubtitleSlots, [this](u32 i) {
        return mLocalizedSubtitles[i].pEntries == nullptr;
    });
    return true;
}

bool ADAudioBankMgr::InitPhonemes(ADExtraHeaderInfos* pInfos)
{
    const CMExtraHeader& header = pInfos->headerSpecs;
    if (header.uiPhonemeDataSize == 0 || pInfos->hPhonemeHandle != kPhonemeHandleInvalid)
        return true;
    CMPhonemeMorphData phonemes;
    // The phoneme block starts where the subtitle block ends: after 60 bytes of subtitles it
    // begins at byte 60 of the data.
    const std::span<const u8> block = pInfos->pExtraHeaderData.Span().subspan(
        header.uiSubtitleDataSize, header.uiPhonemeDataSize);
    if (!DecodePhonemes(block, *pInfos, phonemes))
        return false;
    // As with subtitles, a full table leaves the sound loaded but without a handle.
    if (muiNextPhonemesFreeIndex == kNoFreeSlot)
        return true;

    const u32 uiSlot = muiNextPhonemesFreeIndex;
    BUAssert(uiSlot < kNbPhonemeSlots && !mPhonemes[uiSlot].pListOfMorphsCRC);
    pInfos->hPhonemeHandle = uiSlot + 1;
    mPhonemes[uiSlot] = phonemes;
    // A list without morphs may have a null pointer, which would mark the slot as free. The
    // placeholder keeps it taken, while the count stays 0.
    if (!mPhonemes[uiSlot].pListOfMorphsCRC)
        mPhonemes[uiSlot].pListOfMorphsCRC = &kNoMorphCRC;
    muiNextPhonemesFreeIndex = NextFreeSlot(uiSlot + 1, kNbPhonemeSlots, [this](u32 i) {
        return mPhonemes[i].pListOfMorphsCRC == nullptr;
    });
    return true;
}

// Both callers hold mExtraHeadersCritical. Each handle is tested on its own, so a record that took
// only one of its slots is dealt with too.
void ADAudioBankMgr::FreeSlots(ADExtraHeaderInfos& infos)
{
    if (const u32 uiSlot = infos.hLocalizedStringHandle - 1; uiSlot < kNbSubtitleSlots) {
        // Each slot is given back once, by the sound that holds it.
        BUAssert(mLocalizedSubtitles[uiSlot].pEntries);
        mLocalizedSubtitles[uiSlot] = {};
        // Any other value already names a free slot and is left alone; NextFreeSlot finds this one
        // when it comes round to it.
        if (muiNextSubtitleFreeIndex == kNoFreeSlot)
            muiNextSubtitleFreeIndex = uiSlot;
    }
    if (const u32 uiSlot = infos.hPhonemeHandle - 1; uiSlot < kNbPhonemeSlots) {
        BUAssert(mPhonemes[uiSlot].pListOfMorphsCRC);
        mPhonemes[uiSlot] = {};
        if (muiNextPhonemesFreeIndex == kNoFreeSlot)
            muiNextPhonemesFreeIndex = uiSlot;
    }
    infos.hLocalizedStringHandle = kStringHandleInvalid;
    infos.hPhonemeHandle = kPhonemeHandleInvalid;
}

void ADAudioBankMgr::UnloadExtraHeaderInfos(u32 uiFileCRC)
{
    const BUScopedLock lock(mExtraHeadersCritical);
    ADExtraHeaderInfos* pInfos = mHashExtraHeaders.Remove(uiFileCRC);
    if (!pInfos)
        return;
    // The slots point into arrays that pInfos owns, so they are emptied before it is deleted.
    FreeSlots(*pInfos);
    delete pInfos;
}

// The lock covers the search only. The pointer stays good until UnloadExtraHeaderInfos is called
// for the same sound.
ADExtraHeaderInfos* ADAudioBankMgr::GetExtraHeaderInfos(u32 uiFileCRC) const
{
    const BUScopedLock lock(mExtraHeadersCritical);
    return mHashExtraHeaders.Get(uiFileCRC);
}

// Copies the values out under the lock, so the result does not depend on how long the record
// lives. An unknown sound gives a default summary, and one without data reports no animation,
// whatever its header says.
ADAudioBankMgr::ExtraHeaderSummary ADAudioBankMgr::SummariseExtraHeader(u32 uiFileCRC) const
{
    const BUScopedLock lock(mExtraHeadersCritical);
    const ADExtraHeaderInfos* pInfos = mHashExtraHeaders.Get(uiFileCRC);
    if (!pInfos)
        return {};
    const bool bHasData = !pInfos->pExtraHeaderData.IsEmpty();
    return {.bFound = true,
            .bHasData = bHasData,
            .uiAnimCRC = bHasData ? pInfos->headerSpecs.uiAnimCRC : 0xFFFFFFFF,
            .hString = pInfos->hLocalizedStringHandle,
            .hPhonemes = pInfos->hPhonemeHandle,
            .uiPhonemeDataSize = pInfos->headerSpecs.uiPhonemeDataSize};
}

// Returns the slot itself, not a copy. FreeSlots empties it when the sound is unloaded, so the
// pointer is of use only while that sound stays loaded.
const ADLocalizedStringEntries* ADAudioBankMgr::GetSubtitle(StringHandle hString) const
{
    const u32 uiSlot = hString - 1;
    return uiSlot < kNbSubtitleSlots && mLocalizedSubtitles[uiSlot].pEntries
               ? &mLocalizedSubtitles[uiSlot]
               : nullptr;
}

const CMPhonemeMorphData* ADAudioBankMgr::GetPhonemes(PhonemeHandle hPhonemes) const
{
    const u32 uiSlot = hPhonemes - 1;
    return uiSlot < kNbPhonemeSlots && mPhonemes[uiSlot].pListOfMorphsCRC ? &mPhonemes[uiSlot]
                                                                          : nullptr;
}

// An empty subtitle gives 0, as an invalid handle does: its placeholder entry is not counted.
u32 ADAudioBankMgr::GetStreamingSubStringCount(StringHandle hString) const
{
    const ADLocalizedStringEntries* pSubtitle = GetSubtitle(hString);
    return pSubtitle ? pSubtitle->uiCount : 0;
}

bool ADAudioBankMgr::GetStreamingSubStringTimes(StringHandle hString, u32 uiIndex, float& fStart,
                                                float& fEnd) const
{
    // Both times are cleared first, so a caller that ignores the result reads 0 and not an old
    // value.
    fStart = fEnd = 0.0f;
    const ADLocalizedStringEntries* pSubtitle = GetSubtitle(hString);
    if (!pSubtitle || uiIndex >= pSubtitle->uiCount)
        return false;
    fStart = pSubtitle->pEntries[uiIndex].fStartTime;
    fEnd = pSubtitle->pEntries[uiIndex].fEndTime;
    return true;
}
