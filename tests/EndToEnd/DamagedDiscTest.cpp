// Runs of the sample whose disc or storage is damaged: each ends as it should, and says why.

#include "EndToEnd/Tarrow.h"
#include "Support/PixelMatchers.h"
#include "Support/ReadPNG.h"
#include "Support/TestBytes.h"

#include <gmock/gmock.h>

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
};

/// Plays the sample with each damage done to its file: the run goes on to its end, and one line,
/// the only one, says what failed and why.
void ExpectEachSaidOnce(const char* pszFile, std::span<const FileDamage> damages,
                        const std::string& input = "", std::vector<std::string> arguments = {})
{
    for (const FileDamage& d : damages) {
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
        std::vector<std::string> played = arguments;
        played.insert(played.end(), {"--disc", disc.Path()});
        const RunResult run = PlayWithInput(d.iFrames, input, std::move(played));
        EXPECT_EQ(run.iStatus, 0) << d.pszCase << ": " << run.err;
        EXPECT_EQ(std::ranges::count(run.err, '\n'), 1) << d.pszCase << ": " << run.err;
        EXPECT_THAT(run.err, HasSubstr(d.pszSaid)) << d.pszCase;
    }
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
    };
    ExpectEachSaidOnce("Streams2.dat", damages, "0 0 press a\n10 0 release a\n");
}
