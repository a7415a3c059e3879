/*
 * Checks how logic instances are built, activated, updated and removed inside a running engine.
 * Most tests add objects to the level, call Start() and then LoadLevel(), so the level's content
 * is complete before the engine loads it. Hooks on the rig's logic member write down steps,
 * messages and updates, and the tests compare these records with expected traces, counts or time
 * steps.
 */
#include "API/APIEngine.h"
#include "API/APIParamBlock.h"
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DWDataResources.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Memory/MMMemoryMgr.h"
#include "Platform/OS/OSInterrupt.h"
#include "Platform/OS/OSThread.h"
#include "Support/LogicModule/LogicListener.h"
#include "Support/LogicRig.h"

using LogicLife = LogicRig;
using LogicUpdate = LogicRig;

TEST_F(LogicLife, FollowsItsPackageAndLeavesNothingBehind)
{
    logic.AddObject(level, "a",
                    {{"Probe", DWParamBlock{.uiCRC = "Door"_crc, .body = DWBytes().U32(7)}}});
    logic.AddObject(level, "machine", {{"Machine"}});
    Start();

    std::string order;
    // The capacity survives clear(), so recording up to 500 characters does not reallocate the
    // string while heap use is being compared.
    order.reserve(500);
    logic.onConstruct = [&](auto&, const BaseArgs* pArgs) {
        order += "Construct" + std::to_string(ReadParams(pArgs, "Door"_crc).U32());
    };
    logic.onStep = [&](const std::string& name, std::string_view step) {
        if (name == "a")
            order.append(" ").append(step);
    };
    logic.onMessage = [&](auto&, u32 uiMessage, void* pData) {
        // pData is read without a null check, so this hook suits only messages that carry a
        // package ID.
        EXPECT_EQ(*static_cast<u32*>(pData), kLevel);
        order += " " + std::to_string(uiMessage);
        return 0;
    };
    const auto loadAndUnload = [&] {
        order.clear();
        LoadLevel();
        logic.Run([] { gpAPIPackage->Unload(kLevel); });
        // These frames give the requested unload time to finish before the three heap sizes are
        // read.
        engine->RunFrames(120);
        return std::array{gpMemoryMgr->GetUsedSize(kMemoryHeap_Main),
                          gpMemoryMgr->GetUsedSize(kMemoryHeap_Small),
                          gpMemoryMgr->GetUsedSize(kMemoryHeap_Custom)};
    };

    // The first round makes the classes' state tables, which stay.
    const auto baseline = loadAndUnload();
    // order is cleared at the start of each round, so the trace checked below covers this second
    // round alone. Construct7 in it shows the parameter block arriving: the 7 written under "Door"
    // is read back during construction.
    EXPECT_EQ(loadAndUnload(), baseline);
    EXPECT_EQ(order, "Construct7 Init PostInit 8 Activate 174 Enter Exit Deactivate Destroy 179");
    EXPECT_EQ(gpGameObjMgrPtr->FindObj(logic.Find("a")), nullptr);
}

TEST_F(LogicLife, DeactivationLeavesTheStatesUnlessAskedToKeepThem)
{
    logic.AddObject(level, "a");
    Start();
    LoadLevel();
    // Keeping the states drops both Exit and the later Enter. The two rounds reactivate with the
    // same arguments, so whether Enter runs depends on how the package was deactivated.
    for (const auto& [bKeep, pszTrace] : {std::pair{false, "Exit Deactivate Activate Enter"},
                                          std::pair{true, "Deactivate Activate"}}) {
        (void)logic.TakeTrace("a");
        gpAPIPackage->Activate(kLevel, false, bKeep);
        engine->RunFrames(2);
        gpAPIPackage->Activate(kLevel, true, false);
        engine->RunFrames(2);
        EXPECT_EQ(logic.TakeTrace("a"), pszTrace);
    }
}

