/*
 * Picks the language a package uses and keeps its string tables in step with it. The language map
 * must come first in the file, as the libraries that depend on it are refused without it.
 * LoadStringTableLibrary remembers where its chunk lies, so that UpdateActiveLanguage can read the
 * same chunk again after a change of language. Strings are then reached by table, string and
 * sub-string index, and a missing one gives an empty result. The engine's mLanguageCS guards both
 * the choice and the replacing of tables.
 */
#include "BaseUtils/Stream/BUMemStream.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Package/PKLibrary.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Streaming/STIOStream.h"
#include "Platform/Host/HostExit.h"

namespace {

/// The only layout of string libraries and tables that is read.
constexpr u16 kStringTableVersion = 4;

/// Older libraries are passed over altogether; from this version on they replace earlier tables.
constexpr u16 kFirstReplacingVersion = 3;

constexpr u32 kReloadBufferCount = 2;

} // namespace

bool PKPackageBC::LoadLanguageMap(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadPayload(stream);
    // The payload is nothing but the list, so its size gives the count. The limit is checked
    // before the copy, because muiLanguageMap has a fixed size.
    const size_t uiCount = in.Size() / sizeof(Languages_e);
    if (!in.Ok() || uiCount > kMaxLanguages)
        return BUFail("a package cannot have %zu languages", uiCount);

    // The same thread takes this lock again in UpdateActiveLanguage and in LoadStringTableLibrary,
    // so it has to be one that its holder may enter twice.
    const BUScopedLock lock(gpEngineMgrPtr->mLanguageCS);
    muiPakNbLangs = static_cast<u32>(uiCount);
    in.Array(std::span(muiLanguageMap, uiCount));

    const Languages_e eWanted = gpEngineMgrPtr->muiActiveLanguage;
    if (!ChooseLastPlaceOf(eWanted)) {
        if (!ChooseFirstPlaceOf(GEEngineMgr::GetAlternateLanguage(eWanted)) &&
            !ChooseFirstPlaceOf(kLanguage_EnglishUS))
            ChooseLanguage(0);
        else if (muiPackageID == kPackageID_Main) // It speaks for the whole game.
            gpEngineMgrPtr->SetActiveLanguage(muiLanguageMap[muiCurrentLanguageIndex], false);
        else
            UpdateActiveLanguage();
    }
    AddFlags(kPKFlag_LanguageMapLoaded);
    return true;
}

bool PKPackageBC::RequireLanguageMap() const
{
    return HasFlag(kPKFlag_LanguageMapLoaded) || BUFail("a library comes before the language map");
}

// Searches from the end, which matters if a language is listed twice: for the wanted language A in
// A, B, A this chooses place 2, while ChooseFirstPlaceOf would choose 0. An empty map gives false.
bool PKPackageBC::ChooseLastPlaceOf(Languages_e language)
{
    for (u32 i = muiPakNbLangs; i-- > 0;) {
        if (muiLanguageMap[i] == language) {
            ChooseLanguage(i);
            return true;
        }
    }
    return false;
}

bool PKPackageBC::ChooseFirstPlaceOf(Languages_e language)
{
    // kLanguage_None stands for no language and is never looked up, even if the map contains it.
    for (u32 i = 0; i < muiPakNbLangs && language != kLanguage_None; ++i) {
        if (muiLanguageMap[i] == language) {
            ChooseLanguage(i);
            return true;
        }
    }
    return false;
}

void PKPackageBC::ChooseLanguage(u32 uiPlace)
{
    muiCurrentLanguageIndex = uiPlace;
    // The mask has one bit for the place in this package's map, not for the language itself: place
    // 3 gives 8.
    muiActiveLanguageMask = 1u << uiPlace;
}

void PKPackageBC::UpdateActiveLanguage()
{
    const BUScopedLock lock(gpEngineMgrPtr->mLanguageCS);
    // If neither the engine's language nor US English is in the map, the first place is used, so
    // there is a choice in any case.
    if (!ChooseLastPlaceOf(gpEngineMgrPtr->muiActiveLanguage) &&
        !ChooseFirstPlaceOf(kLanguage_EnglishUS))
        ChooseLanguage(0);
    gpResourceMgrPtr->UpdatePackageActiveLanguage(muiPackageID);

    // While the language map itself is being loaded, no library has been met yet, so there is
    // nothing to read again.
    if (muiStringTableLibOffset == kNoStringTableLib || HasFlag(kPKFlag_LoadFailed))
        return;
    if (!ReloadStringTables())
        HostWarn("%s keeps its old strings: %s", GetName(), BUTakeFailure());
}

bool PKPackageBC::ReloadStringTables()
{
    // A package loaded from memory is read again from that memory, and any other is opened by its
    // name.
    if (muiLoadFlags & kPKLoadFlag_FromMemory) {
        BUMemStream stream(GetMemSource());
        return ReloadStringTables(stream);
    }

    STIOStream stream(STIOStream::kPriority_Uninterruptible, kReloadBufferCount);
    return stream.OpenStream(GetName(), BUStream::kR, true) && ReloadStringTables(stream);
}

bool PKPackageBC::ReloadStringTables(BUStream& stream)
{
    LDChunk chunk;
    // The stored offset is that of the chunk's header, so Read finds the same header as in the
    // first load.
    stream.SetPos(muiStringTableLibOffset, BUStream::kFromStart);
    return (chunk.Read(stream) && LoadStringTableLibrary(chunk, stream)) ||
           BUFail("the file could not be read");
}

