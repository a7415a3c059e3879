/*
 * Runs an engine on discs put together in memory and checks when the second-stage data of
 * resources is read, refreshed and dropped. Requests go to the resource manager, mostly through
 * Acquire and Release, and take effect while frames run. Their outcome is then judged by a log
 * that probes write, by a blob's text or by the messages sent to a logic. The disc is filled
 * before the engine is made from it, since the resources are looked up in the running engine.
 */
#include "DiscWriter/DWPictureResources.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "Platform/Disc/DVDControl.h"
#include "ResourceFixtures.h"
#include "Support/MessageLog.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

/// Held by the main package, with the data of one of its blobs. Writes down what is done to it.
class Probe final : public RZResourceDiscardable {
public:
    // Copies the first entry of the blob's reference list and adds the copy to the probe's own
    // list, so that the manager has data to read for the probe while the hooks below merely log.
    // The blob must already be loaded. Get accounts for the count of one that the tests expect to
    // find again when no request is pending.
    Probe(std::string& log, const std::string& blobName)
        : RZResourceDiscardable(kCMResourceType_BinaryData, kRZNoCRC, true), mLog(log),
          mName(blobName), mRef(*FindResource<RZBinaryData>(blobName)->mpRefList)
    {
        Get();
        AddRef(&mRef);
    }

    bool Load(LDChunk&, BUStream&) override { return true; }
    void Unload() override {}
    bool LoadDiscardableData(LDChunk&, BUStream&, u64) override { return Note("+"); }
    bool UnloadDiscardableData() override { return Note("-"); }
    void RefreshData(STIOStream&, u64, u32) override { Note("*"); }

private:
    // Appends the sign and the name, as in "+a" for a load of a, and reports success so that the
    // manager carries on as after a real load or unload.
    bool Note(const char* pszWhat)
    {
        mLog += pszWhat + mName;
        return true;
    }

    std::string& mLog;
    std::string mName;
    // A copy belonging to the probe, since its address goes into the probe's list; the blob's own
    // entry stays where it is.
    RZRef mRef;
};

class SecondStageOrder : public testing::Test {
protected:
    static DWDisc MakeDisc()
    {
        DWDisc disc;
        // This order is the file order that the first test expects, whatever the order of the
        // requests.
        disc.Main().Add(Blob("a")).Add(Blob("b")).Add(Blob("c")).Add(Blob("d"));
        return disc;
    }

    /// What happens until all is quiet.
    std::string Settle()
    {
        // Enough frames for the queue to drain. The exchange empties the log, so the next check
        // sees new entries alone.
        engine.RunFrames(kSettleFrames);
        return std::exchange(log, {});
    }

    // The order of these members matters: the probes look up their blobs in the engine and keep a
    // reference to the log, so both must be built before them and destroyed after them.
    TestEngine engine{MakeDisc()};
    std::string log;
    Probe a{log, "a"}, b{log, "b"}, c{log, "c"}, d{log, "d"};
};

TEST_F(SecondStageOrder, UrgentDataComesFirstAndTheRestInFileOrder)
{
    Acquire(&c);
    Acquire(&a);
    Acquire(&d, kResDiscardablePriority_High);
    Acquire(&b);
    // d is asked for third but has the higher priority. The others share the default one and come
    // as a, b, c, not as c, a, b.
    EXPECT_EQ(Settle(), "+d+a+b+c");
}

TEST_F(SecondStageOrder, OppositeRequestsCancelAndLeaveNoUsageBehind)
{
    // No frame runs between the two requests, so the load is still queued and the release takes it
    // back: nothing is read, and the count returns to the probe's own reference.
    Acquire(&a);
    Release(&a);
    EXPECT_EQ(Settle(), "");
    EXPECT_EQ(a.miRefCount, 1);
    EXPECT_FALSE(a.IsPending());

    Acquire(&a);
    EXPECT_EQ(Settle(), "+a");
    // The release shows at once in IsResLoaded, although the data is still in memory. Acquiring
    // again before a frame runs cancels the unload, so the log gets neither "-a" nor a second
    // "+a".
    Release(&a);
    EXPECT_FALSE(a.IsResLoaded(false));
    Acquire(&a);
    EXPECT_EQ(Settle(), "");
    EXPECT_TRUE(a.IsResLoaded(false));
}

