#include "EndToEnd/Tarrow.h"
#include "Support/PixelMatchers.h"
#include "Support/ReadPNG.h"
#include "Support/Recording.h"
#include "Support/TestBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct Shot {
    GXImage picture;
    RunResult run;
    std::vector<u8> sound; ///< The WAV file of the mix.
};

Shot SceneAfter(const std::string& scene, int iFrames)
{
    const TempDir dir;
    RunResult run = PlayWithInput(iFrames, "0 0 stick 0 0\n",
                                  {"-Scene", scene, "--screenshot", dir.Path() / "last.png",
                                   "--sound", dir.Path() / "mix.wav"});
    return {ReadPNG(dir.Path() / "last.png"), std::move(run), ReadBytes(dir.Path() / "mix.wav")};
}

/// The white letters of the caption in the top left corner, from its panel's fractions of the
/// picture. The panel lets too little of the scene through to look white.
std::vector<bool> CaptionInk(const GXImage& picture)
{
    std::vector<bool> ink;
    for (u32 y = 14; y < 82; ++y)
        for (u32 x = 19; x < 307; ++x) {
            const GXColor c = picture.At(x, y);
            ink.push_back(c.r > 230 && c.g > 230 && c.b > 230);
        }
    return ink;
}

bool IsSky(GXColor c)
{
    return c.b > 200 && c.b > c.r + 40;
}

bool IsWood(GXColor c)
{
    return c.r > c.g + 10 && c.g > c.b + 10 && c.b < 120;
}

/// How many pixels of the box [x0, x1) by [y0, y1) differ between the two pictures.
u32 MovedIn(const GXImage& before, const GXImage& after, u32 x0, u32 x1, u32 y0, u32 y1)
{
    u32 uiMoved = 0;
    for (u32 y = y0; y < y1; ++y) {
        for (u32 x = x0; x < x1; ++x)
            uiMoved += !(before.At(x, y) == after.At(x, y));
    }
    return uiMoved;
}

} // namespace