bool PKPackageBC::LoadStringTableLibrary(LDChunk& chunk, BUStream& stream)
{
    const BUScopedLock lock(gpEngineMgrPtr->mLanguageCS);
    // The header has just been read, so stepping back by its size gives the start of the chunk. A
    // reload arrives at the same value. It is set before the version is looked at, so it is known
    // for a library that is passed over too.
    muiStringTableLibOffset = stream.GetPos() - CMChunkHeader::kStoredSize;
    if (chunk.mChunk.uiVers < kFirstReplacingVersion)
        return true;
    // Version 2 has left the earlier tables alone by now, 4 goes on to be read, and 3 or 5 removes
    // the tables and puts nothing in their place.
    if (chunk.mChunk.uiVers != kStringTableVersion) {
        mStringTables.Destroy();
        return true;
    }

    u32 uiCount = 0;
    if (!PKReadEntryCount(chunk, stream, uiCount))
        return false;

    // The main thread goes on asking for strings, so the old tables stay until the new are whole.
    const BUScopedHeap heap(kMemoryHeap_Custom);
    BUHeapArray<StringTable> tables(BUMin(uiCount, kMaxStringTables));
    u32 uiLoaded = 0;
    for (LDChunk entry; chunk.ReadSub(entry, stream);) {
        u32 uiCRC = 0;
        LDChunk tableChunk;
        // An entry that is skipped, or that has no table in it, takes no place. The index of a
        // table therefore counts the tables loaded, not the entries of the library.
        if (!PKReadEntryName(entry, stream, *Self(), uiCRC) || !entry.ReadSub(tableChunk, stream))
            continue;
        // Tested before the slot is used. With room for 2 tables, a third one fails here, and the
        // old tables remain.
        if (uiLoaded == tables.GetCount())
            return BUFail("there is room for only %u string tables", uiLoaded);
        if (!LoadStringTable(tableChunk, stream, tables[uiLoaded++], uiCRC))
            return false;
    }
    // A failed read can end the loop or skip an entry as if nothing were wrong. Without this test,
    // half a library would replace the old tables.
    if (stream.Fail())
        return false;

    // Freeing may let another thread run, which must find the new tables in place by then.
    std::swap(mStringTables, tables);
    // Must follow the swap, as it walks mStringTables. The old tables are freed only on return,
    // still under the lock.
    RegisterStringNames();
    return true;
}

bool PKPackageBC::LoadStringTable(LDChunk& chunk, BUStream& stream, StringTable& table, u32 uiCRC)
{
    LDChunk sub;
    if (!chunk.ReadSub(sub, stream))
        return true;
    table.uiStringTableCRC = uiCRC;
    // A table of another version keeps its name and its place but has no strings, and the library
    // goes on loading.
    if (chunk.mChunk.uiVers != kStringTableVersion)
        return true;

    if (LDPayload entries = sub.ReadPayload(stream); !table.DecodeEntries(entries))
        return false;
    // A table without text is accepted. GetLocalizedString returns an empty string for its
    // entries.
    if (!chunk.ReadSub(sub, stream))
        return true;
    LDPayload text = sub.ReadPayload(stream);
    return table.DecodeText(text);
}

void PKPackageBC::RegisterStringNames() const
{
    for (u32 uiTable = 0; uiTable < mStringTables.GetCount(); ++uiTable) {
        const auto& entries = mStringTables[uiTable].stringEntries;
        // A handle contains the place of the string, which may change with the tables, so the
        // names are entered anew after each load.
        for (u32 i = 0; i < entries.GetCount(); ++i)
            gpHUDMgrPtr->AddStringCRC(entries[i].uiCRC, MakeStringHandle(muiPackageID, uiTable, i));
    }
}

// The result only refers to memory of the tables and must not be kept across a reload. It is empty
// if either index is out of range.
std::span<const CMSubStringTableEntry> PKPackageBC::GetSubStrings(u32 uiTable, u32 uiString) const
{
    if (uiTable >= mStringTables.GetCount() ||
        uiString >= mStringTables[uiTable].stringEntries.GetCount())
        return {};
    const CMStringTableEntry& entry = mStringTables[uiTable].stringEntries[uiString];
    return {entry.pSubStrings, entry.uiSubStringCount};
}

const char16_t* PKPackageBC::GetLocalizedString(u32 uiTable, u32 uiString, u32 uiSub) const
{
    const auto subStrings = GetSubStrings(uiTable, uiString);
    // If there are sub-strings, uiTable is known to be valid, so the second test may index with
    // it.
    if (uiSub >= subStrings.size() || mStringTables[uiTable].stringArray.IsEmpty())
        return u"";
    // The offset counts char16_t units from the start of the table's text, not bytes: 5 means the
    // sixth unit.
    return &mStringTables[uiTable].stringArray[subStrings[uiSub].uiOffset];
}

u32 PKPackageBC::GetSubStringCount(u32 uiTable, u32 uiString) const
{
    return static_cast<u32>(GetSubStrings(uiTable, uiString).size());
}

bool PKPackageBC::GetSubStringTimes(u32 uiTable, u32 uiString, u32 uiSub, float& fStart,
                                    float& fEnd) const
{
    const auto subStrings = GetSubStrings(uiTable, uiString);
    // Both times are written even when the sub-string does not exist, so a caller that ignores the
    // result gets 0 and not an old value.
    const bool bExists = uiSub < subStrings.size();
    fStart = bExists ? subStrings[uiSub].fStartTime : 0.0f;
    fEnd = bExists ? subStrings[uiSub].fEndTime : 0.0f;
    return bExists;
}
