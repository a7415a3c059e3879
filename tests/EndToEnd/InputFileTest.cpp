/*
 * A run given an input file with an unknown command must end with status 2 and name file and line.
 */
#include "EndToEnd/Tarrow.h"

#include <fstream>
#include <gmock/gmock.h>

TEST(InputFile, AMalformedLineIsWrongUsage)
{
    const TempDir dir;
    std::ofstream(dir.Path() / "moves") << "0 0 press a\n1 0 dance\n";
    const RunResult result = Play(1, {"--input", dir.Path() / "moves"});
    EXPECT_EQ(result.iStatus, 2);
    EXPECT_THAT(result.err, testing::HasSubstr("moves: line 2"));
}