TEST_F(LogicLife, AnUnknownClassLeavesItsObjectWithoutThatLogic)
{
    // Unheard gets a code resource but no class, and NoSuchResource not even a resource. Both are
    // passed over without failing the load, so the trace holds a single set of steps, those of
    // Probe.
    level.Add(DWLogicCode("Unheard"));
    logic.AddObject(level, "a", {{"Unheard"}, {"NoSuchResource"}, {"Probe"}});
    Start();
    LoadLevel();
    EXPECT_EQ(logic.TakeTrace("a"), "Construct Init PostInit Activate Enter");
}

TEST(LogicWithoutModule, LeavesItsObjectsInTheWorld)
{
    // Set up by hand instead of through the rig: Probe has its code resource on the disc but no
    // constructor. The object must still be found by the CRC of its name.
    DWDisc disc;
    disc.Main().Add(DWLogicCode("Probe"));
    disc.Main().Add(DWGameObj{.name = "a", .logics = {{"Probe"}}}.Resource());
    TestEngine engine(disc);
    engine.RunFrames(2);

    EXPECT_EQ(gpLogicMgrPtr->GetConstructor("Probe"), nullptr);
    EXPECT_NE(gpGameObjMgrPtr->FindGameObjFromCRC(kGameObjectType_Any, "a"_crc),
              kGameObjHandleInvalid);
}

TEST_F(LogicLife, JobGroupsThatCouldWaitForEverFailTheLoad)
{
    // Group 2 with the mask 1 << 2 would wait for itself, so the load has to be refused.
    logic.AddObject(level, "a", {{.sClass = "Probe", .uiJobGroup = 2, .uiJobGroupMask = 1 << 2}});
    Start();
    EXPECT_FALSE(engine->LoadPackage(kLevel));
}

TEST_F(LogicLife, WhatLogicMayDoDependsOnWhereItRuns)
{
    logic.AddObject(level, "a");
    Start();

    std::string seen;
    const auto note = [&](std::string_view step) {
        seen.append(step).append(GEEngineMgr::IsOnMainThreadAndNoWorker() ? " main" : "");
        seen.append(GEEngineMgr::IsObjCopyAllowed(nullptr) ? " copy; " : "; ");
    };
    logic.onConstruct = [&](auto&, auto) { note("Construct"); };
    logic.onStep = [&](auto&, std::string_view step) { note(step); };
    LoadLevel();
    // Construct may not copy objects, Init may, and PostInit is the first step to run on the main
    // thread with no worker. StartsWith ignores the later steps, which the hook records too.
    EXPECT_THAT(seen, testing::StartsWith("Construct; Init copy; PostInit main copy; "));
}

TEST_F(LogicUpdate, GoesByListsAndJobGroups)
{
    const auto addJob = [&](const char* pszName, u16 uiGroup, u16 uiMask) {
        logic.AddObject(level, pszName, {{"Probe", {}, kLogicUpdate_AsJob, uiGroup, uiMask}});
    };
    addJob("group5", 5, 1 << 1);
    logic.AddObject(level, "last", {{"Probe", {}, kLogicUpdate_Last}});
    addJob("group1", 1, 0);
    // The mask 0xFFFF covers groups 0 to 15. Group 255 lies outside it, so this job does not wait
    // for itself.
    addJob("afterAll", 255, 0xFFFF);
    addJob("direct", 255, 0);
    logic.AddObject(level, "late", {{"Probe", {}, kLogicUpdate_Late}});
    Start();
    LoadLevel();

    std::string order;
    logic.onUpdate = [&](const std::string& name, float) { order += name + " "; };
    engine->RunFrames();
    // The order of adding is overruled: group5 came first, but its mask 1 << 1 holds it back until
    // group1 is done. direct has nothing to wait for and runs even before Tester, and late
    // precedes last although it was added after it.
    EXPECT_EQ(order, "direct Tester group1 group5 afterAll late last ");
}

