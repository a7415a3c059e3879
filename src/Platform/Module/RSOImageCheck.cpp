/*
 * Reads a shared object's bytes as an ELF file and returns a short text for the first thing wrong
 * with it, or null, so that `RSOLink` can refuse the image before `dlopen` maps it. One
 * `ImageCheck` object serves one image: its steps run in a fixed order and leave their findings in
 * shared fields for the later ones. The header places the segments, the segments turn addresses
 * into file offsets, and the dynamic section, read through them, places the tables that are
 * checked last. The number of symbols has no entry of its own there, so it comes from the section
 * headers or a hash table and then bounds the symbols and relocations.
 */
#include "Platform/Module/RSOImageCheck.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <elf.h>
#include <optional>

namespace {

// These texts have static storage, so the pointer that `RSOFindImageFlaw` returns outlives the
// check, and `RSOLink` can hand it on as `pszError` without a copy.
constexpr const char* kNotAModule = "it is not a shared object";
constexpr const char* kOtherMachine = "it is not a shared object of this machine";
constexpr const char* kDamagedHeaders = "its headers are damaged";
constexpr const char* kProgramHeadersCut = "it is cut short: its program headers lie past its end";
constexpr const char* kSegmentCut = "it is cut short: a segment lies past its end";
constexpr const char* kSectionHeadersCut = "it is cut short: its section headers lie past its end";
constexpr const char* kSectionCut = "it is cut short: a section lies past its end";
constexpr const char* kDamagedSegments = "its segments are damaged";
constexpr const char* kDamagedDynamic = "its dynamic section is damaged";
constexpr const char* kDamagedStrings = "its dynamic string table is damaged";
constexpr const char* kDamagedSymbols = "its dynamic symbol table is damaged";
constexpr const char* kDamagedHash = "its symbol hash table is damaged";
constexpr const char* kDamagedRelocations = "its relocations are damaged";
constexpr const char* kDamagedConstructors = "its constructor tables are damaged";

// Bounds `mLoads`, so it counts loaded segments alone; a file with a 65th is refused as damaged.
constexpr u32 kMaxSegments = 64;

/// The dynamic section's entries that place the tables the linker reads, as addresses.
struct DynamicTables {
    u64 uiStrings = 0, uiStringsSize = 0;
    u64 uiSymbols = 0, uiSymbolSize = 0;
    // The entry size starts at the one value that is accepted, so a module that leaves out
    // DT_RELAENT passes, while one that states another size fails once it has relocations.
    u64 uiRela = 0, uiRelaSize = 0, uiRelaEntry = sizeof(Elf64_Rela);
    u64 uiPltRela = 0, uiPltRelaSize = 0, uiPltRelType = DT_RELA;
    // For the hash tables and for `uiInit` and `uiFini` below, 0 means that the module has none.
    u64 uiGnuHash = 0, uiHash = 0;
    u64 uiInitArray = 0, uiInitArraySize = 0, uiFiniArray = 0, uiFiniArraySize = 0;
    u64 uiInit = 0, uiFini = 0;
    bool bTextRelocations = false;
    // Strings and symbols are required, so flags record that their entries were met, whatever
    // address these hold.
    bool bHasStrings = false, bHasSymbols = false;
};

// The fields build up as the steps run, and `muiLoads` only grows, so an object is good for one
// `Run`.
class ImageCheck {
public:
    explicit ImageCheck(std::span<const u8> image) : mImage(image) {}

    const char* Run()
    {
        // The order matters: each step relies on what the earlier ones have proved, such as
        // offsets that `At` may read unchecked. The first flaw ends the run.
        for (const auto step : {&ImageCheck::CheckHeader, &ImageCheck::CheckSegments,
                                &ImageCheck::CheckSections, &ImageCheck::CheckDynamic}) {
            if (const char* pszFlaw = (this->*step)())
                return pszFlaw;
        }
        return nullptr;
    }

private:
    [[nodiscard]] bool IsInside(u64 uiOffset, u64 uiSize) const
    {
        // Subtracts instead of adding, since a damaged offset plus size could wrap round to a
        // small number. In a file of 100 bytes, offset 90 with size 20 fails, as 20 is more than
        // the 10 that remain.
        return uiOffset <= mImage.size() && uiSize <= mImage.size() - uiOffset;
    }

