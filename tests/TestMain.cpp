#include "Support/OwnProcess.h"

#include <gtest/gtest.h>

namespace {

/// When several tests are selected, runs each in a process of its own in place of the usual run.
class OneProcessEach : public testing::EmptyTestEventListener {
    void OnTestProgramStart(const testing::UnitTest& all) override
    {
        if (all.test_to_run_count() <= 1)
            return;

        int iFailed = 0;
        for (int i = 0; i < all.total_test_suite_count(); ++i) {
            const testing::TestSuite& suite = *all.GetTestSuite(i);
            for (int j = 0; j < suite.total_test_count(); ++j)
                iFailed += !Run(*suite.GetTestInfo(j));
        }
        std::printf("%d passed, %d failed\n", all.test_to_run_count() - iFailed, iFailed);
        std::exit(iFailed == 0 ? EXIT_SUCCESS : EXIT_FAILURE);
    }

    static bool Run(const testing::TestInfo& test)
    {
        const std::string name = std::string(test.test_suite_name()) + "." + test.name();
        if (!test.should_run() || RunInOwnProcess({"--gtest_brief=1", "--gtest_filter=" + name}))
            return true;
        std::printf("FAILED: %s\n", name.c_str());
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    // A forked child would be without the console's other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new OneProcessEach);
    return RUN_ALL_TESTS();
}
