/*
 * Tests how objects begin, change and end: copying, killing, activation, timers, messages,
 * stopping by distance, and loading and unloading with a package. The tests describe objects on
 * the disc or on a level package, call Start, and bring the level in with LoadLevel where they
 * need it. Scripted logic reports its steps, updates and messages through the hooks of logic, and
 * TakeTrace or TraceFrame gives them back as text. Where a request is made matters: from an
 * object's own update or from the loading thread, some changes wait until later.
 */
#include "API/APIMessages.h"
#include "API/APIParamBlock.h"
#include "DiscWriter/DWBody.h"
#include "DiscWriter/DWDataResources.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "ObjRig.h"
#include "Support/HeapBaseline.h"

namespace {

using Life = ObjRig;
using testing::ElementsAre;
using testing::HasSubstr;

u32 CountInGroup(u32 uiGroupID)
{
    GetObjParams query{.uiFlags = kGetObjFlag_AllTypes | kGetObjFlag_GroupID,
                       .uiGroupID = uiGroupID};
    u32 uiCount = 0;
    // h carries only the request for the first or the next object, never an object's handle. The
    // position in the walk is kept on the other side of the call, so the same query has to be
    // passed throughout.
    for (GameObjHandle h = kGameObjHandleGetFirst;
         gpAPIGameObj->GetGameObj(h, &query) != kGameObjHandleInvalid; h = kGameObjHandleGetNext)
        ++uiCount;
    return uiCount;
}

TEST_F(Life, CopyingThreeObjectsMakesThreeAndChildrenComeOnRequest)
{
    Add({.name = "a", .local = At(4), .uiGroupID = 1, .logics = {{"Probe"}}});
    Add({.name = "b", .uiGroupID = 1}, DWLight());
    Add({.name = "c", .uiGroupID = 1}, DWCamera());
    Add({.name = "d", .local = At(1), .parent = "a", .uiGroupID = 2}, DWLight());
    Start();
    (void)logic.TakeTrace("a");

    GetObjParams query{.uiFlags = kGetObjFlag_AllTypes | kGetObjFlag_GroupID, .uiGroupID = 1};
    // The query matches a, b and c, so group 1 grows from 3 to 6. d is a's child but in group 2,
    // and without kCopyFlag_WithChildren it isn't copied.
    logic.Run([&] { API().Copy(kGameObjHandleGetAll, &query, nullptr, kCopyFlag_None); });
    EXPECT_EQ(CountInGroup(1), 6u);
    EXPECT_EQ(CountInGroup(2), 1u);
    // The trace was emptied after Start, so these are the steps of the copy alone, which reports
    // under its source's name.
    EXPECT_EQ(logic.TakeTrace("a"), "Construct Init PostInit Activate");

    const GameObjHandle hCopy = API().Copy(H("a"), nullptr, nullptr, kCopyFlag_WithChildren);
    // A copy has no name CRC of its own, only its source's, so a search by name goes on finding
    // the original.
    EXPECT_EQ(API().GetGameObjCRC(hCopy, nullptr), 0xFFFFFFFF);
    EXPECT_EQ(API().GetSourceCRC(hCopy, nullptr), DWNameCRC("a"));
    // The copied child hangs from the copied parent: 4 from a plus its own local 1 gives 5.
    EXPECT_THAT(PosOf(API().GetChild(hCopy, nullptr)), IsNear({5, 0, 0}));
    API().KillWithChildren(hCopy, nullptr);
    EXPECT_EQ(CountInGroup(2), 1u);

    // With these hooks in place Copy returns whatever the first one returns, here 5, and the
    // second one's true means that the kill is dealt with, so the group still counts 6.
    API().SetCustomCopyKill(
        [](GameObjHandle, GetObjParams*, const BaseArgs*, GOCopyFlags_e) { return 5u; },
        [](GameObjHandle, GetObjParams*) { return true; });
    EXPECT_EQ(API().Copy(H("a"), nullptr, nullptr, kCopyFlag_None), 5u);
    API().Kill(kGameObjHandleGetAll, &query);
    EXPECT_EQ(CountInGroup(1), 6u);
}

TEST_F(Life, CopyingEndsWithTheHandlesAndLeavesNoHalfHierarchy)
{
    Add({.name = "a", .uiGroupID = 1});
    for (const char* pszName : {"b", "c"})
        Add({.name = pszName, .parent = "a", .uiGroupID = 1});
    Start();
    while (API().Copy(H("a"), nullptr, nullptr, kCopyFlag_WithChildren) != kGameObjHandleInvalid) {
    }
    // 8190 is 2730 whole families of three, the loaded one and 2729 copies. A failed copy that
    // left a parent or one child behind would spoil the count.
    EXPECT_EQ(CountInGroup(1), 8190u);
}

// Copies made while the package loads, by another object's update, and by the object itself.
TEST_F(Life, AnObjectWithLogicAndAllItsCopiesKeepUpdating)
{
    const DWChunk body = DWBody{.prims = {{DWShape::Sphere(0.5f), 12.0f}}}.Chunk();
    logic.AddObject(level, DWGameObj{.name = "loader", .logics = {{"Probe"}}}.Resource());
    logic.AddObject(
        level,
        DWGameObj{.name = "a", .logics = {{"Probe"}, {"Stopwatch"}}, .chunks = {body}}.Resource());
    Start();
    GameObjHandle hAtLoad = kGameObjHandleInvalid, hByOther = kGameObjHandleInvalid;
    GameObjHandle hByItself = kGameObjHandleInvalid;
    logic.onStep = [&](const std::string& name, std::string_view step) {
        // Runs while the level is still loading, so a is copied before it has entered the world.
        if (name == "loader" && step == "Init")
            hAtLoad = API().Copy(logic.Find("a"), nullptr, nullptr, kCopyFlag_None);
    };
    LoadLevel();
    const GameObjHandle hSource = H("a");
    logic.onUpdate = [&](const std::string& name, float) {
        // hByOther doubles as the guard: once it is set, later updates make no more copies.
        if (name == "Tester" && hByOther == kGameObjHandleInvalid)
            hByOther = API().Copy(hSource, nullptr, nullptr, kCopyFlag_None);
    };
    engine->RunFrames();
    logic.onUpdate = nullptr;
    // Running as hSource makes kGameObjHandleCurrent stand for a, so the object copies itself.
    logic.RunAs(hSource, [&] {
        hByItself = API().Copy(kGameObjHandleCurrent, nullptr, nullptr, kCopyFlag_None);
    });

    // A stopwatch answers with the number of its updates.
    const auto Updates = [](GameObjHandle h) {
        return gpAPILogic->SendMessage(h, nullptr, 1, nullptr);
    };
    const std::array objects{hSource, hAtLoad, hByOther, hByItself};
    std::array<u32, objects.size()> before{};
    // The four began at different times, so each is measured against its own count: one that stood
    // at 3 has to reach 8 after five frames.
    std::ranges::transform(objects, before.begin(), Updates);
    engine->RunFrames(5);
    for (u32 i = 0; i < objects.size(); ++i) {
        EXPECT_NE(objects[i], kGameObjHandleInvalid) << "object " << i;
        EXPECT_EQ(Updates(objects[i]), before[i] + 5) << "object " << i;
    }
    EXPECT_EQ(API().FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC("a")), hSource);
}