    /// A record of the file at an offset that the caller checked.
    template <class T>
    [[nodiscard]] T At(u64 uiOffset) const
    {
        // Copied out because a damaged offset need not be aligned for `T`.
        T value;
        std::memcpy(&value, mImage.data() + uiOffset, sizeof(value));
        return value;
    }

    /// Where the bytes of a range of addresses lie in the file, if a loaded segment holds them all.
    [[nodiscard]] std::optional<u64> FileOffset(u64 uiAddress, u64 uiSize) const
    {
        for (const Elf64_Phdr& load : std::span(mLoads, muiLoads)) {
            // Measured against the size in the file, not in memory, as the zero-filled tail has no
            // bytes to read. With a segment at address 0x2000, offset 0x1000 and file size 0x500,
            // address 0x2100 with size 0x400 gives offset 0x1100; size 0x401 gives nothing. The
            // result lies inside the image because `CheckSegments` stores a segment only after
            // `IsInside` has passed it.
            if (uiAddress >= load.p_vaddr && uiAddress - load.p_vaddr <= load.p_filesz &&
                uiSize <= load.p_filesz - (uiAddress - load.p_vaddr))
                return load.p_offset + (uiAddress - load.p_vaddr);
        }
        return std::nullopt;
    }

    /// Whether a range of addresses lies in one loaded segment that has all these permissions.
    [[nodiscard]] bool IsMapped(u64 uiAddress, u64 uiSize, u32 uiFlags) const
    {
        for (const Elf64_Phdr& load : std::span(mLoads, muiLoads)) {
            // Uses the size in memory, so the zero-filled tail counts too, unlike in `FileOffset`.
            // Flags of 0 ask only that the range is mapped.
            if (uiAddress >= load.p_vaddr && uiAddress - load.p_vaddr <= load.p_memsz &&
                uiSize <= load.p_memsz - (uiAddress - load.p_vaddr))
                return (load.p_flags & uiFlags) == uiFlags;
        }
        return false;
    }

    const char* CheckHeader()
    {
        if (mImage.size() < sizeof(mHeader) || std::memcmp(mImage.data(), ELFMAG, SELFMAG) != 0)
            return kNotAModule;
        mHeader = At<Elf64_Ehdr>(0);
        if (mHeader.e_ident[EI_CLASS] != ELFCLASS64 || mHeader.e_ident[EI_DATA] != ELFDATA2LSB ||
            mHeader.e_ident[EI_VERSION] != EV_CURRENT || mHeader.e_type != ET_DYN ||
            mHeader.e_machine != EM_X86_64)
            return kOtherMachine;
        // The records are read at the sizes of our own structures, so the file must state the same
        // ones. PN_XNUM means that the real count is kept elsewhere, which is not followed.
        if (mHeader.e_ehsize != sizeof(Elf64_Ehdr) || mHeader.e_phentsize != sizeof(Elf64_Phdr) ||
            mHeader.e_phnum == 0 || mHeader.e_phnum == PN_XNUM ||
            (mHeader.e_shnum != 0 && mHeader.e_shentsize != sizeof(Elf64_Shdr)))
            return kDamagedHeaders;
        return nullptr;
    }