TEST_F(SecondStageOrder, ARefreshJoinsALoadAndGivesWayToAnUnload)
{
    Acquire(&a);
    gpResourceMgrPtr->AddResToRefresh(&a, kResDiscardablePriority_Low);
    // b has no data in memory and no load on its way, so its refresh comes to nothing. That of a
    // follows the load it was queued with.
    gpResourceMgrPtr->AddResToRefresh(&b, kResDiscardablePriority_Low);
    EXPECT_EQ(Settle(), "+a*a");

    Release(&a);
    // Even the urgent priority does not save the refresh: the data is going away, so "-a" stands
    // alone in the log.
    gpResourceMgrPtr->AddResToRefresh(&a, kResDiscardablePriority_Urgent);
    EXPECT_EQ(Settle(), "-a");
    // One reference for each of the two probes: the dropped refreshes have given theirs back.
    EXPECT_EQ(a.miRefCount + b.miRefCount, 2);
}

TEST_F(SecondStageOrder, DataOutlivesItsLastUseByTheDeleteDelay)
{
    a.miDeleteDelay = 3;
    Acquire(&a);
    // The returned "+a" is thrown away here, so that the log is empty when the delay starts to
    // count.
    Settle();
    Release(&a);
    engine.RunFrames(3);
    EXPECT_EQ(log, "");
    // The data must survive the first three frames and be gone after six. The exact frame in
    // between is left open.
    engine.RunFrames(3);
    EXPECT_EQ(log, "-a");
}

TEST_F(SecondStageOrder, ALoadingManagerGetsItsTurnAtItsPriority)
{
    struct Client : RZLoadingManager {
        u32 ProcessPriority(RZResDiscardablePriority_e ePriority, bool bCriticalOnly) override
        {
            // Does its one piece of work in the ordinary pass at medium priority. The exchange
            // clears pLog, so later calls return 0 and a single "!" is logged.
            if (ePriority != kResDiscardablePriority_Medium || bCriticalOnly || !pLog)
                return 0;
            *std::exchange(pLog, nullptr) += "!";
            return 1;
        }
        std::string* pLog = nullptr;
    } client;
    client.pLog = &log;
    client.RegisterLoadingManagerNonBlocking();
    Acquire(&a, kResDiscardablePriority_Low);
    Acquire(&b, kResDiscardablePriority_High);
    EXPECT_EQ(Settle(), "+b!+a");
    // The client is a local, so the manager has to forget it before it goes out of scope.
    client.UnregisterLoadingManagerNonBlocking();
}

TEST(SecondStage, APreloadListIsInMemoryWhenItsPackageHasLoadedAndGoesWithIt)
{
    // One entry lies in the list's own package and the other in the main package, so the preload
    // has to reach across packages.
    DWResource list = DWResourcesList(
        "list", {{kCMResourceType_BinaryData, "own"}, {kCMResourceType_BinaryData, "of main"}});
    list.bPreload = true;
    DWDisc disc;
    disc.Main().Add(Blob("of main"));
    disc.AddPackage({.uiID = 2, .name = "A", .bCompress = true})
        .Add(list)
        .Add(Blob("own"))
        .Add(Blob("unused"));
    // A list written by hand whose preload entry names no resource on the disc. Package 3 must
    // load all the same.
    const DWChunk unknownName(kCMChunkType_GenSub_LibPreloadList, DWBytes().U32(1234));
    disc.AddPackage({3, "B"}).Add(
        DWChunk(kCMChunkType_Gen_ResourcesListLibrary,
                {Words({1}),
                 DWChunk(kCMChunkType_GenSub_Resource, {Fields(DWBytes().Zeros(96)), Group({})}),
                 unknownName}));
    TestEngine engine(disc);

    ASSERT_TRUE(engine.LoadPackage(2) && engine.LoadPackage(3));
    RZBinaryData* pOfMain = FindResource<RZBinaryData>("of main");
    // Checked without a further frame: the listed blob's data is there when LoadPackage returns,
    // while the unlisted one has none.
    EXPECT_EQ(TextOf(FindResource<RZBinaryData>("own")), "own");
    EXPECT_EQ(TextOf(FindResource<RZBinaryData>("unused")), "");
    ASSERT_TRUE(engine.RunUntil([&] { return pOfMain->IsResLoaded(true); }));

    ASSERT_TRUE(engine.UnloadPackage(2) && engine.UnloadPackage(3));
    engine.RunFrames(kSettleFrames);
    EXPECT_EQ(TextOf(pOfMain), "");
    // The blobs of package 2 are gone. What remains is the main package's blob, without its data.
    EXPECT_EQ(RZBinaryData::sPool.GetNbUsed(), 1u);
}