TEST_F(Life, APackageTakesAllItsObjectsAndTheirCopiesWithIt)
{
    const DWParamBlock block{.uiCRC = 1};
    level.Add(DWBinaryData("data", DWBytes().Zeros(64)));
    // Together with the spline, graph, zone and camera below, this gives the package one of many
    // kinds of owned data: a variable, a parameter block, a resource reference, logic. Each is
    // something that unloading has to give back.
    logic.AddObject(
        level,
        DWGameObj{.name = "all",
                  .fDistanceToDeactivate = 50,
                  .logics = {{"Probe"}},
                  .chunks = {DWVariable{"v", kGLVariableType_UInt, DWBytes().U32(1)}.Chunk()},
                  .references = {{kCMResourceType_BinaryData, "data"}},
                  .paramBlocks = {block}}
            .Resource());
    level.Add(DWGameObj{.name = "s", .parent = "all"}.Resource(DWSpline{{{{}, block}, {}}}));
    level.Add(DWGameObj{.name = "g", .parent = "all"}.Resource(
        DWGraph{{{.name = "n", .links = {{0, block}}}}}));
    level.Add(DWGameObj{.name = "z", .parent = "s"}.Resource(DWZone{{{0, 0}, {1, 0}, {0, 1}}}));
    level.Add(DWGameObj{.name = "c", .parent = "s"}.Resource(DWCamera()));
    Start();

    // A copy that logic makes while its package loads is part of that package.
    GameObjHandle hCopy = 0;
    logic.onStep = [&](const std::string& name, std::string_view step) {
        // The copy's own Init comes through here under the same name. The exchange sets hCopy to
        // invalid before Copy is called, so that nested call finds it no longer 0 and doesn't copy
        // again.
        if (name == "all" && step == "Init" && !std::exchange(hCopy, kGameObjHandleInvalid))
            hCopy = API().Copy(kGameObjHandleCurrent, nullptr, nullptr, kCopyFlag_WithChildren);
    };
    const auto Visit = [&] {
        // Back to 0, or the second visit would make no copy.
        hCopy = 0;
        LoadLevel();
        EXPECT_TRUE(API().IsActiveAndRegistered(hCopy, nullptr));
        EXPECT_TRUE(API().IsUsedResourcesDiscardableDataLoaded(hCopy, nullptr));
        API().LoadUsedResourcesDiscardableData(hCopy, nullptr);
        // The discardable data and the timer are left in use on purpose, so that unloading the
        // package has to release them.
        API().TimerCreate(hCopy, nullptr, 0);
        // An ASSERT inside a lambda leaves only the lambda, not the test.
        ASSERT_TRUE(engine->UnloadPackage(kLevel));
        engine->RunFrames(90);
        EXPECT_FALSE(API().IsValidGameObjHandle(hCopy));
    };
    Visit();
    // Taken after a first visit, so that memory which is allocated once and then kept doesn't
    // count as a leak. The second visit has to end at the same level.
    const HeapBaseline baseline;
    Visit();
    EXPECT_TRUE(baseline.Holds());
    EXPECT_EQ(GOGameObj::sPool.GetNbUsed(), 1u);
}