    const char* CheckSegments()
    {
        if (!IsInside(mHeader.e_phoff, u64{mHeader.e_phnum} * sizeof(Elf64_Phdr)))
            return kProgramHeadersCut;
        for (u32 i = 0; i < mHeader.e_phnum; ++i) {
            const auto segment = At<Elf64_Phdr>(mHeader.e_phoff + i * sizeof(Elf64_Phdr));
            if (!IsInside(segment.p_offset, segment.p_filesz))
                return kSegmentCut;
            if (segment.p_type == PT_DYNAMIC)
                mDynamic = segment;
            if (segment.p_type != PT_LOAD)
                continue;
            // The linker reserves the span from the first to the last, in order, and maps each
            // at its offset's place in a page. An alignment of 0 asks for none, as 1 does.
            const u64 uiAlign = std::max<u64>(segment.p_align, 1);
            // A gap between segments is allowed, an overlap is not. The sum cannot wrap, because
            // the previous segment passed the test of its end below before it was stored.
            const bool bInOrder =
                muiLoads == 0 ||
                segment.p_vaddr >= mLoads[muiLoads - 1].p_vaddr + mLoads[muiLoads - 1].p_memsz;
            // The alignment must be a power of two, which also keeps the remainder right when the
            // offset exceeds the address and the difference wraps. Address 0x3E10 at offset 0x2E10
            // with alignment 0x1000 differs by 0x1000 and passes; offset 0x2E00 would leave 0x10
            // and fail.
            if (muiLoads == kMaxSegments || !bInOrder || segment.p_filesz > segment.p_memsz ||
                segment.p_memsz > ~u64{0} - segment.p_vaddr || !std::has_single_bit(uiAlign) ||
                (segment.p_vaddr - segment.p_offset) % uiAlign != 0)
                return kDamagedSegments;
            mLoads[muiLoads++] = segment;
        }
        // `mDynamic` keeps type 0 if no dynamic segment was met. Its address must lead to its own
        // offset: the linker reads it by address and the steps below by offset, and both must see
        // the same bytes.
        if (muiLoads == 0 || mDynamic.p_type != PT_DYNAMIC ||
            FileOffset(mDynamic.p_vaddr, mDynamic.p_filesz) != mDynamic.p_offset)
            return kDamagedSegments;
        return nullptr;
    }

    const char* CheckSections()
    {
        // Loading does not need section headers, so a file without them passes, and a hash table
        // gives the symbol count instead.
        if (mHeader.e_shnum == 0)
            return nullptr;
        if (!IsInside(mHeader.e_shoff, u64{mHeader.e_shnum} * sizeof(Elf64_Shdr)))
            return kSectionHeadersCut;
        if (mHeader.e_shstrndx != SHN_UNDEF && mHeader.e_shstrndx >= mHeader.e_shnum)
            return kDamagedHeaders;
        for (u32 i = 0; i < mHeader.e_shnum; ++i) {
            const auto section = At<Elf64_Shdr>(mHeader.e_shoff + i * sizeof(Elf64_Shdr));
            // A NOBITS section takes no room in the file, so its size may exceed what is there.
            if (section.sh_type != SHT_NOBITS && !IsInside(section.sh_offset, section.sh_size))
                return kSectionCut;
            // 240 bytes of 24-byte records make 10 symbols. The hash checks then hold their tables
            // to this count.
            if (section.sh_type == SHT_DYNSYM && section.sh_entsize == sizeof(Elf64_Sym))
                muiSymbolCount = section.sh_size / sizeof(Elf64_Sym);
        }
        return nullptr;
    }

