#include "EndToEnd/SharedRun.h"

// One run of the effects scene, 20 s, for the flipbook on its easel and the birdhouse beside it.
class FlipbookAndBirdhouse : public SharedRun<600, kEffects> {};

// The reel packed in memory has 30 pages at 15 a second over a three-second arpeggio; the yard's
// reel on the disc is three seconds of pictures and sound. They take turns, memory first.
TEST_F(FlipbookAndBirdhouse, TheFlipbookTakesTurnsBetweenItsReelAndTheDiscs)
{
    EXPECT_NE(spRun->out.find("The flipbook finds the reel \"Data/YardScreen\" on the disc.\n"),
              std::string::npos)
        << spRun->out;
    EXPECT_EQ(spRun->out.find("The flipbook cannot play"), std::string::npos) << spRun->out;
    const std::vector<std::string> reels = Lines("The flipbook shows reel");
    // Each reel waits for the last to have played out, its sound too: 3 s each, from about 1 s in.
    ASSERT_GE(reels.size(), 5u) << spRun->out;
    EXPECT_LE(reels.size(), 7u) << spRun->out;
    for (size_t i = 0; i < reels.size(); ++i) {
        const std::string expected =
            "The flipbook shows reel " + std::to_string(i + 1) +
            (i % 2 == 0 ? ", from memory: 2.00 s of pages, 3.00 s of sound."
                        : ", from the disc: 3.00 s of pages, 3.00 s of sound.");
        EXPECT_EQ(reels[i], expected);
    }
}

// The hatch is the second of the house's two sound materials. It opens every other 3 s, and its
// material's flags say so: 1, the flag that lets sound through, while open.
TEST_F(FlipbookAndBirdhouse, TheBirdhouseHatchOpensAndShutsThroughItsMaterialFlags)
{
    EXPECT_NE(spRun->out.find("The birdhouse's hatch is sound material 1.\n"), std::string::npos)
        << spRun->out;
    const std::vector<std::string> moves = Lines("The birdhouse's hatch ");
    ASSERT_GE(moves.size(), 6u) << spRun->out;
    for (size_t i = 1; i < moves.size(); ++i) {
        const std::string expected =
            "The birdhouse's hatch " + std::string(i % 2 == 1 ? "opens" : "shuts") + " (move " +
            std::to_string(i) + "); its flags are " + (i % 2 == 1 ? "1." : "0.");
        EXPECT_EQ(moves[i], expected);
    }
}