TEST_F(Life, AnObjectEndsWithThePackageThatItWasMovedToEvenIfThatWasNeverActive)
{
    Add({.name = "a", .logics = {{"Probe"}}});
    Start();
    const GameObjHandle h = H("a");
    // Loaded without kPKLoadFlag_Activate, so the package is in memory but never becomes active.
    gpAPIPackage->Load(kLevel, kPKLoadFlag_None, kLoadingPriority_High);
    ASSERT_TRUE(engine->RunUntil([] { return gpAPIPackage->IsLoaded(kLevel); }));

    // a came with the main package. From here on it belongs to the level and has to go when that
    // is unloaded, with its full closing steps.
    API().SetPackage(h, nullptr, kLevel);
    ASSERT_TRUE(engine->UnloadPackage(kLevel));
    EXPECT_FALSE(API().IsValidGameObjHandle(h));
    EXPECT_THAT(logic.TakeTrace("a"), testing::EndsWith("Exit Deactivate Destroy"));
}

TEST_F(Life, ObjectsCarryVariablesBlocksAndResources)
{
    for (const char* pszName : {"x", "y"})
        disc.Main().Add(DWBinaryData(pszName, DWBytes().U32(0)));
    Add({.name = "a",
         .bActive = false,
         .chunks = {DWVariable{"speed", kGLVariableType_Float, DWBytes().U32(0x40200000),
                               0x80000003}
                        .Chunk()},
         .references = {{kCMResourceType_BinaryData, "x"}, {kCMResourceType_BinaryData, "y"}},
         .paramBlocks = {{.uiCRC = 11},
                         {.uiCRC = 22, .uiFlags = 0x80000005, .body = DWBytes().U32(9)}}});
    Start();
    const GameObjHandle h = H("a");
    const GameObjHandle hCopy = API().Copy(h, nullptr, nullptr, kCopyFlag_None);

    const float fNew = 4.0f;
    EXPECT_EQ(API().FindVariableByCRC(h, nullptr, DWNameCRC("speed")), 0u);
    // Written to the copy alone: h keeps 2.5 while hCopy reads 4. The next two calls are refused,
    // one for 2 bytes where the float has 4, the other for index 1 where there is a single
    // variable.
    EXPECT_TRUE(API().SetVariableValue(hCopy, nullptr, 0, &fNew, 4));
    EXPECT_FALSE(API().SetVariableValue(h, nullptr, 0, &fNew, 2));
    EXPECT_FALSE(API().SetVariableValue(h, nullptr, 1, &fNew, 4));
    EXPECT_EQ(*static_cast<float*>(API().GetVariableValue(h, nullptr, 0)), 2.5f);
    EXPECT_EQ(*static_cast<float*>(API().GetVariableValue(hCopy, nullptr, 0)), 4.0f);

    EXPECT_EQ(API().FindParamBlockIndexFromCRC(hCopy, nullptr, 22), 1u);
    EXPECT_EQ(ReadParams(*API().GetParamBlock(hCopy, nullptr, 1), 22).U32(), 9u);
    // The engine reads no bit of a variable's or a block's flags, and keeps every one.
    GOVariableInfo info{};
    ASSERT_TRUE(API().GetVariableInfo(hCopy, nullptr, 0, info));
    EXPECT_EQ(info.uiFlags, GOVariableFlags_e(0x80000003));
    EXPECT_EQ((*API().GetParamBlock(hCopy, nullptr, 1))->uiFlags, ParamBlockFlags_e(0x80000005));
    EXPECT_EQ(API().GetParamBlock(h, nullptr, 2), nullptr);

    ResourceHandle hResource = 0;
    u32 uiRemaining = 0;
    // There is room for one handle and there are two resources, so one is written and one is
    // reported as remaining.
    EXPECT_EQ(API().GetResources(h, nullptr, &hResource, 1, &uiRemaining), 1u);
    EXPECT_EQ(RZFromHandle(hResource)->GetCRC(), DWNameCRC("x"));
    EXPECT_EQ(uiRemaining, 1u);

    // The copy cannot give back what its source asked for.
    EXPECT_FALSE(API().IsUsedResourcesDiscardableDataLoaded(h, nullptr));
    API().LoadUsedResourcesDiscardableData(h, nullptr);
    API().UnloadUsedResourcesDiscardableData(hCopy, nullptr);
    // Loading takes some frames. Had the copy's call cancelled the request of h, this wait would
    // run out.
    EXPECT_TRUE(
        engine->RunUntil([&] { return API().IsUsedResourcesDiscardableDataLoaded(h, nullptr); }));
}

