#include "EndToEnd/Tarrow.h"
#include "Support/ReadPNG.h"
#include "Support/Recording.h"
#include "Support/TestBytes.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

/// Where the sample's HUD lies on a 640 × 480 picture of a 4:3 screen, from its fractions.
struct Box {
    u32 x0, y0, x1, y1;
};
constexpr Box kCratesLine = {370, 18, 620, 47};
constexpr Box kClockLine = {370, 49, 620, 78};
constexpr Box kNotice = {192, 96, 448, 140};
constexpr Box kPauseView = {224, 144, 416, 336};

GXImage PictureAfter(int iFrames, const std::string& input = "",
                     std::vector<std::string> arguments = {})
{
    const TempDir dir;
    arguments.insert(arguments.end(), {"--screenshot", dir.Path() / "last.png"});
    const RunResult run = PlayWithInput(iFrames, input, std::move(arguments));
    EXPECT_EQ(run.iStatus, 0) << run.err;
    return ReadPNG(dir.Path() / "last.png");
}

/// The HUD's text is white, and the panels under it let through too little to look white.
bool IsWhite(GXColor c)
{
    return c.r > 230 && c.g > 230 && c.b > 230;
}

/// The pixels of a box that are text.
std::vector<bool> TextIn(const GXImage& picture, const Box& box)
{
    std::vector<bool> ink;
    for (u32 y = box.y0; y < box.y1; ++y)
        for (u32 x = box.x0; x < box.x1; ++x)
            ink.push_back(IsWhite(picture.At(x, y)));
    return ink;
}

size_t InkCount(const GXImage& picture, const Box& box)
{
    return std::ranges::count(TextIn(picture, box), true);
}

/// Whether two pictures show the same text in the box. The edges of glyphs let a little of what
/// lies behind the panel through, so one in twenty of the text's pixels may differ.
bool SameText(const GXImage& a, const GXImage& b, const Box& box)
{
    const std::vector<bool> inkA = TextIn(a, box), inkB = TextIn(b, box);
    size_t uiDiffering = 0;
    for (size_t i = 0; i < inkA.size(); ++i)
        uiDiffering += inkA[i] != inkB[i];
    return uiDiffering * 20 < static_cast<size_t>(std::ranges::count(inkA, true));
}

/// Whether the pixels inside the box, or else those outside it, are alike.
bool SamePixels(const GXImage& a, const GXImage& b, const Box& box, bool bInside = true)
{
    for (u32 y = 0; y < a.uiHeight; ++y) {
        for (u32 x = 0; x < a.uiWidth; ++x) {
            const bool bIn = x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
            if (bIn == bInside && a.At(x, y) != b.At(x, y))
                return false;
        }
    }
    return true;
}

/// The dark blue of the corner's panel over the sky.
bool IsPanel(GXColor c)
{
    return c.r < 120 && c.g < 130 && c.b < 150 && c.b > c.r;
}

bool IsSky(GXColor c)
{
    return c.b > 200 && c.b > c.r + 15;
}

constexpr const char* kRollIntoTheCrates = "0 0 stick 0 1\n";
constexpr const char* kPauseAt20 = "20 0 press plus\n22 0 release plus\n";

} // namespace

TEST(Hud, TheCornerKeepsItsShapeOnBothScreens)
{
    // A 16:9 picture is squeezed into the same pixels, so the panel is narrower there.
    const GXImage narrow = PictureAfter(30), wide = PictureAfter(30, "", {"--widescreen"});
    EXPECT_TRUE(IsPanel(narrow.At(360, 16)));
    EXPECT_TRUE(IsSky(wide.At(360, 16)));
    for (const GXImage* pPicture : {&narrow, &wide})
        EXPECT_TRUE(IsPanel(pPicture->At(450, 16)));
    EXPECT_GT(InkCount(narrow, kCratesLine), 100u);
    EXPECT_GT(InkCount(wide, kCratesLine), 100u);
}

