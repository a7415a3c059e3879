/*
 * Plays a fixed script of stick input through the whole engine and compares where the bodies end
 * up with a recorded trace. Only the state after the last frame is compared, so a difference
 * anywhere along the way shows up only if it lasts to the end.
 */
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Scenes/SampleDisc.h"
#include "Support/TestBytes.h"
#include "Support/TestEngine.h"
#include "TraceFile.h"

#include <fstream>

namespace {

constexpr u32 kNbFrames = 1001;

/// The ball rolls into the crates, round the monument, back across the yard and to rest.
constexpr const char* kInput = "0 0 stick 0 1\n"
                               "45 0 stick 1 -0.6\n"
                               "60 0 stick 0 0\n"
                               "201 0 stick -1 0\n"
                               "321 0 stick 0 -1\n"
                               "481 0 stick 0.7 0.7\n"
                               "651 0 stick 0 0\n";

} // namespace

TEST(Trace, TheCourtyardPlaysOutAsBefore)
{
    const TempDir dir;
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before the engine is made.
    std::ofstream(dir.Path() / "input") << kInput;
    DWDisc disc = MakeSampleDisc();
    disc.AddFile("gamelogic.rso", ReadBytes(SAMPLE_LOGIC_MODULE));
    TestEngine engine(disc, {.inputFile = dir.Path() / "input", .engineArguments = {"tarrow"}});
    engine.RunFrames(kNbFrames);

    TraceFile trace("courtyard.txt");
    u32 uiNbBodies = 0;
    gpGameObjMgrPtr->ForEachLiveObj([&](const GOGameObj& obj) {
        if (const PSRigidBodyGO* pBody = obj.GetPhysic()) {
            // Handles go into the labels, so objects that get other handles fail the check too.
            const std::string slot = std::to_string(obj.GetHandle());
            trace.Add("body" + slot, pBody->mTransform.Trans());
            trace.Add("axis" + slot, pBody->mTransform.Right());
            ++uiNbBodies;
        }
    });
    EXPECT_GT(uiNbBodies, 10u);
    trace.Check();
}