    // Gathers the entries into `mTables` without judging the addresses, since entries may come in
    // any order and a table's size may follow its address. If a tag repeats, the last value
    // stands.
    const char* ReadDynamic()
    {
        DynamicTables& t = mTables;
        for (u64 uiAt = 0;; uiAt += sizeof(Elf64_Dyn)) {
            // The end mark must come before the segment's bytes run out. With 40 bytes, the
            // entries at 0 and 16 fit, and the one at 32 would need 48.
            if (uiAt + sizeof(Elf64_Dyn) > mDynamic.p_filesz)
                return kDamagedDynamic; // No end.
            const auto entry = At<Elf64_Dyn>(mDynamic.p_offset + uiAt);
            const u64 v = entry.d_un.d_val;
            switch (entry.d_tag) {
            case DT_NULL: return nullptr;
            case DT_STRTAB:
                t.uiStrings = v;
                t.bHasStrings = true;
                break;
            case DT_STRSZ: t.uiStringsSize = v; break;
            case DT_SYMTAB:
                t.uiSymbols = v;
                t.bHasSymbols = true;
                break;
            case DT_SYMENT: t.uiSymbolSize = v; break;
            case DT_RELA: t.uiRela = v; break;
            case DT_RELASZ: t.uiRelaSize = v; break;
            case DT_RELAENT: t.uiRelaEntry = v; break;
            case DT_JMPREL: t.uiPltRela = v; break;
            case DT_PLTRELSZ: t.uiPltRelaSize = v; break;
            case DT_PLTREL: t.uiPltRelType = v; break;
            case DT_GNU_HASH: t.uiGnuHash = v; break;
            case DT_HASH: t.uiHash = v; break;
            case DT_INIT_ARRAY: t.uiInitArray = v; break;
            case DT_INIT_ARRAYSZ: t.uiInitArraySize = v; break;
            case DT_FINI_ARRAY: t.uiFiniArray = v; break;
            case DT_FINI_ARRAYSZ: t.uiFiniArraySize = v; break;
            case DT_INIT: t.uiInit = v; break;
            case DT_FINI: t.uiFini = v; break;
            case DT_TEXTREL: t.bTextRelocations = true; break;
            // Or-ed in, so that a DT_FLAGS without the bit does not undo an earlier DT_TEXTREL.
            case DT_FLAGS: t.bTextRelocations |= (v & DF_TEXTREL) != 0; break;
            case DT_REL:
            case DT_RELR: return kDamagedRelocations; // This machine's modules use DT_RELA alone.
            default: break;
            }
        }
    }

    const char* CheckDynamic()
    {
        if (const char* pszFlaw = ReadDynamic())
            return pszFlaw;
        const DynamicTables& t = mTables;
        if (!t.bHasStrings || !t.bHasSymbols || t.uiSymbolSize != sizeof(Elf64_Sym) ||
            (t.uiHash == 0 && t.uiGnuHash == 0))
            return kDamagedDynamic;
        // Strings come first because the symbols' names are held to that table's size, and the
        // hash tables come before symbols and relocations because they settle `muiSymbolCount`.
        for (const auto step :
             {&ImageCheck::CheckStrings, &ImageCheck::CheckHash, &ImageCheck::CheckSymbols,
              &ImageCheck::CheckRelocations, &ImageCheck::CheckConstructors}) {
            if (const char* pszFlaw = (this->*step)())
                return pszFlaw;
        }
        return nullptr;
    }

    const char* CheckStrings()
    {
        const auto offset = FileOffset(mTables.uiStrings, mTables.uiStringsSize);
        // An empty table is refused here, before the look at its last byte, which would otherwise
        // fall in front of it.
        if (!offset || mTables.uiStringsSize == 0)
            return kDamagedStrings;
        // Every name ends inside the table, however the offsets that lead to it were damaged.
        if (mImage[*offset + mTables.uiStringsSize - 1] != 0)
            return kDamagedStrings;
        // A second walk, because the table's size may come after the names that point into it. It
        // needs no bound of its own: `ReadDynamic` has already found the end mark in these same
        // bytes.
        for (u64 uiAt = 0;; uiAt += sizeof(Elf64_Dyn)) {
            const auto entry = At<Elf64_Dyn>(mDynamic.p_offset + uiAt);
            if (entry.d_tag == DT_NULL)
                return nullptr;
            const bool bName = entry.d_tag == DT_NEEDED || entry.d_tag == DT_SONAME ||
                               entry.d_tag == DT_RPATH || entry.d_tag == DT_RUNPATH;
            if (bName && entry.d_un.d_val >= mTables.uiStringsSize)
                return kDamagedStrings;
        }
    }

    /// The hash tables lead the linker's lookups to symbols: each bucket and chain must stay in
    /// the table, and a chain of the GNU table must end.
    const char* CheckHash()
    {
        // The SysV table goes first, as it states the number of symbols outright, which then
        // limits the chains of the GNU table.
        if (mTables.uiHash != 0 && !CheckSysVHash())
            return kDamagedHash;
        if (mTables.uiGnuHash != 0 && !CheckGnuHash())
            return kDamagedHash;
        return nullptr;
    }