TEST_F(LogicUpdate, ReachesEveryInstanceOnceWhenListsAndSchedulerOverflow)
{
    constexpr u32 kEach = 4200;
    std::vector<std::string> names;
    for (const u32 uiFlags : {0u, u32{kLogicUpdate_AsJob}, u32{kLogicUpdate_Late}}) {
        // Makes 4200 plain instances, then 1400 as jobs and 1400 late ones, 7000 in all. names
        // keeps growing across the passes, so its size gives each object a unique name.
        for (u32 i = 0; i < (uiFlags == 0 ? kEach : kEach / 3); ++i) {
            names.push_back(std::to_string(names.size()));
            logic.AddObject(level, names.back(),
                            {{"Stopwatch", {}, LogicUpdateFlags_e(uiFlags), 3, 1}});
        }
    }
    Start();
    LoadLevel();
    engine->RunFrames(4);
    // ASSERT stops at the first wrong answer, where EXPECT could report thousands.
    for (const std::string& name : names)
        ASSERT_EQ(gpAPILogic->SendMessage(logic.Find(name), nullptr, 1, nullptr), 5u) << name;
}

TEST_F(LogicUpdate, StepsFollowTimeScalesPausesAndUpdateFrequency)
{
    // Equal minimum and maximum delays pin the interval to one second. The 3.5 seconds run below
    // then hold three updates, with half a second to spare on either side of a miscount.
    const UpdateFrequencyParamsSet everySecond{.fMinDelay = 1.0f, .fMaxDelay = 1.0f};
    logic.AddObject(level, "a");
    logic.AddObject(level, "rare",
                    {{.sClass = "Probe", .frequency = {{everySecond, everySecond}}}});
    Start();
    LoadLevel();

    std::map<std::string, std::vector<float>> steps;
    logic.onUpdate = [&](const std::string& name, float fDeltaT) {
        steps[name].push_back(fDeltaT);
    };
    engine->RunFrames(static_cast<u32>(3.5f / FrameTime()));
    EXPECT_THAT(steps["rare"], testing::SizeIs(3));
    EXPECT_THAT(steps["rare"], testing::Each(testing::FloatNear(1.0f, 0.15f)));

    gpAPIEngine->SetTimeScale(0.5f);
    // Zero is not taken as a scale: Tester still steps by 0.5 of a frame afterwards. The level's
    // own scale multiplies the engine's, 0.5 * 3.0 = 1.5, and Tester, outside the level, is not
    // affected by it.
    gpAPIEngine->SetTimeScale(0.0f);
    gpAPIPackage->SetTimeScale(kLevel, 3.0f);
    engine->RunFrames(3);
    EXPECT_NEAR(steps["Tester"].back(), 0.5f * FrameTime(), 1e-4f);
    EXPECT_NEAR(steps["a"].back(), 1.5f * FrameTime(), 1e-4f);

    steps.clear();
    gpAPIPackage->Pause(kLevel, 1);
    engine->RunFrames(3);
    // Clearing the pause with the invalid package ID reaches the level too. Tester runs through
    // all 3 + 2 frames, while "a" gets only the last 2.
    gpAPIPackage->Pause(kPackageID_Invalid, 0);
    engine->RunFrames(2);
    EXPECT_EQ(steps["Tester"].size(), 5u);
    EXPECT_EQ(steps["a"].size(), 2u);
}

TEST_F(LogicLife, TheModuleCallsTheEnginesOwnOSCalls)
{
    logic.AddObject(level, "a");
    Start();
    LoadLevel();
    void* pModuleThreadData = nullptr;
    const u32 uiAnswer = gpAPILogic->SendMessage(logic.Find("a"), nullptr, kProbe_CallOSFromModule,
                                                 &pModuleThreadData);
    EXPECT_EQ(uiAnswer, 1u);
    EXPECT_TRUE(gOSProcessor.bInterruptsEnabled);
    EXPECT_EQ(pModuleThreadData, OSGetThreadSpecific(1));
    // Needed beside the comparison above, since two null pointers would be equal as well.
    EXPECT_NE(pModuleThreadData, nullptr);
}
