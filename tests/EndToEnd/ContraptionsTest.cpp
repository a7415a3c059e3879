#include "EndToEnd/Tarrow.h"

#include <gmock/gmock.h>

namespace {

constexpr const char* kOpened = "The door swings open.";

/// What the sample's logic says after two seconds of play with that input.
std::string ReportsAfterTwoSeconds(const std::string& input)
{
    const RunResult run = PlayWithInput(120, input);
    EXPECT_EQ(run.iStatus, 0) << run.err;
    return run.out;
}

} // namespace

TEST(Contraptions, TheDoorStaysShutUntilTheBallPushesItOpen)
{
    const std::string still = ReportsAfterTwoSeconds("");
    EXPECT_THAT(still, testing::Not(testing::HasSubstr(kOpened)));
    // Meanwhile the flag, raised furled, has shown more of its cloth's motion frame by frame.
    EXPECT_THAT(still, testing::HasSubstr("The flag has unfurled after 1.5 s.\n"));

    // The door stands edge on, to the right of the ball's start.
    EXPECT_THAT(ReportsAfterTwoSeconds("0 0 stick 1 0\n"), testing::HasSubstr(kOpened));

    // Steered away from it, the ball leaves it shut.
    EXPECT_THAT(ReportsAfterTwoSeconds("0 0 stick -1 0\n"),
                testing::Not(testing::HasSubstr(kOpened)));
}
