/*
 * Drives the package manager through a PackageRig on a disc made by the test, and checks the
 * messages that the rig's log receives. In the diamond of packages B is needed by both A and D, so
 * the references on B decide what may be freed or deactivated. Request returns at once and the
 * work is done in later frames, while Load and Unload run frames until everything has settled.
 * Taking the log also empties it, so a test that looks at one step alone takes the log before that
 * step.
 */
#include "PackageRig.h"

#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/Disc/DVDControl.h"

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

namespace {

/// A needs B and C, and D needs B. B is compressed.
DWDisc Diamond(size_t uiSizeOfA = 100)
{
    DWDisc disc;
    FillPackage(disc.AddPackage({kA, "A", {kB, kC}}), "A", uiSizeOfA);
    FillPackage(disc.AddPackage({.uiID = kB, .name = "B", .bCompress = true}), "B", 100'000);
    FillPackage(disc.AddPackage({kC, "Levels/C"}), "C");
    FillPackage(disc.AddPackage({kD, "D", {kB}}), "D");
    return disc;
}

bool IsActive(u32 uiID)
{
    // The package must be known to the manager, as the result of GetPackage is used without a test
    // for null.
    return gpPackageMgrPtr->GetPackage(uiID)->HasFlag(kPKFlag_Active);
}

void RunUntilLoading(PackageRig& rig, const PKPackage* pPackage)
{
    // With a disc this slow a load spans several frames, so RunUntil can stop while the package is
    // still the loading one. A failed assertion leaves only this helper, and the calling test goes
    // on.
    DVDSetLatency(OSMillisecondsToTicks(50));
    ASSERT_TRUE(rig.RunUntil([=] { return gpPackageMgrPtr->mpLoadingPackage == pPackage; }));
}

} // namespace

TEST(PackageMgr, TellsTheRequesterOfEachStepWithDependenciesFirst)
{
    PackageRig rig(Diamond());
    rig.Load(kA);
    EXPECT_THAT(rig.log.Take(), ElementsAre(Loaded(kB), Loaded(kC), Loaded(kA)));

    EXPECT_TRUE(gpPackageMgrPtr->ActivatePackage(kA));
    rig.RunFrames();
    EXPECT_THAT(rig.log.Take(), ElementsAre(Activated(kB), Activated(kC), Activated(kA)));

    rig.Unload(kA);
    // Unloading goes the other way round: A is gone before the packages that it depends on.
    EXPECT_THAT(rig.log.Take(), ElementsAre(Unloaded(kA), Unloaded(kB), Unloaded(kC)));
    EXPECT_TRUE(gpPackageMgrPtr->IsPackageKilled(kA));
    // An ID without a package on the disc gives null, and so does the limit itself.
    EXPECT_EQ(rig.Request(99), nullptr);
    EXPECT_EQ(rig.Request(kMaxPackages), nullptr);
}

TEST(PackageMgr, KeepsASharedDependencyLoadedAndActiveForItsLastUser)
{
    PackageRig rig(Diamond());
    rig.Load(kA, kPKLoadFlag_Activate);
    rig.Load(kD, kPKLoadFlag_Activate);
    EXPECT_TRUE(gpPackageMgrPtr->IsChildOf(kA, kC));
    EXPECT_FALSE(gpPackageMgrPtr->IsChildOf(kD, kC));

    EXPECT_TRUE(gpPackageMgrPtr->DeactivatePackage(kA, false));
    EXPECT_FALSE(gpPackageMgrPtr->DeactivatePackage(kA, false)) << "it has no reference left";
    rig.RunFrames();
    // Activating A and D also activated what they need. Without A, C has no active user, but D
    // still holds B.
    EXPECT_TRUE(IsActive(kB));
    EXPECT_FALSE(IsActive(kC));

    (void)rig.log.Take();
    rig.Unload(kA);
    // B is missing here because D keeps it loaded. It follows once D goes.
    EXPECT_THAT(rig.log.Take(), ElementsAre(Unloaded(kA), Unloaded(kC)));
    rig.Unload(kD);
    EXPECT_THAT(rig.log.Take(), ElementsAre(Unloaded(kD), Unloaded(kB)));
}

TEST(PackageMgr, ActivationWaitsForTheLoadToFinish)
{
    PackageRig rig(Diamond());
    // No frame runs between the request and the activation, so C cannot be loaded yet. The
    // activation is accepted all the same and follows the load.
    rig.Request(kC);
    EXPECT_TRUE(gpPackageMgrPtr->ActivatePackage(kC));
    rig.Settle();
    EXPECT_THAT(rig.log.Take(), ElementsAre(Loaded(kC), Activated(kC)));
}

TEST(PackageMgr, LeavesNothingBehindAfterAHundredCycles)
{
    PackageRig rig(Diamond());
    const auto cycle = [&] {
        rig.Load(kA, kPKLoadFlag_Activate);
        rig.Unload(kA);
        // Three packages, each loaded, activated and unloaded, make nine messages.
        ASSERT_EQ(rig.log.Take().size(), 9u);
    };
    cycle(); // Pools and the decompression buffers come with the first load, and stay.

    const HeapBaseline baseline;
    for (int i = 0; i < 100; ++i)
        cycle();
    EXPECT_TRUE(baseline.Holds());
    EXPECT_EQ(gpResourceMgrPtr->GetResourceCount(kResourceTypeAny), 0u);
    EXPECT_EQ(DVDGetCounters().uiOpenFiles, 0u);
}

TEST(PackageMgr, UnloadingInMidLoadDestroysThePackageAfterItsLoad)
{
    PackageRig rig(Diamond());
    RunUntilLoading(rig, rig.Request(kA));
    (void)rig.log.Take();

    gpPackageMgrPtr->UnloadPackage(kA);
    gpPackageMgrPtr->UnloadPackage(kA); // One too many.
    EXPECT_TRUE(gpPackageMgrPtr->IsPackageUnloading(kA));
    // The surplus call must not take the count below zero, or a later request would start from a
    // wrong count.
    EXPECT_EQ(gpPackageMgrPtr->GetPackage(kA)->miLoadRefCount, 0);
    rig.Settle();
    // The load in progress ends first, so a Loaded for A may come too. Neither that nor the order
    // matters here.
    EXPECT_THAT(rig.log.Take(), testing::IsSupersetOf({Unloaded(kA), Unloaded(kB), Unloaded(kC)}));
}

TEST(PackageMgr, ReloadingInMidLoadTakesTheDependenciesAgain)
{
    PackageRig rig(Diamond());
    PKPackage* pA = rig.Request(kA);
    RunUntilLoading(rig, pA);
    gpPackageMgrPtr->UnloadPackage(kA);
    rig.RunFrames();
    // A is still being loaded, so the request gets the same object back instead of a second one.
    EXPECT_EQ(rig.Request(kA), pA);
    rig.Settle();

    // The log was not taken before, so this is the whole story: no dependency was unloaded or
    // loaded twice.
    EXPECT_THAT(rig.log.Take(), ElementsAre(Loaded(kB), Loaded(kC), Loaded(kA)));
    for (const u32 uiID : {kA, kB, kC})
        EXPECT_FALSE(gpPackageMgrPtr->IsPackageKilled(uiID)) << uiID;
}

TEST(PackageMgr, AQueuedPackageThatIsUnloadedIsNeverRead)
{
    PackageRig rig(Diamond());
    // Starting the engine reads the disc too, so only the difference counts.
    const u32 uiReads = DVDGetCounters().uiReads;
    rig.Request(kA);
    rig.Unload(kA);
    // The requester hears of the unloading even though nothing was loaded. No Loaded may appear.
    EXPECT_THAT(rig.log.Take(), UnorderedElementsAre(Unloaded(kA), Unloaded(kB), Unloaded(kC)));
    EXPECT_EQ(DVDGetCounters().uiReads, uiReads);
}

TEST(PackageMgr, RevivesAKilledPackageAndReplacesAReloadedOne)
{
    PackageRig rig(Diamond());
    rig.Load(kD, kPKLoadFlag_Activate);
    (void)rig.log.Take();

    // Called directly, since rig.Unload would run frames until D is destroyed and nothing would be
    // left to revive.
    gpPackageMgrPtr->UnloadPackage(kD);
    rig.Load(kD);
    // D never left memory, so there is no new Loaded, and it is still active although this load
    // did not ask for that.
    EXPECT_THAT(rig.log.Take(), IsEmpty());
    EXPECT_TRUE(IsActive(kD) && IsActive(kB));

    gpPackageMgrPtr->ReloadPackage(kD, kGameObjHandleInvalid, 0, kLoadingPriority_High);
    rig.Settle();
    EXPECT_THAT(rig.log.Take(), testing::Contains(Unloaded(kD)));
    // The reload makes a new package, so the pointer has to be fetched again. The new one is not
    // active and has the new priority.
    const PKPackage* pNew = gpPackageMgrPtr->GetPackage(kD);
    ASSERT_NE(pNew, nullptr);
    EXPECT_TRUE(pNew->HasFlag(kPKFlag_Finished));
    EXPECT_FALSE(IsActive(kD));
    EXPECT_EQ(pNew->muiLoadingPriority, kLoadingPriority_High);
}

TEST(PackageMgr, QueuesAnyNumberOfPackages)
{
    constexpr u32 kCount = 70;
    DWDisc disc;
    std::vector<MessageLog::Entry> expected;
    for (u32 uiID = kA; uiID < kA + kCount; ++uiID) {
        disc.AddPackage({uiID, std::to_string(uiID)});
        expected.push_back(Loaded(uiID));
    }

    PackageRig rig(disc);
    for (u32 uiID = kA; uiID < kA + kCount; ++uiID)
        rig.Request(uiID);
    rig.Settle();
    // With equal priorities the packages finish in the order of their requests.
    EXPECT_EQ(rig.log.Take(), expected);
}

TEST(PackageMgr, FramesKeepComingWhileALargePackageLoads)
{
    PackageRig rig(Diamond(8'000'000));
    // B and C are loaded beforehand, so that the loop below times A alone.
    rig.Load(kB);
    rig.Load(kC);
    DVDSetLatency(OSMillisecondsToTicks(100));

    const PKPackage* pA = rig.Request(kA);
    u32 uiFrames = 0;
    // The limit turns a load that never ends into a failure instead of a hang.
    for (; !pA->HasFlag(kPKFlag_Finished) && uiFrames < 5000; ++uiFrames) {
        const OSTime iStart = OSGetTime();
        rig.RunFrames();
        // The limit of 40 ms lies below the latency of 100 ms, so a frame that waits for a read
        // breaks it.
        ASSERT_LT(OSGetTime() - iStart, OSMillisecondsToTicks(40)) << "frame " << uiFrames;
    }
    EXPECT_TRUE(pA->HasFlag(kPKFlag_Finished));
    EXPECT_GT(uiFrames, 10u);
}

TEST(PackageMgr, ShutsDownInMidLoad)
{
    PackageRig rig(Diamond());
    rig.Request(kA);
    // B is the first dependency of A, so A itself is still waiting. Nothing is checked afterwards:
    // the rig's destructor has to end the engine in this state.
    RunUntilLoading(rig, gpPackageMgrPtr->GetPackage(kB));
    rig.RunFrames();
}

TEST(PackageMgr, AResourceInTwoPackagesLastsAsLongAsEither)
{
    DWDisc disc;
    // Both packages hold the same name and, as PreloadedData repeats itself, the same bytes.
    disc.AddPackage({kA, "A"}).Add(PreloadedData("Shared", 100));
    disc.AddPackage({kB, "B"}).Add(PreloadedData("Shared", 100));
    PackageRig rig(disc);
    rig.Load(kA);
    rig.Load(kB);
    const ResourceHandle hShared =
        gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_BinaryData, DWNameCRC("Shared"));

    rig.Unload(kA);
    ASSERT_NE(RZFromHandle(hShared), nullptr);
    EXPECT_TRUE(RZFromHandle(hShared)->IsResLoaded(true));
    rig.Unload(kB);
    // The handle outlives the resource and then resolves to null.
    EXPECT_EQ(RZFromHandle(hShared), nullptr);
}
