#pragma once

#include "API/APILogic.h"
#include "API/APIPackage.h"
#include "Engine/GEEngineMgr.h"
#include "Support/TestEngine.h"
#include "Support/TestLogic.h"

#include <gmock/gmock.h>

#include <optional>

/// A disc with the test module and one package to fill, and the engine once the test starts it.
class LogicRig : public testing::Test {
protected:
    static constexpr u32 kLevel = 2;

    /// The callbacks refer to the test's variables, and logic still runs while the engine ends.
    void TearDown() override
    {
        logic.onStep = nullptr;
        logic.onMessage = nullptr;
    }

    /// In seconds, without any time scale.
    static float FrameTime() { return gpEngineMgrPtr->mEngineTimer.mfUnscaledDelta; }

    void Start()
    {
        engine.emplace(disc);
        engine->RunFrames(4);
        (void)logic.TakeTrace("Tester");
    }

    /// As the tester, which so hears of it.
    void LoadLevel()
    {
        logic.Run([] { gpAPIPackage->Load(kLevel, kPKLoadFlag_Activate, kLoadingPriority_High); });
        ASSERT_TRUE(engine->RunUntil([] { return gpAPIPackage->IsActivated(kLevel); }));
    }

    /// What the object sees in the next frame.
    std::string TraceFrame(const std::string& name)
    {
        (void)logic.TakeTrace(name);
        engine->RunFrames();
        return logic.TakeTrace(name);
    }

    DWDisc disc;
    DWPackage& level = disc.AddPackage({.uiID = kLevel, .name = "Level"});
    TestLogic logic{disc};
    std::optional<TestEngine> engine;
};
