// Runs of the sample whose disc or storage is damaged: each ends as it should, and says why.

#include "EndToEnd/Tarrow.h"
#include "Support/PixelMatchers.h"
#include "Support/ReadPNG.h"
#include "Support/TestBytes.h"

#include <gmock/gmock.h>

#include <cstring>
#include <elf.h>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

/// A copy of the sample's disc, to damage.
class DiscCopy {
public:
    DiscCopy()
    {
        const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
        fs::copy(bin.parent_path() / "disc", mDir.Path(), fs::copy_options::recursive);
    }

    [[nodiscard]] fs::path Path() const { return mDir.Path(); }
    [[nodiscard]] fs::path Data(const char* pszName) const
    {
        return mDir.Path() / "Data" / pszName;
    }

private:
    TempDir mDir;
};

GXImage PictureAfter(int iFrames, const std::string& input, std::vector<std::string> arguments = {})
{
    const TempDir dir;
    arguments.insert(arguments.end(), {"--screenshot", dir.Path() / "last.png"});
    const RunResult run = PlayWithInput(iFrames, input, std::move(arguments));
    EXPECT_EQ(run.iStatus, 0) << run.err;
    return ReadPNG(dir.Path() / "last.png");
}

/// The light pixels of the rows from uiTop to uiBottom, one bit each, row after row.
std::vector<bool> LightPixels(const GXImage& picture, u32 uiTop, u32 uiBottom)
{
    std::vector<bool> light;
    for (u32 uiY = uiTop; uiY < uiBottom; ++uiY)
        for (u32 uiX = 0; uiX < picture.uiWidth; ++uiX)
            light.push_back(picture.At(uiX, uiY).r > 160);
    return light;
}

// The notice's text lies in the middle fifth of the screen, from 192 to 288.
constexpr u32 kTextTop = 192, kTextBottom = 288;

/// A damage done to a file of a copy of the disc, what the one line on standard error says of it,
/// and the frames that the run needs to come to it.
struct FileDamage {
    const char* pszCase;
    std::function<void(std::vector<u8>&)> damage; ///< None: the file is taken away.
    const char* pszSaid;
    int iFrames;
    int iStatus = 0; ///< 1 where the damage stops the start.
};

/// Plays the sample with the damage done to its file: the run goes on to its end, or stops at the
/// start if the damage must, and one line, the only one, says what failed and why.
void ExpectSaidOnce(const char* pszFile, const FileDamage& d, const std::string& input,
                    std::vector<std::string> arguments)
{
    const DiscCopy disc;
    const fs::path file = disc.Data(pszFile);
    if (d.damage) {
        std::vector<u8> bytes = ReadBytes(file);
        d.damage(bytes);
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    } else {
        fs::remove(file);
    }
    arguments.insert(arguments.end(), {"--disc", disc.Path()});
    const RunResult run = PlayWithInput(d.iFrames, input, std::move(arguments));
    EXPECT_EQ(run.iStatus, d.iStatus) << d.pszCase << ": " << run.err;
    EXPECT_EQ(std::ranges::count(run.err, '\n'), 1) << d.pszCase << ": " << run.err;
    EXPECT_THAT(run.err, HasSubstr(d.pszSaid)) << d.pszCase;
}

void ExpectEachSaidOnce(const char* pszFile, std::span<const FileDamage> damages,
                        const std::string& input = "", std::vector<std::string> arguments = {})
{
    for (const FileDamage& d : damages)
        ExpectSaidOnce(pszFile, d, input, arguments);
}

void PutU32(std::vector<u8>& bytes, size_t uiAt, u32 uiValue)
{
    for (u32 i = 0; i < 4; ++i)
        bytes[uiAt + i] = static_cast<u8>(uiValue >> (24 - 8 * i));
}

void Zero(std::vector<u8>& bytes, size_t uiAt, size_t uiCount)
{
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(uiAt), uiCount, u8{0});
}

void PutU64(std::vector<u8>& bytes, size_t uiAt, u64 uiValue)
{
    PutU32(bytes, uiAt, static_cast<u32>(uiValue >> 32));
    PutU32(bytes, uiAt + 4, static_cast<u32>(uiValue));
}