TEST_F(Life, TimersFollowTheTimeScaleAndStopWithTheirPackage)
{
    logic.AddObject(level, "a");
    Start();
    LoadLevel();
    const GameObjHandle h = H("a");

    float fNow = 0.0f;
    std::map<u32, std::vector<float>> fired;
    u32 uiUpdates = 0;
    logic.onUpdate = [&](const std::string& name, float) { uiUpdates += name == "a"; };
    logic.onMessage = [&](const std::string&, u32 uiMessage, void* pData) {
        // The message arrives during a frame, before RunFor has added that frame to fNow, so it is
        // added here.
        if (uiMessage == kMessage_Timer)
            fired[static_cast<GOTimer_MsgData*>(pData)->uiTag].push_back(fNow + FrameTime());
        return 0u;
    };
    const auto RunFor = [&](float fSeconds) {
        for (const float fEnd = fNow + fSeconds; fNow < fEnd; fNow += FrameTime())
            engine->RunFrames();
    };
    const auto About = [](float fTime) { return testing::FloatNear(fTime, 1.1f * FrameTime()); };

    API().SetTimeScale(h, nullptr, 0.5f);
    // A negative scale is ignored: the times below fit the 0.5 set before.
    API().SetTimeScale(h, nullptr, -1.0f);
    // The last argument chooses whether the timer follows the object's time scale. At 0.5 this one
    // needs 0.5 / 0.5 = 1 second, while the next fires after 0.5.
    const u32 hOnce = API().TimerSingleShot(h, nullptr, 1, 0.5f, true);
    API().TimerSingleShot(h, nullptr, 2, 0.5f, false);
    const u32 hRepeating = API().TimerCreate(h, nullptr, 3);
    API().TimerSetInterval(hRepeating, 0.3f);
    API().TimerStart(hRepeating);
    RunFor(2.1f);
    EXPECT_THAT(fired[1], ElementsAre(About(1.0f)));
    EXPECT_THAT(fired[2], ElementsAre(About(0.5f)));
    // 0.3 at half speed is 0.6 seconds. The fourth would come at 2.4, after the 2.1 that were run.
    EXPECT_THAT(fired[3], ElementsAre(About(0.6f), About(1.2f), About(1.8f)));
    EXPECT_EQ(API().TimerGetTime(hOnce), 0.0f);
    EXPECT_FALSE(gpGameObjMgrPtr->FindObj(h)->mComponentArray.HasComponent(kGOComponent_Lock));

    gpPackageMgrPtr->GetPackage(kLevel)->Pause(0x1);
    const float fElapsed = API().TimerGetTime(hRepeating);
    uiUpdates = 0;
    engine->RunFrames(5);
    EXPECT_EQ(API().TimerGetTime(hRepeating), fElapsed);
    EXPECT_EQ(uiUpdates, 0u);

    // The package is paused with bit 0x1. An object whose mask is 0x2 shares no bit with that, so
    // its timer and its updates run again while the pause lasts.
    API().SetPackagePausableMask(h, nullptr, 0x2);
    engine->RunFrames();
    EXPECT_GT(API().TimerGetTime(hRepeating), fElapsed);
    EXPECT_EQ(uiUpdates, 1u);
}