TEST(SecondStage, ALoadingPackageHoldsBackAllThatIsNotMoreUrgentThanItself)
{
    DWDisc disc;
    disc.Main().Add(Blob("high")).Add(Blob("medium"));
    DWPackage& large = disc.AddPackage({2, "Large"});
    // 40 curves of 4096 points make 163,840 points. With the latency set below, the package is
    // still loading when the two blobs are asked for.
    for (u32 i = 0; i < 40; ++i)
        large.Add(DWCurve(std::to_string(i), std::vector<BUVector2>(4096, {0.0f, 0.0f})));
    TestEngine engine(disc);
    DVDSetLatency(OSMillisecondsToTicks(20));

    const PKPackage* pLarge =
        gpPackageMgrPtr->LoadPackage(2, kGameObjHandleInvalid, 0, kLoadingPriority_Medium);
    engine.RunFrames(3);
    RZBinaryData* pHigh = FindResource<RZBinaryData>("high");
    RZBinaryData* pMedium = FindResource<RZBinaryData>("medium");
    // The same priority as the package's load, so this one has to wait, while the high one may be
    // read in between.
    Acquire(pMedium, kResDiscardablePriority_Medium);
    Acquire(pHigh, kResDiscardablePriority_High);

    ASSERT_TRUE(engine.RunUntil([&] { return pHigh->IsResLoaded(false); }));
    engine.RunFrames(10);
    // Shows that the package is what holds the medium request back; without this the next check
    // could pass or fail for other reasons.
    EXPECT_TRUE(pLarge->HasFlag(kPKFlag_Loading));
    EXPECT_FALSE(pMedium->IsResLoaded(false));
    EXPECT_TRUE(engine.RunUntil([&] { return pMedium->IsResLoaded(false); }));
}