u64 GetU64(const std::vector<u8>& bytes, size_t uiAt)
{
    u64 uiValue = 0;
    for (u32 i = 0; i < 8; ++i)
        uiValue = uiValue << 8 | bytes[uiAt + i];
    return uiValue;
}

/// Turns the bits of a range of a file, as a damaged sector does.
void Scramble(std::vector<u8>& bytes, size_t uiAt, size_t uiCount)
{
    for (size_t i = uiAt; i < uiAt + uiCount; ++i)
        bytes[i] ^= 0x5A;
}

// A package (docs/formats/package.md and chunks.md): chunk headers of 16 bytes, the type with bit
// 31 set, the payload's size in the last 8. The root chunk's header comes first.
constexpr size_t kChunkHeader = 16;

/// Where the header of the first top-level chunk of this type lies.
size_t TopChunk(const std::vector<u8>& bytes, u32 uiType)
{
    size_t uiAt = kChunkHeader;
    while ((GetU64(bytes, uiAt) >> 32 & 0x7FFFFFFF) != uiType)
        uiAt += kChunkHeader + GetU64(bytes, uiAt + 8);
    return uiAt;
}

/// Where the header of the n-th sub-chunk of the chunk at uiParent lies.
size_t SubChunk(const std::vector<u8>& bytes, size_t uiParent, u32 uiIndex)
{
    size_t uiAt = uiParent + kChunkHeader;
    for (u32 i = 0; i < uiIndex; ++i)
        uiAt += kChunkHeader + GetU64(bytes, uiAt + 8);
    return uiAt;
}

// The logic module is a host shared object: its headers, read as the host lays them out.
template <class T>
T ElfAt(const std::vector<u8>& bytes, size_t uiAt)
{
    T value;
    std::memcpy(&value, &bytes[uiAt], sizeof(value));
    return value;
}

Elf64_Phdr ElfSegment(const std::vector<u8>& bytes, u32 uiType, u32 uiFlags = 0)
{
    const auto header = ElfAt<Elf64_Ehdr>(bytes, 0);
    for (u32 i = 0; i < header.e_phnum; ++i) {
        const auto segment = ElfAt<Elf64_Phdr>(bytes, header.e_phoff + i * sizeof(Elf64_Phdr));
        if (segment.p_type == uiType && (segment.p_flags & uiFlags) == uiFlags)
            return segment;
    }
    ADD_FAILURE() << "the module has no such segment";
    return {};
}

Elf64_Shdr ElfSection(const std::vector<u8>& bytes, u32 uiType)
{
    const auto header = ElfAt<Elf64_Ehdr>(bytes, 0);
    for (u32 i = 0; i < header.e_shnum; ++i) {
        const auto section = ElfAt<Elf64_Shdr>(bytes, header.e_shoff + i * sizeof(Elf64_Shdr));
        if (section.sh_type == uiType)
            return section;
    }
    ADD_FAILURE() << "the module has no such section";
    return {};
}

/// Points the relocation that fills the first constructor at the module's read-only data, which
/// is no code: the headers stay whole, and the module's own start-up crashes as it is linked.
void PointFirstConstructorAtData(std::vector<u8>& bytes)
{
    const Elf64_Shdr constructors = ElfSection(bytes, SHT_INIT_ARRAY);
    const Elf64_Shdr relocations = ElfSection(bytes, SHT_RELA);
    const u64 uiReadOnly = ElfSegment(bytes, PT_LOAD, PF_R).p_vaddr + 0x100;
    for (u64 uiAt = relocations.sh_offset; uiAt < relocations.sh_offset + relocations.sh_size;
         uiAt += sizeof(Elf64_Rela)) {
        auto relocation = ElfAt<Elf64_Rela>(bytes, uiAt);
        if (relocation.r_offset == constructors.sh_addr) {
            relocation.r_addend = static_cast<Elf64_Sxword>(uiReadOnly);
            std::memcpy(&bytes[uiAt], &relocation, sizeof(relocation));
            return;
        }
    }
    ADD_FAILURE() << "no relocation fills the first constructor";
}

} // namespace