TEST_F(Life, AnObjectThatDeactivatesItselfInItsUpdateWaitsAndItsLastRequestCounts)
{
    Add({.name = "a", .logics = {{"Probe"}}});
    Start();
    std::vector<ActivateRequests_e> requests;
    logic.onUpdate = [&](const std::string& name, float) {
        for (const ActivateRequests_e uiRequest :
             name == "a" ? requests : std::vector<ActivateRequests_e>()) {
            API().Activate(kGameObjHandleCurrent, nullptr, uiRequest);
            // Still active after each request, because the change waits until the update is over.
            EXPECT_TRUE(API().IsActive(kGameObjHandleCurrent, nullptr));
        }
    };
    requests = {kActivateRequest_Deactivate, kActivateRequest_Activate};
    // The later Activate cancels the Deactivate before it, so no step runs at all.
    EXPECT_EQ(TraceFrame("a"), "");
    requests = {kActivateRequest_Activate, kActivateRequest_Deactivate};
    EXPECT_THAT(TraceFrame("a"), HasSubstr("Deactivate"));
    // 2 is the state after a requested deactivation; an object that was stopped by distance
    // reports 1, as a later test shows.
    EXPECT_EQ(API().GetActivationState(H("a"), nullptr), 2u);

    logic.Run([&] { API().Activate(H("a"), nullptr, kActivateRequest_Activate); });
    EXPECT_TRUE(API().IsActiveAndRegistered(H("a"), nullptr));
}