TEST(SecondStage, DataThatCannotBeReadIsReportedOnceAndCanBeAskedForAgain)
{
    DWResource absent = Blob("absent");
    // One blob without second-stage data and one whose data is a single word, where a blob's data
    // should be.
    absent.secondStage.clear();
    DWResource tooShort = Blob("too short");
    tooShort.secondStage = {Words({0})};
    DWDisc disc;
    disc.Main().Add(absent).Add(tooShort).Add(Blob("unlucky"));
    disc.AddPackage({2, "First"}).Add(Blob("redirected", "first"));
    disc.AddPackage({3, "Second"}).Add(Blob("redirected", "second"));
    TestEngine engine(disc);
    MessageLog messages;
    gpResourceMgrPtr->mhLogicHandle = messages.GetHandle();
    ASSERT_TRUE(engine.LoadPackage(2) && engine.LoadPackage(3));

    // The second package's data does not go with the first stage, so the first one's is read.
    RZBinaryData* pRedirected = FindResource<RZBinaryData>("redirected");
    Acquire(pRedirected);
    engine.RunFrames(kSettleFrames);
    EXPECT_EQ(TextOf(pRedirected), "first");
    Release(pRedirected);
    // With the first package gone, just the second one's data is left, which turns this blob into
    // another failing case for the loop.
    ASSERT_TRUE(engine.UnloadPackage(2));
    engine.RunFrames(kSettleFrames);

    for (const std::string name : {"absent", "too short", "redirected", "unlucky"}) {
        RZBinaryData* pBlob = FindResource<RZBinaryData>(name);
        // The fault is set right before the request, so that it strikes this blob's read and not
        // an earlier one.
        if (name == "unlucky")
            DVDFailRead(1);
        Acquire(pBlob);
        engine.RunFrames(kSettleFrames);
        // Exactly one message in twelve frames: a failed load is not tried again while the request
        // is still held.
        EXPECT_THAT(messages.Take(),
                    ElementsAre(MessageLog::Entry{kMessage_ResourceLoadFailed, pBlob->muiHandle}))
            << name;
        EXPECT_FALSE(pBlob->IsResLoaded(false) || pBlob->IsPending()) << name;
        EXPECT_EQ(pBlob->mData.pData, nullptr) << name;
        Release(pBlob);
        engine.RunFrames(kSettleFrames);
    }

    // The fault was good for one read, so a new request succeeds and shows that the failure has
    // left no lasting mark.
    RZBinaryData* pUnlucky = FindResource<RZBinaryData>("unlucky");
    Acquire(pUnlucky);
    engine.RunFrames(kSettleFrames);
    EXPECT_EQ(TextOf(pUnlucky), "unlucky");
}

TEST(SecondStage, ABadCopyInOnePackageDoesNotSpoilTheSoundOneInAnother)
{
    DWResource preloaded = Blob("shared");
    preloaded.bPreload = true;
    DWDisc disc;
    disc.Main().Add(Blob("shared"));
    disc.AddPackage({2, "Cut"}).Add(preloaded);
    TestEngine engine(disc);
    const auto file = engine.DiscPath() / DWDisc::kDataDirectory / "Cut.pak";
    // Built again from the same resource to get the bytes of the file. Counted from the end, the
    // text takes six bytes and its size the eight before them.
    const DWBytes whole = DWPackage().Add(preloaded).Bytes();
    std::vector<u8> bytes(whole.Span().begin(), whole.Span().end());
    // The size of the last chunk, which holds the six bytes of the text.
    StoreBigEndian(&bytes[bytes.size() - 6 - sizeof(u64)], u64{5});
    DWWriteFile(file, bytes);

    const PKPackage* pCut =
        gpPackageMgrPtr->LoadPackage(2, kGameObjHandleInvalid, 0, kLoadingPriority_Medium);
    ASSERT_TRUE(engine.RunUntil([=] { return pCut->HasFlag(kPKFlag_LoadFailed); }));
    RZBinaryData* pShared = FindResource<RZBinaryData>("shared");
    // Asked for while the failed package is still present, and no frame runs before it is
    // unloaded. The text must then come from the main package's copy.
    Acquire(pShared);
    gpPackageMgrPtr->UnloadPackage(2);
    engine.RunFrames(kSettleFrames);
    EXPECT_EQ(TextOf(pShared), "shared");
}

TEST(SecondStage, APackageThatWaitsToBeReloadedStillServesThoseThatNeedIt)
{
    DWResource user = DWResourcesList("user", {{kCMResourceType_BinaryData, "base"}});
    user.bPreload = true;
    DWDisc disc;
    disc.AddPackage({2, "Base"}).Add(Blob("base"));
    disc.AddPackage({3, "Middle", {2}});
    disc.AddPackage({4, "Top", {3}}).Add(user);
    TestEngine engine(disc);
    ASSERT_TRUE(engine.LoadPackage(3));

    // No frame runs between this request and the load of package 4, which reaches package 2
    // through package 3. The preload list in package 4 must still find "base" and have its data in
    // memory.
    gpPackageMgrPtr->ReloadPackage(2, kGameObjHandleInvalid, 0, kLoadingPriority_Medium);
    ASSERT_TRUE(engine.LoadPackage(4));
    EXPECT_EQ(TextOf(FindResource<RZBinaryData>("base")), "base");
}

} // namespace