// The disc taken out while the courtyard loads holds the load up; the game's own screen says what
// to do, in the console's language and by the condition, and the game goes on once it is over.
TEST(DamagedDisc, TheGameSaysWhatIsWrongWithTheDiscAndGoesOnWhenItIsRight)
{
    const GXImage out = PictureAfter(60, "0 0 disc out\n");
    const GXImage unreadable = PictureAfter(60, "0 0 disc unreadable\n", {"--language", "fr"});
    for (const GXImage* pPicture : {&out, &unreadable}) {
        EXPECT_THAT(pPicture->At(5, 5), IsRGB(0, 0, 0, 8));
        const std::vector<bool> text = LightPixels(*pPicture, kTextTop, kTextBottom);
        EXPECT_GT(std::ranges::count(text, true), 1000);
        EXPECT_EQ(std::ranges::count(LightPixels(*pPicture, 0, kTextTop), true), 0);
    }
    EXPECT_NE(LightPixels(out, kTextTop, kTextBottom),
              LightPixels(unreadable, kTextTop, kTextBottom));

    // Back in, the courtyard comes, its sky in the corner, and the notice has gone.
    const GXImage back = PictureAfter(150, "0 0 disc out\n60 0 disc in\n");
    const GXColor sky = back.At(5, 5);
    EXPECT_TRUE(sky.b > 150 && sky.b > sky.r)
        << int(sky.r) << " " << int(sky.g) << " " << int(sky.b);
}

TEST(DamagedDisc, ASceneThatCannotBeLoadedEndsTheRunWithAFailureNamingItsFile)
{
    const DiscCopy disc;
    fs::resize_file(disc.Data("Physics.pkz"), 3000);
    const RunResult run = Play(60, {"--disc", disc.Path(), "-Scene", "physics"});
    EXPECT_EQ(run.iStatus, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr("Physics.pkz: "));
}

TEST(DamagedDisc, TheBannerWrittenAfreshIsNotTakenForTheGame)
{
    const TempDir storage;
    const std::string save = "30 0 press 1\n32 0 release 1\n";
    const RunResult first = PlayWithInput(60, save, {"--storage", storage.Path()});
    ASSERT_THAT(first.out, HasSubstr("Saved the ball at"));

    // The next run finds the save without its banner, and writes the banner by itself.
    fs::remove(storage.Path() / "home" / "banner.bin");
    const RunResult next = PlayWithInput(60, "", {"--storage", storage.Path()});
    EXPECT_EQ(next.iStatus, 0) << next.err;
    EXPECT_TRUE(fs::exists(storage.Path() / "home" / "banner.bin"));
    EXPECT_THAT(next.out, testing::Not(HasSubstr("Saved the ball")));
}