TEST(Scenes, EachLoadsCleanlyNamesWhatItShowsAndPlaysAlikeEveryTime)
{
    std::vector<std::vector<bool>> captions;
    for (const char* pszScene : {"courtyard", "materials", "effects", "physics"}) {
        const Shot first = SceneAfter(pszScene, 40);
        EXPECT_EQ(first.run.iStatus, 0) << pszScene << ": " << first.run.err;
        EXPECT_EQ(first.run.err, "") << pszScene;
        ASSERT_EQ(first.picture.uiWidth, 640u) << pszScene;
        // A recording's header is 80 bytes; 40 frames of the mix are far more.
        EXPECT_GT(first.sound.size(), kRecordingHeaderSize + 100'000u) << pszScene;
        const Shot second = SceneAfter(pszScene, 40);
        EXPECT_TRUE(first.picture == second.picture) << pszScene;
        EXPECT_TRUE(first.sound == second.sound) << pszScene;

        captions.push_back(CaptionInk(first.picture));
        EXPECT_GT(std::ranges::count(captions.back(), true), 200) << pszScene;
    }
    // Each corner says something of its own.
    for (size_t i = 0; i < captions.size(); ++i)
        for (size_t j = i + 1; j < captions.size(); ++j)
            EXPECT_NE(captions[i], captions[j]) << i << " and " << j;
}

TEST(Scenes, AnUnknownSceneIsWrongUsageThatNamesTheScenes)
{
    // The disc declares its scenes, so a name that was plainly mistaken stops the start with the
    // names there are, before the logic runs.
    const struct {
        std::vector<std::string> arguments;
        const char* pszSaid;
    } cases[] = {
        {{"-Scene", "attic"},
         "tarrow: -Scene takes courtyard, materials, effects or physics, not \"attic\"\n"},
        {{"-scene", "Materials"},
         "tarrow: -Scene takes courtyard, materials, effects or physics, not \"Materials\"\n"},
        {{"-Scene"},
         "tarrow: -Scene takes courtyard, materials, effects or physics, and needs one\n"},
        {{"-Scene", "-Host"},
         "tarrow: -Scene takes courtyard, materials, effects or physics, and needs one\n"},
        // The logic reads the first, but a mistaken second is a mistake all the same.
        {{"-Scene", "physics", "-Scene", "attic"},
         "tarrow: -Scene takes courtyard, materials, effects or physics, not \"attic\"\n"},
        {{"-Scene", "physics", "-scene"},
         "tarrow: -Scene takes courtyard, materials, effects or physics, and needs one\n"},
    };
    for (const auto& [arguments, pszSaid] : cases) {
        const RunResult run = Play(40, arguments);
        EXPECT_EQ(run.iStatus, 2) << pszSaid;
        EXPECT_EQ(run.err, pszSaid);
        EXPECT_EQ(run.out, "") << pszSaid;
    }
}

TEST(Scenes, NamingTheCourtyardGivesTheDefaultTitleMovieAndAll)
{
    const auto Run = [](std::vector<std::string> arguments) {
        const TempDir dir;
        arguments.insert(arguments.end(), {"--screenshot", dir.Path() / "last.png", "--sound",
                                           dir.Path() / "mix.wav"});
        RunResult run = PlayUntouched(90, std::move(arguments));
        return Shot{ReadPNG(dir.Path() / "last.png"), std::move(run),
                    ReadBytes(dir.Path() / "mix.wav")};
    };
    const Shot plain = Run({}), named = Run({"-Scene", "courtyard"});
    EXPECT_EQ(named.run.iStatus, 0) << named.run.err;
    EXPECT_EQ(named.run.out, plain.run.out);
    EXPECT_TRUE(named.picture == plain.picture);
    EXPECT_TRUE(named.sound == plain.sound);
    // The title's chord, near 0.5 at its loudest, sounds over the yard's own fountain, near 0.15.
    std::vector<float> mix((named.sound.size() - kRecordingHeaderSize) / sizeof(float));
    std::memcpy(mix.data(), named.sound.data() + kRecordingHeaderSize, mix.size() * sizeof(float));
    ASSERT_GT(mix.size(), 2u * 48000 * 3);
    float fPeak = 0.0f;
    for (size_t i = 2 * 48000 * 2; i < 2 * 48000 * 3; ++i)
        fPeak = std::max(fPeak, std::abs(mix[i]));
    EXPECT_GT(fPeak, 0.3f);
}

TEST(Scenes, OnlyTheCourtyardsObjectsTellWhatTheyDoWithoutTrace)
{
    for (const char* pszScene : {"materials", "effects", "physics"}) {
        const std::vector<std::string> arguments = {"--headless", "--virtual-clock", "--frames",
                                                    "150",        "-Scene",          pszScene};
        const RunResult quiet = Tarrow(arguments).Wait();
        EXPECT_EQ(quiet.iStatus, 0) << pszScene << ": " << quiet.err;
        EXPECT_EQ(quiet.out, "") << pszScene;
        std::vector<std::string> traced = arguments;
        traced.push_back("-Trace");
        EXPECT_NE(Tarrow(traced).Wait().out, "") << pszScene;
    }
    const RunResult yard = Tarrow({"--headless", "--virtual-clock", "--frames", "60"}).Wait();
    EXPECT_NE(yard.out.find("The almanac opens on "), std::string::npos) << yard.out;
}

TEST(Scenes, TheOrgansPipesSoundInEveryBarAndTheOrrerysKeyTicksFourTimesASecond)
{
    const auto Record = [](const char* pszScene, int iFrames) {
        const TempDir dir;
        const RunResult run = PlayWithInput(
            iFrames, "0 0 stick 0 0\n", {"-Scene", pszScene, "--sound", dir.Path() / "mix.wav"});
        EXPECT_EQ(run.iStatus, 0) << run.err;
        return ReadRecording(dir.Path() / "mix.wav");
    };
    constexpr size_t kRate = 48000;
    // The loudest sample of the left channel from one second to another.
    const auto Peak = [](const std::vector<float>& mix, double dFrom, double dTo) {
        float fPeak = 0.0f;
        for (auto i = static_cast<size_t>(dFrom * kRate);
             i < static_cast<size_t>(dTo * kRate) && 2 * i < mix.size(); ++i)
            fPeak = std::max(fPeak, std::abs(mix[2 * i]));
        return fPeak;
    };

    // Nothing else in the physics scene sounds. Each bar lasts 1.5 s and has two notes or more.
    const std::vector<float> organ = Record("physics", 300);
    for (double dBar = 1.5; dBar + 1.5 <= 9.5; dBar += 1.5)
        EXPECT_GT(Peak(organ, dBar, dBar + 1.5), 0.05f) << dBar;

    // Nor in the materials scene. A tick is 25 ms long: count the windows of 25 ms that are loud
    // after one that was not, over five seconds.
    const std::vector<float> key = Record("materials", 240);
    u32 uiTicks = 0;
    bool bWasLoud = true;
    for (double dAt = 2.0; dAt < 7.0; dAt += 0.025) {
        const bool bLoud = Peak(key, dAt, dAt + 0.025) > 0.02f;
        uiTicks += bLoud && !bWasLoud;
        bWasLoud = bLoud;
    }
    // A tick every 7 to 9 frames of 1/30 s.
    EXPECT_GE(uiTicks, 16u);
    EXPECT_LE(uiTicks, 22u);
}

TEST(Scenes, TheMaterialsRowShowsItsLayersAndTheGlowingBallOutshinesTheLitOnes)
{
    const GXImage picture = SceneAfter("materials", 40).picture;
    // Ten balls on plinths, about 51 pixels apart. The seventh glows: it keeps its full orange
    // whatever the light.
    const GXColor glow = picture.At(397, 236);
    EXPECT_EQ(glow.r, 255);
    EXPECT_GT(glow.g, 180);
    EXPECT_LT(glow.b, 120);
    // The first adds the leaves' green to the bricks' red: yellow.
    const GXColor added = picture.At(90, 236);
    EXPECT_GT(added.r, 150);
    EXPECT_GT(added.g, 150);
    EXPECT_LT(added.b, 130);
    // The fourth, a lattice under the alpha test, shows the floor through its gaps.
    const auto IsBar = [](GXColor c) { return c.r > 150 && c.b < 100; };
    const auto IsFloor = [](GXColor c) { return c.b > 100 && c.r < c.b + 60; };
    EXPECT_GT(CountIn(picture, 224, 264, 214, 254, IsBar), 300u);
    EXPECT_GT(CountIn(picture, 224, 264, 214, 254, IsFloor), 300u);
    // The last takes its light from the grid baked about it: the sky's blue from above, a warm
    // glow from below.
    const GXColor top = picture.At(550, 220), bottom = picture.At(550, 250);
    EXPECT_GT(top.b, top.r + 20);
    EXPECT_GT(bottom.r, bottom.b + 40);
    EXPECT_TRUE(IsSky(picture.At(320, 20)));
}

TEST(Scenes, EachMaterialIsNamedInTheConsolesLanguageBeforeItsPlinth)
{
    const auto SceneIn = [](const char* pszLanguage) {
        const TempDir dir;
        const RunResult run = PlayWithInput(40, "",
                                            {"-Scene", "materials", "--language", pszLanguage,
                                             "--screenshot", dir.Path() / "last.png"});
        EXPECT_EQ(run.iStatus, 0) << run.err;
        return ReadPNG(dir.Path() / "last.png");
    };
    const GXImage english = SceneIn("en"), french = SceneIn("fr");
    // The labels' letters are dark brown on the pale plinths, one label under each ball.
    const auto IsLetter = [](GXColor c) { return c.r < 120 && c.g < 100 && c.b < 80; };
    for (u32 uiBall = 0; uiBall < 10; ++uiBall) {
        const u32 x0 = 66 + 51 * uiBall;
        EXPECT_GT(CountIn(english, x0, x0 + 48, 258, 282, IsLetter), 15u) << uiBall;
        EXPECT_GT(CountIn(french, x0, x0 + 48, 258, 282, IsLetter), 15u) << uiBall;
    }
    EXPECT_GT(MovedIn(english, french, 60, 580, 258, 282), 300u);
}

TEST(Scenes, OnlyTheBallWithAnAnimatedMaterialAndTheCrystalBallChange)
{
    const GXImage before = SceneAfter("materials", 40).picture;
    const GXImage after = SceneAfter("materials", 50).picture;
    // The crystal ball before the row bends the flagstones behind it by more and less: what is
    // seen through it moves, and the floor beside it stays still.
    EXPECT_GT(MovedIn(before, after, 290, 350, 310, 365), 1500u);
    EXPECT_EQ(MovedIn(before, after, 150, 210, 310, 365), 0u);
    EXPECT_EQ(MovedIn(before, after, 430, 490, 310, 365), 0u);
    // Each ball's column, from the left; the last but one scrolls its stripes.
    for (u32 uiBall = 0; uiBall < 10; ++uiBall) {
        const u32 uiMoved = MovedIn(before, after, 66 + 51 * uiBall, 114 + 51 * uiBall, 200, 280);
        if (uiBall == 8)
            EXPECT_GT(uiMoved, 500u);
        else
            EXPECT_EQ(uiMoved, 0u) << uiBall;
    }
}

TEST(Scenes, TheFountainSpraysAndTheBallCircles)
{
    const GXImage before = SceneAfter("effects", 40).picture;
    const GXImage after = SceneAfter("effects", 50).picture;
    // The droplets' own pale blue, bluer than the flagstones behind them; the bloom that this
    // camera draws does not blow them out to white.
    const auto IsSpray = [](GXColor c) { return c.b > 170 && c.b > c.r + 40 && c.g > c.r + 10; };
    // The spray, right of the middle over the pool.
    EXPECT_GT(CountIn(after, 400, 520, 200, 280, IsSpray), 1000u);
    EXPECT_GT(MovedIn(before, after, 400, 520, 200, 280), 1000u);
    EXPECT_FALSE(before == after);
}

TEST(Scenes, TheDroppedCratesFallOutOfTheSkyOntoTheFloor)
{
    // The top crate of the column hangs against the sky at first, and has left it later.
    const GXImage start = SceneAfter("physics", 10).picture;
    const GXImage later = SceneAfter("physics", 200).picture;
    EXPECT_GT(CountIn(start, 400, 432, 40, 76, IsWood), 500u);
    EXPECT_EQ(CountIn(later, 400, 432, 40, 76, IsWood), 0u);
    EXPECT_GT(CountIn(later, 400, 432, 40, 76, IsSky), 1000u);
    // They are on the ground now, at the foot of the column.
    EXPECT_GT(CountIn(later, 330, 440, 280, 420, IsWood), 3000u);
}

TEST(Scenes, TheChainFallsFromWhereItWasHeldAndSwingsAcrossUnderItsArm)
{
    // Held out to the right of its gallows at first, it is over on the far side of the post soon
    // after, as only a chain on its joints swings.
    const auto IsBead = [](GXColor c) { return c.r < 80 && c.g > 90 && c.b > c.r + 50; };
    const GXImage start = SceneAfter("physics", 10).picture;
    const GXImage swung = SceneAfter("physics", 40).picture;
    EXPECT_GT(CountIn(start, 170, 230, 270, 320, IsBead), 80u);
    EXPECT_EQ(CountIn(start, 40, 100, 260, 325, IsBead), 0u);
    EXPECT_GT(CountIn(swung, 40, 100, 260, 325, IsBead), 80u);
    EXPECT_EQ(CountIn(swung, 170, 230, 270, 320, IsBead), 0u);
}

TEST(Scenes, TheLanternsFlameFlickersOnTheCornerOfThePoolNearest)
{
    // The marble there is lit by the flame alone of the things that change; the script on the
    // disc that sets its brightness is run each frame.
    const GXImage before = SceneAfter("effects", 40).picture;
    const GXImage after = SceneAfter("effects", 50).picture;
    EXPECT_GT(MovedIn(before, after, 305, 320, 355, 370), 60u);
}

TEST(Scenes, TheTurnstileTurnsOnItsAxleAndStaysUp)
{
    const GXImage before = SceneAfter("physics", 40).picture;
    const GXImage after = SceneAfter("physics", 50).picture;
    const GXImage later = SceneAfter("physics", 200).picture;
    for (const GXImage* pPicture : {&before, &after, &later})
        EXPECT_GT(CountIn(*pPicture, 455, 560, 295, 360, IsWood), 700u);
    EXPECT_GT(MovedIn(before, after, 455, 560, 295, 360), 1000u);
}

TEST(Scenes, TheFarFloorFadesIntoTheSkyWhileTheNearFloorKeepsItsColour)
{
    // Just below the horizon the flagstones have taken the sky's pale blue; near, they are warm.
    const GXImage picture = SceneAfter("materials", 40).picture;
    for (const u32 x : {20u, 320u, 620u}) {
        const GXColor far = picture.At(x, 193), near = picture.At(x, 440);
        EXPECT_GT(far.b, far.r + 8) << x;
        EXPECT_GT(near.r, near.b + 20) << x;
    }
    EXPECT_TRUE(IsSky(picture.At(320, 100)));
}