TEST(Hud, TheCounterChangesAsCratesFallAndTheClockAsTimeGoesBy)
{
    const GXImage still = PictureAfter(150), rolled = PictureAfter(150, kRollIntoTheCrates);
    EXPECT_FALSE(SameText(still, rolled, kCratesLine));
    EXPECT_TRUE(SameText(still, rolled, kClockLine));
    EXPECT_FALSE(SameText(still, PictureAfter(30), kClockLine));
    // In French the counter says something else, and the clock the same.
    const GXImage french = PictureAfter(150, "", {"--language", "fr"});
    EXPECT_FALSE(SameText(still, french, kCratesLine));
    EXPECT_TRUE(SameText(still, french, kClockLine));
}

// C turns the courtyard to French: the counter, which holds a number, is written again in it.
TEST(Hud, TheCounterFollowsALanguageChange)
{
    const GXImage turned = PictureAfter(150, "30 0 press c\n32 0 release c\n");
    const GXImage french = PictureAfter(150, "", {"--language", "fr"});
    EXPECT_TRUE(SameText(turned, french, kCratesLine));
    EXPECT_FALSE(SameText(turned, PictureAfter(150), kCratesLine));
}

TEST(Hud, ASaveBringsANoticeThatFadesAway)
{
    const std::string save = "20 0 press 1\n22 0 release 1\n";
    const GXImage noticed = PictureAfter(40, save), plain = PictureAfter(40);
    EXPECT_FALSE(SamePixels(noticed, plain, kNotice));
    EXPECT_TRUE(SamePixels(noticed, plain, kNotice, false));
    // 2.5 s later the notice has gone.
    EXPECT_EQ(PictureAfter(140, save), PictureAfter(140));
}

TEST(Hud, ASaveThatFailsSaysSoOnScreenInWordsOfItsOwn)
{
    const std::string save = "20 0 press 1\n22 0 release 1\n";
    const TempDir storage;
    // A folder stands where the saved game's file would go, so the storage cannot write it.
    std::filesystem::create_directories(storage.Path() / "home/ball");
    const GXImage failed = PictureAfter(40, save, {"--storage", storage.Path()});
    const GXImage saved = PictureAfter(40, save), plain = PictureAfter(40);
    EXPECT_FALSE(SamePixels(failed, plain, kNotice));
    EXPECT_TRUE(SamePixels(failed, plain, kNotice, false));
    EXPECT_GT(InkCount(failed, kNotice), 100u);
    EXPECT_FALSE(SameText(failed, saved, kNotice));
}

TEST(Hud, PlusPausesTheGameUnderADimScreenWithTheBallTurning)
{
    const std::string input = std::string(kRollIntoTheCrates) + kPauseAt20;
    const GXImage early = PictureAfter(60, input), late = PictureAfter(90, input);
    const GXImage playing = PictureAfter(90, kRollIntoTheCrates);
    // The clock stops with the game; the ball in the middle turns.
    EXPECT_TRUE(SameText(early, late, kClockLine));
    EXPECT_FALSE(SameText(late, playing, kClockLine));
    EXPECT_FALSE(SamePixels(early, late, kPauseView));
    // The ball's stripes are white and teal.
    const GXColor middle = late.At(320, 240);
    EXPECT_TRUE(std::min({middle.r, middle.g, middle.b}) > 200 ||
                (middle.b > 100 && middle.b > 2 * middle.r));
    // Dimmed: the sky above the wall, between the corners, is darker than while playing.
    const GXColor sky = late.At(330, 30), lit = PictureAfter(20).At(330, 30);
    EXPECT_LT(sky.b, lit.b * 0.6f);
    // The title, under the ball.
    EXPECT_GT(InkCount(late, {220, 370, 420, 410}), 50u);
}