// Whatever is wrong with the title movie, the engine says so, and the courtyard comes after it.
TEST(DamagedDisc, ADamagedTitleMovieIsSaidOnceNamingItsFile)
{
    // Header fields as docs/formats/movies.md places them; the stream begins at byte 56.
    constexpr size_t kStream = 56;
    const FileDamage damages[] = {
        {"missing", nullptr, "Title.usm: the file could not be opened", 20},
        {"empty", [](std::vector<u8>& b) { b.clear(); },
         "Title.usm: the file ends inside its header", 20},
        {"cut in half", [](std::vector<u8>& b) { b.resize(b.size() / 2); },
         "Title.usm: the file is not as long as its header says", 20},
        {"a flipped mark", [](std::vector<u8>& b) { b[0] ^= 0xFF; }, "Title.usm: not a movie file",
         20},
        {"a file size that lies", [](std::vector<u8>& b) { PutU32(b, 12, 1 << 24); },
         "Title.usm: the file is not as long as its header says", 20},
        {"zeroed stream headers", [](std::vector<u8>& b) { Zero(b, kStream, 512); },
         "Title.usm: the stream's headers are damaged", 20},
        {"zeroed pictures", [](std::vector<u8>& b) { Zero(b, 100'000, 4096); },
         "Title.usm: a picture is damaged", 90},
    };
    ExpectEachSaidOnce("Title.usm", damages);
}

// The flipbook plays its reel from the disc every other turn: a damaged reel is said once in the
// run, not at each turn.
TEST(DamagedDisc, AMoviePlayedAgainFromADamagedFileIsSaidOnce)
{
    const FileDamage damages[] = {
        {"cut in half", [](std::vector<u8>& b) { b.resize(b.size() / 2); },
         "FlipbookBack.usm: the file is not as long as its header says", 420},
    };
    ExpectEachSaidOnce("FlipbookBack.usm", damages, "0 0 press a\n10 0 release a\n",
                       {"-Scene", "effects"});
}

// The courtyard's music, the first sound of the streamed-sound file, damaged in its header, in its
// data or in the file around it: each damage is said once, naming the sound or the file.
TEST(DamagedDisc, ADamagedStreamedSoundIsSaidOnceNamingIt)
{
    // The music's wave file (docs/formats/sound-media.md) begins with the file's first mark; its
    // format chunk gives the channels at 22, and after the frame count come the data chunk's
    // size at 76 and its Ogg pages.
    const auto Music = [](const std::vector<u8>& b) {
        const std::string_view mark = "RIFX";
        return static_cast<size_t>(std::ranges::search(b, mark).begin() - b.begin());
    };
    const FileDamage damages[] = {
        {"a flipped mark", [&](std::vector<u8>& b) { b[Music(b)] ^= 0xFF; },
         "streamed sound 0c930d4e: streamed media: not a RIFF WAVE file", 60},
        {"channels that lie", [&](std::vector<u8>& b) { b[Music(b) + 23] = 7; },
         "streamed sound 0c930d4e: streamed media: 7 channels", 60},
        {"a data size that lies", [&](std::vector<u8>& b) { PutU32(b, Music(b) + 76, 1 << 20); },
         "streamed sound 0c930d4e: streamed media whose data runs past the file", 60},
        {"a damaged page", [&](std::vector<u8>& b) { Zero(b, Music(b) + 6000, 8); },
         "streamed sound 0c930d4e: the Vorbis stream has a damaged page", 60},
        {"cut in the music", [&](std::vector<u8>& b) { b.resize(Music(b) + 5000); },
         "L:/Streams2.dat: streamed sound bf95c6fd lies past the file's end", 60},
        {"a RIFF size that lies", [&](std::vector<u8>& b) { PutU32(b, Music(b) + 4, 0x7FFFFFF0); },
         "streamed sound 0c930d4e: streamed media: the RIFF size of 2147483632 bytes runs past "
         "the end of the file",
         60},
        // The catalogue's chunk at the file's start (docs/formats/streams.md).
        {"a catalogue that runs past the file", [](std::vector<u8>& b) { PutU64(b, 8, 1 << 20); },
         "L:/Streams2.dat: chunk 4600 runs past the file's end", 60},
    };
    ExpectEachSaidOnce("Streams2.dat", damages, "0 0 press a\n10 0 release a\n");
}

// A damaged logic module is refused before the host links it, by what its headers say of its own
// layout, or named when what the headers cannot tell crashes it as it links.
TEST(DamagedDisc, ADamagedLogicModuleIsRefusedNamingIt)
{
    const auto MiddleOfCode = [](const std::vector<u8>& b) {
        const Elf64_Phdr code = ElfSegment(b, PT_LOAD, PF_X);
        return static_cast<std::ptrdiff_t>(code.p_offset + code.p_filesz / 2);
    };
    const FileDamage damages[] = {
        {"2,000 bytes cut from its code",
         [&](std::vector<u8>& b) {
             b.erase(b.begin() + MiddleOfCode(b), b.begin() + MiddleOfCode(b) + 2000);
         },
         "cannot load the logic module L:/gamelogic.rso: it is cut short", 20, 1},
        {"cut in half", [](std::vector<u8>& b) { b.resize(b.size() / 2); },
         "cannot load the logic module L:/gamelogic.rso: it is cut short", 20, 1},
        {"a zeroed dynamic segment",
         [](std::vector<u8>& b) {
             const Elf64_Phdr dynamic = ElfSegment(b, PT_DYNAMIC);
             Zero(b, dynamic.p_offset, dynamic.p_filesz);
         },
         "cannot load the logic module L:/gamelogic.rso: its dynamic section is damaged", 20, 1},
        {"a relocation into its read-only data",
         [](std::vector<u8>& b) {
             const Elf64_Shdr relocations = ElfSection(b, SHT_RELA);
             auto relocation = ElfAt<Elf64_Rela>(b, relocations.sh_offset);
             relocation.r_offset = ElfSegment(b, PT_LOAD, PF_R).p_vaddr + 0x100;
             std::memcpy(&b[relocations.sh_offset], &relocation, sizeof(relocation));
         },
         "cannot load the logic module L:/gamelogic.rso: its relocations are damaged", 20, 1},
        {"a hash bucket past its symbols",
         [](std::vector<u8>& b) {
             // After four words and one word of the filter (docs: the GNU hash table's layout).
             const Elf64_Shdr hash = ElfSection(b, SHT_GNU_HASH);
             const u32 uiFilterWords = ElfAt<u32>(b, hash.sh_offset + 8);
             const u32 uiBucket = 0xFFFFFF;
             std::memcpy(&b[hash.sh_offset + 16 + 8 * uiFilterWords], &uiBucket, 4);
         },
         "cannot load the logic module L:/gamelogic.rso: its symbol hash table is damaged", 20, 1},
        // The linker quotes the damaged name of a library that the module needs; its bytes are
        // shown, not sent to the terminal.
        {"a control byte in a needed library's name",
         [](std::vector<u8>& b) {
             const std::string_view name = "libstdc++.so.6";
             *std::ranges::search(b, name).begin() = 0x1B;
         },
         "cannot load the logic module L:/gamelogic.rso: \\x1Bibstdc++.so.6: cannot open", 20, 1},
        {"a constructor that points at data", PointFirstConstructorAtData,
         "cannot load the logic module L:/gamelogic.rso: linking it crashed with SIGSEGV", 20, 1},
    };
    ExpectEachSaidOnce("gamelogic.rso", damages);
}

// Damaged package data, and the disc's list of option values, each said once, by the name of the
// file on the disc: a compressed twin's, not the one that the engine asked for.
TEST(DamagedDisc, ADamagedPackageOrOptionsFileIsSaidOnceNamingTheFileOnTheDisc)
{
    const struct {
        const char* pszFile;
        FileDamage damage;
        std::vector<std::string> arguments;
    } cases[] = {
        // Sectors of second-stage data, read after the load; the second holds several textures.
        {"Courtyard.pkz",
         {"a damaged sector in the middle",
          [](std::vector<u8>& b) { Scramble(b, b.size() / 2, 4096); },
          "L:/Courtyard.pkz: its compressed sector", 30}},
        {"Courtyard.pkz",
         {"a damaged sector that several resources share",
          [](std::vector<u8>& b) { Scramble(b, b.size() * 7 / 10, 4096); },
          "L:/Courtyard.pkz: its compressed sector", 30}},
        {"Effects.pkz",
         {"a damaged sector", [](std::vector<u8>& b) { Scramble(b, b.size() * 3 / 10, 4096); },
          "L:/Effects.pkz: its compressed sector", 30},
         {"-Scene", "effects"}},
        // The third resource's second-stage chunk, its header gone.
        {"Main.pak",
         {"a zeroed second-stage header",
          [](std::vector<u8>& b) { Zero(b, SubChunk(b, TopChunk(b, 38), 2), 2 * kChunkHeader); },
          "L:/Main.pak: there is no second-stage chunk at offset", 30}},
        {"Main.pak",
         {"its packages info of another type",
          [](std::vector<u8>& b) { PutU32(b, TopChunk(b, 56), 0x80000000 | 0x1234); },
          "cannot load package 3: the disc does not list it (L:/Main.pak lists no packages)", 30,
          1}},
        {"Options.txt",
         {"cut in a value", [](std::vector<u8>& b) { b.resize(20); },
          "L:/Options.txt is cut short: line 1 does not end", 20, 1},
         {"-Scene", "effects"}},
        // A line feed for a letter of a value splits its line: the list is damaged, not the
        // value given.
        {"Options.txt",
         {"a line feed in a value", [](std::vector<u8>& b) { b[20] = '\n'; },
          "L:/Options.txt, line 2: a line names an option, such as -Name, then its values", 20, 1},
         {"-Scene", "effects"}},
        {"Options.txt",
         {"a zeroed range", [](std::vector<u8>& b) { Zero(b, 10, 4); },
          "L:/Options.txt is damaged: line 1 holds byte 0x00, which is not text", 20, 1}},
    };
    for (const auto& [pszFile, damage, arguments] : cases)
        ExpectSaidOnce(pszFile, damage, "0 0 press a\n10 0 release a\n", arguments);
}
