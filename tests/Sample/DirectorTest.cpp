/*
 * Runs the sample's logic module on a disc with two packages, under different command lines, and
 * reads from the engine's state which package the Director logic activated or whether the engine
 * is to quit.
 */
#include "Scenes/Director.h"
#include "API/APIPackage.h"
#include "DiscWriter/DWDataResources.h"
#include "Engine/GEEngineMgr.h"
#include "Support/TestBytes.h"
#include "Support/TestEngine.h"
#include "Support/TestLogic.h"

#include <gtest/gtest.h>

namespace {

/// Starts the sample's own module with that command line, and tells what comes of it.
std::string Direct(std::vector<std::string> arguments)
{
    DWDisc disc;
    disc.AddPackage({.uiID = 2, .name = "Yard"});
    disc.AddPackage({.uiID = 3, .name = "Hall"});
    disc.Main().Add(DWLogicCode("Director"));
    TestLogic logic(disc);
    logic.AddObject(disc.Main(), "Director", {DirectorLogic({{"Yard", 2}, {"Hall", 3}})});
    disc.AddFile("gamelogic.rso", ReadBytes(SAMPLE_LOGIC_MODULE));

    TestEngine engine(disc, {.engineArguments = arguments});
    engine.RunFrames(30);
    // The parts add up, so both packages active would give "YardHall" and no outcome at all an
    // empty string: each expectation rules out the other results too.
    return std::string(gpAPIPackage->IsActivated(2) ? "Yard" : "") +
           (gpAPIPackage->IsActivated(3) ? "Hall" : "") + (gpEngineMgrPtr->mbQuit ? "quit" : "");
}

TEST(Director, LoadsTheFirstSceneUnasked)
{
    EXPECT_EQ(Direct({"tarrow"}), "Yard");
}

TEST(Director, LoadsTheSceneThatIsAskedFor)
{
    EXPECT_EQ(Direct({"tarrow", "-Scene", "Hall"}), "Hall");
}

TEST(Director, QuitsIfThereIsNoSuchScene)
{
    EXPECT_EQ(Direct({"tarrow", "-Scene", "Attic"}), "quit");
}

} // namespace