namespace {

/// Where the subtitles lie, from their window's fractions, and their warm white.
constexpr Box kSubtitle = {32, 384, 608, 456};

bool IsSubtitle(GXColor c)
{
    return c.r > 240 && c.g >= 220 && c.g <= 252 && c.b >= 165 && c.b <= 215;
}

size_t SubtitleInk(const GXImage& picture)
{
    size_t uiInk = 0;
    for (u32 y = kSubtitle.y0; y < kSubtitle.y1; ++y)
        for (u32 x = kSubtitle.x0; x < kSubtitle.x1; ++x)
            uiInk += IsSubtitle(picture.At(x, y));
    return uiInk;
}

/// The pixels that are subtitle in one picture and not in the other.
size_t SubtitleDifference(const GXImage& a, const GXImage& b)
{
    size_t uiDiffering = 0;
    for (u32 y = kSubtitle.y0; y < kSubtitle.y1; ++y)
        for (u32 x = kSubtitle.x0; x < kSubtitle.x1; ++x)
            uiDiffering += IsSubtitle(a.At(x, y)) != IsSubtitle(b.At(x, y));
    return uiDiffering;
}

/// The picture after so many frames, and how loud the mix was in its last tenth of a second.
struct Heard {
    GXImage picture;
    double dLoudness = 0.0;
};

Heard SeenAndHeard(int iFrames, const std::string& language)
{
    const TempDir dir;
    const RunResult run =
        Play(iFrames, {"--language", language, "--screenshot", dir.Path() / "last.png", "--sound",
                       dir.Path() / "mix.wav"});
    EXPECT_EQ(run.iStatus, 0) << run.err;
    constexpr size_t kWaveHeader = kRecordingHeaderSize, kTenth = 2 * 4800;
    const std::vector<u8> bytes = ReadBytes(dir.Path() / "mix.wav");
    std::vector<float> mix(bytes.size() > kWaveHeader ? (bytes.size() - kWaveHeader) / 4 : 0);
    std::memcpy(mix.data(), bytes.data() + kWaveHeader, mix.size() * sizeof(float));
    double dSum = 0.0;
    const size_t uiFrom = mix.size() > kTenth ? mix.size() - kTenth : 0;
    for (size_t i = uiFrom; i < mix.size(); ++i)
        dSum += double{mix[i]} * mix[i];
    return {ReadPNG(dir.Path() / "last.png"),
            mix.size() > uiFrom ? std::sqrt(dSum / static_cast<double>(mix.size() - uiFrom)) : 0.0};
}

} // namespace

TEST(Hud, TheVoiceLineIsSubtitledWhileItIsSpokenInTheConsolesLanguage)
{
    std::vector<GXImage> lines; // Of each language, its first line, then its second.
    for (const char* pszLanguage : {"en", "fr", "de"}) {
        // Early on the first line shows, under a loud voice; later the second; once the voice
        // has ended, none.
        const Heard first = SeenAndHeard(14, pszLanguage), second = SeenAndHeard(40, pszLanguage);
        EXPECT_GT(first.dLoudness, 0.05) << pszLanguage;
        EXPECT_GT(SubtitleInk(first.picture), 200u) << pszLanguage;
        EXPECT_GT(SubtitleInk(second.picture), 200u) << pszLanguage;
        EXPECT_GT(SubtitleDifference(first.picture, second.picture), 200u) << pszLanguage;
        EXPECT_LT(SubtitleInk(SeenAndHeard(150, pszLanguage).picture), 10u) << pszLanguage;
        lines.push_back(first.picture);
        lines.push_back(second.picture);
    }
    // Each language reads otherwise, both halves of the line; German, which hears the English
    // voice, reads German.
    for (size_t a = 0; a < lines.size(); a += 2)
        for (size_t b = a + 2; b < lines.size(); b += 2)
            for (size_t uiHalf = 0; uiHalf < 2; ++uiHalf)
                EXPECT_GT(SubtitleDifference(lines[a + uiHalf], lines[b + uiHalf]), 200u)
                    << "languages " << a / 2 << " and " << b / 2 << ", half " << uiHalf;
}