TEST_F(Life, AllLogicOfAnObjectFollowsWhenOneReversesAnActivation)
{
    Add({.name = "a", .bActive = false, .logics = {{"Probe"}, {"Probe"}}});
    Start();
    u32 uiUpdates = 0;
    logic.onUpdate = [&](const std::string& name, float) { uiUpdates += name == "a"; };
    // Makes a request and, if uiReversal is set, asks for the opposite during the first step that
    // follows. Returns the updates in the next frame: 2 if both pieces of logic run, 0 if neither
    // does, and 1 would mean that they disagree.
    const auto UpdatesAfter = [&](ActivateRequests_e uiRequest, ActivateRequests_e uiReversal) {
        logic.onStep = [&](auto&, std::string_view step) {
            // The ending matches both Activate and Deactivate. The exchange clears the reversal
            // before the call, so the steps that the call causes don't reverse again.
            if (uiReversal != kActivateRequest_None && step.ends_with("ctivate"))
                API().Activate(H("a"), nullptr, std::exchange(uiReversal, kActivateRequest_None));
        };
        API().Activate(H("a"), nullptr, uiRequest);
        logic.onStep = nullptr;
        uiUpdates = 0;
        engine->RunFrames();
        return uiUpdates;
    };

    // Each call starts from the state that the one before left: inactive, inactive, then active.
    // The order therefore matters.
    EXPECT_EQ(UpdatesAfter(kActivateRequest_Activate, kActivateRequest_Deactivate), 0u);
    EXPECT_EQ(UpdatesAfter(kActivateRequest_Activate, kActivateRequest_None), 2u);
    EXPECT_EQ(UpdatesAfter(kActivateRequest_Deactivate, kActivateRequest_Activate), 2u);
}

TEST_F(Life, TheLoadingThreadChangesAtOnceOnlyWhatIsNotInTheWorld)
{
    Add({.name = "live"});
    logic.AddObject(level, "new");
    Start();
    logic.onStep = [&](auto&, std::string_view step) {
        if (step != "Init")
            return;
        for (const char* pszName : {"live", "new"})
            API().Activate(H(pszName), nullptr, kActivateRequest_Deactivate);
        // live is already in the world, so its change waits for the frame that is run after
        // loading. new isn't there yet and changes at once.
        EXPECT_TRUE(API().IsActive(H("live"), nullptr));
        EXPECT_FALSE(API().IsActive(H("new"), nullptr));
    };
    LoadLevel();
    engine->RunFrames();
    EXPECT_FALSE(API().IsActive(H("live"), nullptr));
}

TEST_F(Life, AMessagePostedToAQueryGoesToThoseThatMatchedThen)
{
    for (const char* pszName : {"a", "b"})
        Add({.name = pszName, .uiGroupID = 1, .logics = {{"Probe"}}});
    Start();
    (void)logic.TakeTrace("b");

    GetObjParams query{.uiFlags = kGetObjFlag_AllTypes | kGetObjFlag_GroupID, .uiGroupID = 1};
    gpAPILogic->PostMessage(kGameObjHandleGetAll, &query, 1000, nullptr, 0,
                            kEngineState_AfterLogic);
    // Tester joins the group after the message was posted and so gets nothing, although it would
    // match when the message is delivered.
    API().SetGroupId(H("Tester"), nullptr, 1);
    EXPECT_EQ(TraceFrame("a"), "1000");
    EXPECT_EQ(logic.TakeTrace("b"), "1000");
    EXPECT_EQ(logic.TakeTrace("Tester"), "");
}