    bool CheckSysVHash()
    {
        const auto header = FileOffset(mTables.uiHash, 2 * sizeof(u32));
        if (!header)
            return false;
        const u32 uiBuckets = At<u32>(*header);
        const u32 uiChains = At<u32>(*header + sizeof(u32));
        // Two counts, then the buckets, then one chain entry for each symbol: 3 buckets and 5
        // symbols take 10 words, or 40 bytes. The sum is made in 64 bits so that huge counts
        // cannot wrap.
        const auto tables =
            FileOffset(mTables.uiHash, (2 + u64{uiBuckets} + uiChains) * sizeof(u32));
        if (!tables || uiBuckets == 0 || (muiSymbolCount && uiChains != *muiSymbolCount))
            return false;
        for (u64 i = 0; i < u64{uiBuckets} + uiChains; ++i) {
            // Buckets and chains both hold symbol indices, so one loop serves both. A table with
            // no chains fails at its first bucket, since no index is below 0.
            if (At<u32>(*tables + (2 + i) * sizeof(u32)) >= uiChains)
                return false;
        }
        muiSymbolCount = uiChains;
        return true;
    }

    bool CheckGnuHash()
    {
        constexpr u64 kHeaderSize = 4 * sizeof(u32);
        const auto header = FileOffset(mTables.uiGnuHash, kHeaderSize);
        if (!header)
            return false;
        const u32 uiBuckets = At<u32>(*header);
        const u32 uiFirst = At<u32>(*header + 4);
        const u32 uiBloomWords = At<u32>(*header + 8);
        // The layout is four words, the filter's 64-bit words, the buckets, then the chains. With
        // 2 filter words and 3 buckets, the buckets start at byte 32 and the chains at 44.
        const u64 uiBucketsAt = kHeaderSize + u64{uiBloomWords} * sizeof(u64);
        const auto tables = FileOffset(mTables.uiGnuHash, uiBucketsAt + u64{uiBuckets} * 4);
        // A lookup picks its filter word with a mask, which works only for a power of two; 0 is
        // none and fails as well.
        if (!tables || uiBuckets == 0 || !std::has_single_bit(uiBloomWords))
            return false;

        // Each chain runs from its bucket's symbol to the first entry with its lowest bit set.
        const u64 uiChainsAt = mTables.uiGnuHash + uiBucketsAt + u64{uiBuckets} * 4;
        // Symbols below `uiFirst` are in the symbol table but not hashed, so they count even when
        // every bucket is empty.
        u64 uiEnd = uiFirst;
        for (u32 b = 0; b < uiBuckets; ++b) {
            const u32 uiStart = At<u32>(*tables + uiBucketsAt + b * u64{4});
            if (uiStart == 0)
                continue;
            // Such a symbol has no chain entry, and `i - uiFirst` below would wrap.
            if (uiStart < uiFirst)
                return false;
            for (u64 i = uiStart;; ++i) {
                // This also ends the loop on a chain without an end mark: it runs out of the
                // segment, or past the known symbols, and is refused. With `uiFirst` 5 and a
                // bucket of 7, the first entry lies 8 bytes into the chains; if those of 7 and 8
                // are even and that of 9 is odd, `uiEnd` becomes 10.
                const auto chain = FileOffset(uiChainsAt + (i - uiFirst) * 4, 4);
                if (!chain || (muiSymbolCount && i >= *muiSymbolCount))
                    return false;
                if (At<u32>(*chain) & 1) {
                    uiEnd = std::max(uiEnd, i + 1);
                    break;
                }
            }
        }
        // One past the last symbol that a chain reaches, used only when neither the section
        // headers nor a SysV table gave a count.
        if (!muiSymbolCount)
            muiSymbolCount = uiEnd;
        return true;
    }

