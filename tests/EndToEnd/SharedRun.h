#pragma once

#include "EndToEnd/Tarrow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/// A suite whose tests all read one headless run of a scene, played before the first of them:
///
///     class Rounds : public SharedRun<330, kEffects> {};
template <int iFrames, const char* pszScene>
class SharedRun : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        spRun = new RunResult(Play(iFrames, {"-Scene", pszScene}));
        ASSERT_EQ(spRun->iStatus, 0) << spRun->err;
    }
    static void TearDownTestSuite()
    {
        delete spRun;
        spRun = nullptr;
    }

    /// The lines of its output that begin so.
    static std::vector<std::string> Lines(const std::string& start)
    {
        return LinesStarting(spRun->out, start);
    }

    static inline RunResult* spRun = nullptr;
};

inline constexpr char kEffects[] = "effects";
inline constexpr char kPhysics[] = "physics";