TEST_F(Life, ObjectsStopFarFromEveryReferenceAndComeBack)
{
    Add({.name = "a", .local = At(100), .fDistanceToDeactivate = 20, .logics = {{"Probe"}}});
    Add({.name = "other", .local = At(-100)});
    Start();
    // Without any reference object, distance stops nothing.
    EXPECT_TRUE(API().IsActive(H("a"), nullptr));

    API().AutoDeactivationAddReferenceObject(H("other"), nullptr);
    API().AutoDeactivationSetReferenceObject(H("Tester"), nullptr);
    EXPECT_EQ(TraceFrame("a"), "Deactivate");
    EXPECT_EQ(API().GetActivationState(H("a"), nullptr), 1u);

    // From 81 to 100 is 19, just inside the distance of 20.
    MoveTo(H("Tester"), {81, 0, 0});
    EXPECT_EQ(TraceFrame("a"), "Activate");
    API().AutoDeactivationRemoveReferenceObject(H("Tester"), nullptr);
    API().AutoDeactivationAddDeactivableObjects(H("a"), nullptr, {500, 500});
    EXPECT_EQ(TraceFrame("a"), "Deactivate");

    // No reference object moves here; the new pair of values alone brings a back.
    API().AutoDeactivationAddDeactivableObjects(H("a"), nullptr, {0, 0});
    engine->RunFrames();
    EXPECT_TRUE(API().IsActiveAndRegistered(H("a"), nullptr));
}

TEST_F(Life, AMalformedObjectFailsItsPackageAndLeavesNothing)
{
    const DWGameObj bad{.name = "bad"};
    // Changes only the type of a plain object's resource, which gives a type that doesn't exist,
    // or one whose own record is absent.
    const auto WithType = [&](u32 uiType) {
        DWResource object = bad.Resource();
        object.uiType = uiType;
        return object;
    };
    // Each case has one defect and the text its message has to contain. The variable holds one
    // byte for a float, the zone has two points, the spline one node, and the graph's link names
    // node 1 where only node 0 exists.
    const std::pair<DWResource, const char*> cases[] = {
        {WithType(999), "unknown type 999"},
        {WithType(kGameObjectType_Spline), "lacks the record"},
        {DWGameObj{.name = "bad", .local = At(NAN)}.Resource(), "game object's record"},
        {DWGameObj{.name = "bad",
                   .chunks = {DWVariable{"v", kGLVariableType_Float, DWBytes().U8(0)}.Chunk()}}
             .Resource(),
         "variable"},
        {bad.Resource(DWCamera{.fNear = 0}), "camera"},
        {bad.Resource(DWLight{.uiFlags = kLightFlag_None}), "light"},
        {bad.Resource(DWZone{{{0, 0}, {1, 1}}}), "zone"},
        {bad.Resource(DWSpline{{DWSpline::Node()}}), "spline"},
        {bad.Resource(DWGraph{{{.name = "n", .links = {{1}}}}}), "graph"},
    };
    u16 uiID = kLevel;
    for (const auto& [object, pszReason] : cases) {
        ++uiID;
        // good comes before the bad object, so a failed load has to take back an object that was
        // in order as well.
        disc.AddPackage({.uiID = uiID, .name = std::to_string(uiID)})
            .Add(DWGameObj{.name = "good"}.Resource())
            .Add(object);
    }
    Start();

    // Starts over so that the increments in this loop meet the same packages in the same order.
    uiID = kLevel;
    for (const auto& [object, pszReason] : cases) {
        testing::internal::CaptureStderr();
        gpAPIPackage->Load(++uiID, kPKLoadFlag_Activate, kLoadingPriority_High);
        // A fixed number of frames, as a package that fails never reaches the activated state one
        // could wait for.
        engine->RunFrames(20);
        EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr(pszReason));
        EXPECT_FALSE(gpAPIPackage->IsActivated(uiID));
        EXPECT_TRUE(engine->UnloadPackage(uiID));
        // All handles but one are free again after each case, so nothing piles up from one failure
        // to the next.
        EXPECT_EQ(gpGameObjMgrPtr->GetNbFreeHandles(), GOGameObjMgr::kMaxObjs - 1);
    }
}

} // namespace