    const char* CheckSymbols()
    {
        // Set by now: `CheckDynamic` demands a hash table, and either kind leaves a count behind
        // when it passes.
        const u64 uiCount = muiSymbolCount.value_or(0);
        if (uiCount > mImage.size() / sizeof(Elf64_Sym))
            return kDamagedSymbols;
        const auto symbols = FileOffset(mTables.uiSymbols, uiCount * sizeof(Elf64_Sym));
        if (!symbols)
            return kDamagedSymbols;
        for (u64 i = 0; i < uiCount; ++i) {
            // Together with the zero that ends the string table, this keeps every symbol's name
            // inside it.
            if (At<Elf64_Sym>(*symbols + i * sizeof(Elf64_Sym)).st_name >= mTables.uiStringsSize)
                return kDamagedSymbols;
        }
        return nullptr;
    }

    /// Each relocation names a symbol of the table and writes inside a segment it may write.
    [[nodiscard]] bool CheckRelocationTable(u64 uiAddress, u64 uiSize) const
    {
        // With no entries the address is never followed, so it may be anything.
        if (uiSize == 0)
            return true;
        const auto table = FileOffset(uiAddress, uiSize);
        if (!table || mTables.uiRelaEntry != sizeof(Elf64_Rela) || uiSize % sizeof(Elf64_Rela))
            return false;
        // A module that declares text relocations has its read-only segments patched too, so there
        // the target need only be mapped.
        const u32 uiWrite = mTables.bTextRelocations ? 0 : PF_W;
        for (u64 uiAt = 0; uiAt < uiSize; uiAt += sizeof(Elf64_Rela)) {
            const auto relocation = At<Elf64_Rela>(*table + uiAt);
            if (ELF64_R_SYM(relocation.r_info) >= muiSymbolCount.value_or(0) ||
                !IsMapped(relocation.r_offset, sizeof(u64), uiWrite))
                return false;
        }
        return true;
    }

    const char* CheckRelocations()
    {
        // The type matters only when there are PLT relocations; they are then read with the same
        // record and entry size as the others.
        if (mTables.uiPltRelaSize != 0 && mTables.uiPltRelType != DT_RELA)
            return kDamagedRelocations;
        if (!CheckRelocationTable(mTables.uiRela, mTables.uiRelaSize) ||
            !CheckRelocationTable(mTables.uiPltRela, mTables.uiPltRelaSize))
            return kDamagedRelocations;
        return nullptr;
    }

    const char* CheckConstructors()
    {
        // The arrays must be writable as well as readable, as they hold addresses that are
        // relocated when the module is loaded.
        const auto isArray = [&](u64 uiAddress, u64 uiSize) {
            return uiSize == 0 ||
                   (uiSize % sizeof(u64) == 0 && IsMapped(uiAddress, uiSize, PF_R | PF_W));
        };
        // Only the first byte can be tested, because the dynamic section gives no length for these
        // functions.
        const auto isCode = [&](u64 uiAddress) {
            return uiAddress == 0 || IsMapped(uiAddress, 1, PF_R | PF_X);
        };
        if (!isArray(mTables.uiInitArray, mTables.uiInitArraySize) ||
            !isArray(mTables.uiFiniArray, mTables.uiFiniArraySize) || !isCode(mTables.uiInit) ||
            !isCode(mTables.uiFini))
            return kDamagedConstructors;
        return nullptr;
    }

    // A view of the caller's bytes, which must stay in place while the check runs.
    std::span<const u8> mImage;
    Elf64_Ehdr mHeader{};
    // Holds only segments that passed their checks, in rising order of address and without
    // overlap, so at most one can hold a given byte.
    Elf64_Phdr mLoads[kMaxSegments]{};
    u32 muiLoads = 0;
    Elf64_Phdr mDynamic{};
    DynamicTables mTables;
    std::optional<u64> muiSymbolCount; ///< From the section headers, else from a hash table.
};

} // namespace

const char* RSOFindImageFlaw(std::span<const u8> image)
{
    return ImageCheck(image).Run();
}
