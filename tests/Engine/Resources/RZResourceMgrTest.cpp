/*
 * Follows resources through the manager from package load to the delete queue: shared between
 * packages, listed by package, created at run time, or dropped because their library is broken.
 * Unloading a package takes away names and handles, while the object itself stays until its users
 * and the delete queue have finished with it. Many tests therefore keep raw pointers, run frames
 * until things settle, and then look at the pool counts to see that nothing is left. The last test
 * places new load requests at two points around the queue's own work.
 */
#include "DiscWriter/DWPictureResources.h"
#include "DiscWriter/DWSoundResources.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZAudioBank.h"
#include "Engine/Resources/RZCurve.h"
#include "Engine/Resources/RZTexture.h"
#include "ResourceFixtures.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

DWChunk Header(const std::string& name)
{
    return Fields(DWBytes().U32(DWNameCRC(name)).U32(0).U32(~0u).Zeros(16).Text(name, 64).U32(0));
}

DWChunk CurveEntry(const std::string& name, float fY)
{
    // The entry's curve has a single key at x = 0 with the height fY, which makes it easy to tell
    // one curve from another.
    return {kCMChunkType_GenSub_Resource, {Header(name), Group({Words({0}), Floats({0, fY})})}};
}

TEST(ResourceMgr, AResourceInTwoPackagesOutlivesTheFirstAndIsStaleAfterTheSecond)
{
    DWDisc disc;
    disc.AddPackage({2, "A"}).Add(Blob("shared"));
    // The padding puts the shared blob second in this package, while it is first in the other.
    disc.AddPackage({3, "B"}).Add(Blob("padding")).Add(Blob("shared"));
    TestEngine engine(disc);
    ASSERT_TRUE(engine.LoadPackage(2) && engine.LoadPackage(3));

    RZBinaryData* pShared = FindResource<RZBinaryData>("shared");
    const ResourceHandle hShared = pShared->GetHandle();
    // One reference for each package. The count below is 2 because the shared blob is registered
    // once, next to the padding.
    EXPECT_EQ(pShared->miRefCount, 2);
    EXPECT_EQ(gpResourceMgrPtr->GetResourceCount(kCMResourceType_BinaryData), 2u);
    // A handle asked for as the wrong type gives null and not a miscast object.
    EXPECT_EQ(RZFromHandle<RZCurve>(hShared), nullptr);

    ASSERT_TRUE(engine.UnloadPackage(3));
    // The package that goes first was loaded second; the handle must still lead to the same
    // object, and its data must still be readable.
    ASSERT_EQ(RZFromHandle<RZBinaryData>(hShared), pShared);
    Acquire(pShared);
    ASSERT_TRUE(engine.RunUntil([&] { return pShared->IsResLoaded(true); }));
    EXPECT_EQ(TextOf(pShared), "shared");

    // It loses its name and its handle at once, but stays in memory for its user.
    ASSERT_TRUE(engine.UnloadPackage(2));
    engine.RunFrames(kSettleFrames);
    EXPECT_EQ(gpResourceMgrPtr->GetRes(hShared), nullptr);
    EXPECT_EQ(FindResource<RZBinaryData>("shared"), nullptr);
    EXPECT_EQ(TextOf(pShared), "shared");
    EXPECT_FALSE(gpResourceMgrPtr->mbFreeingPackageResources);

    // The last user lets go, and only now may the blob leave the pool.
    Release(pShared);
    engine.RunFrames(kSettleFrames);
    EXPECT_EQ(RZBinaryData::sPool.GetNbUsed(), 0u);
}

TEST(ResourceMgr, ListsAPackagesResourcesInItsLanguageAcrossLibraries)
{
    DWResource foreign = DWCurve("foreign", {});
    // This mask does not match the package's language in use, so the curve must be skipped on
    // loading and missing from the lists below.
    foreign.uiLanguageMask = 0x2;
    DWDisc disc;
    disc.AddPackage({2, "A"})
        .Languages({kLanguage_EnglishUS, kLanguage_German})
        .Add(DWChunk(kCMChunkType_Gen_CurveLibrary, {Words({1}), CurveEntry("a", 7.0f)}))
        .Add(DWChunk(kCMChunkType_Gen_MaterialAnimLibrary, {Words({1}), CurveEntry("x", 0.0f)}))
        .Add(DWCurve("b", {}))
        .Add(foreign)
        .Add(DWCurve("c", {}));
    TestEngine engine(disc);
    ASSERT_TRUE(engine.LoadPackage(2));
    EXPECT_EQ(FindResource<RZCurve>("a")->GetYFromXAbs(0.0f), 7.0f);
    EXPECT_EQ(FindResource<RZCurve>("foreign"), nullptr);

    const auto handle = [](const char* pszName) {
        return FindResource<RZCurve>(pszName)->muiHandle;
    };
    // Reads one page of the list and checks how many entries remain after it. The 99 shows up if
    // the call leaves uiLeft unset.
    const auto list = [](u32 uiStart, u32 uiMax, u32 uiExpectedLeft) {
        std::vector<ResourceHandle> handles(uiMax);
        u32 uiLeft = 99;
        handles.resize(gpResourceMgrPtr->GetResourcesByPackage(
            2, handles.data(), kCMResourceType_Curve, uiStart, uiMax, &uiLeft));
        EXPECT_EQ(uiLeft, uiExpectedLeft);
        return handles;
    };
    // There are three curves in the order of the package, a from the library and then b and c. The
    // entry x is in a library of another type and must not be listed. A page of two leaves 1, and
    // a page of none leaves 3.
    EXPECT_THAT(list(0, 2, 1), ElementsAre(handle("a"), handle("b")));
    EXPECT_THAT(list(2, 2, 0), ElementsAre(handle("c")));
    EXPECT_THAT(list(0, 0, 3), ElementsAre());

    ResourceHandle handles[4];
    EXPECT_EQ(gpResourceMgrPtr->GetResourcesHandle(handles, 4, kCMResourceType_Curve), 3u);
    // Five resources are on the disc, but the array size given limits the result to 2.
    EXPECT_EQ(gpResourceMgrPtr->GetResourcesHandle(handles, 2, kResourceTypeAny), 2u);

    ASSERT_TRUE(engine.UnloadPackage(2));
    engine.RunFrames(kSettleFrames);
    EXPECT_EQ(RZCurve::sPool.GetNbUsed(), 0u);
}

TEST(ResourceMgr, ABadLibraryFailsItsPackageWithAReasonAndLeavesNothing)
{
    const DWChunk good = CurveEntry("good", 1.0f);
    const auto library = [](std::initializer_list<DWChunk> children) {
        return DWChunk(kCMChunkType_Gen_CurveLibrary, children);
    };
    const auto entry = [](std::initializer_list<DWChunk> children) {
        return DWChunk(kCMChunkType_GenSub_Resource, children);
    };
    // Each library breaks in its own way: a count far beyond its contents, more entries than
    // counted, a header too short, an entry without a body, and a body that cannot be read. In the
    // last case a good curve has been read already and must be cleaned up with the rest.
    const std::pair<DWChunk, const char*> cases[] = {
        {library({Words({0x40000000}), good}), "no room"},
        {library({Words({1}), good, CurveEntry("surplus", 1.0f)}), "more resources"},
        {library({Words({1}), entry({Words({1, 2})}), good}), "bytes left"},
        {library({Words({1}), entry({Header("bare")}), good}), "\"bare\""},
        {library({Words({2}), good, entry({Header("odd"), Group({Words({9})})})}), "\"odd\""},
    };

    DWDisc disc;
    for (u32 i = 0; i < std::size(cases); ++i)
        disc.AddPackage({2 + i, "Bad" + std::to_string(i)}).Add(cases[i].first);
    TestEngine engine(disc);

    for (u32 i = 0; i < std::size(cases); ++i) {
        // Capturing has to end, as it does two lines below, before the next round may start it
        // again.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(engine.LoadPackage(2 + i));
        EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr(cases[i].second));
        EXPECT_EQ(FindResource<RZCurve>("odd"), nullptr);
        // A package that failed to load still has to be unloaded; what it had read before the
        // failure goes with it.
        ASSERT_TRUE(engine.UnloadPackage(2 + i));
        engine.RunFrames(kSettleFrames);
        EXPECT_EQ(RZCurve::sPool.GetNbUsed(), 0u) << i;
    }
}

TEST(ResourceMgr, ARunTimeResourceOutlivesItsDeleteDelayEvenInTheFirstFrames)
{
    TestEngine engine;
    // The start-up's own textures go first, and the count of frames starts again.
    ASSERT_TRUE(engine.RunUntilSettled());
    // From zero, the count is smaller than the delete delay, which is where a comparison of frame
    // numbers is most likely to go wrong.
    gpGraphicsMgrPtr->muiRenderedFrame = 0;
    RZResource* pTexture =
        gpResourceMgrPtr->CreateRuntimeRessource(1, kCMResourceType_Texture, 42, 0, "");
    ASSERT_NE(pTexture, nullptr);
    // The same number gives the same object and not a second one.
    EXPECT_EQ(gpResourceMgrPtr->CreateRuntimeRessource(1, kCMResourceType_Texture, 42, 0, ""),
              pTexture);
    EXPECT_EQ(pTexture->miRefCount, 3);
    EXPECT_EQ(gpResourceMgrPtr->CreateRuntimeRessource(1, kCMResourceType_Unused, 42, 0, ""),
              nullptr);

    const ResourceHandle hTexture = pTexture->GetHandle();
    // Unregistering takes the handle away; the loop then drops the remaining references. Release
    // leaves the object in place at zero, since it is the delete queue that frees it.
    gpResourceMgrPtr->Unregister(pTexture);
    while (pTexture->Release() > 0) {
    }
    EXPECT_EQ(RZFromHandle(hTexture), nullptr);
    gpResourceMgrPtr->AddResToDelete(pTexture);

    // A frame looks at the queue before it is rendered and counted.
    engine.RunFrames(4);
    // The fourth frame saw a count of 3, one too few. The fifth sees 4 and frees the texture.
    EXPECT_EQ(RZTexture::sPool.GetNbUsed(), 1u);
    engine.RunFrames(1);
    EXPECT_EQ(RZTexture::sPool.GetNbUsed(), 0u);
}

TEST(ResourceMgr, ASoundBankKnowsThePackageThatMadeIt)
{
    DWDisc disc;
    disc.AddPackage({2, "A"}).Add(DWSoundBankResource("Beeps", {{.name = "Beep"}}, {}));
    disc.AddPackage({3, "B"}).Add(DWSoundBankResource("Beeps", {{.name = "Beep"}}, {}));
    TestEngine engine(disc);
    // Package 3 is loaded first on purpose: the bank must remember its maker, which is neither the
    // lowest number nor the latest package.
    ASSERT_TRUE(engine.LoadPackage(3) && engine.LoadPackage(2));
    EXPECT_EQ(FindResource<RZAudioBank>("Beeps")->muiOriginalPakId, 3u);

    RZResource* pBank =
        gpResourceMgrPtr->CreateRuntimeRessource(7, kCMResourceType_AudioBank, 42, 0, "");
    ASSERT_NE(pBank, nullptr);
    EXPECT_EQ(static_cast<RZAudioBank*>(pBank)->muiOriginalPakId, 7u);
    gpResourceMgrPtr->Unregister(pBank);
    while (pBank->Release() > 0) {
    }
    gpResourceMgrPtr->AddResToDelete(pBank);
}

TEST(ResourceMgr, ALoadThatComesWhileTheQueueUnresolvesKeepsItsNamesAndLetsGoOfThem)
{
    // Something still holds each user after its package has gone, and asks for it again just
    // after the delete queue has found it unwanted: at once, or through the request thread ahead
    // of the queue's own request.
    DWDisc disc;
    DWPackage& users = disc.AddPackage({2, "Users"});
    DWPackage& used = disc.AddPackage({3, "Used"});
    for (const char* pszCase : {"now", "queued"}) {
        DWResource user = Blob(std::string("user-") + pszCase);
        // The user and the blob it names are in different packages, so the blob stays registered
        // when the user's package goes.
        user.references = {{kCMResourceType_BinaryData, std::string("used-") + pszCase}};
        users.Add(user);
        used.Add(Blob(std::string("used-") + pszCase));
    }
    TestEngine engine(disc);
    ASSERT_TRUE(engine.LoadPackage(3) && engine.LoadPackage(2));

    const auto user = [](const char* pszCase) {
        return FindResource<RZBinaryData>(std::string("user-") + pszCase);
    };
    // Pointers are kept because the users can no longer be found by name once their package is
    // unloaded.
    RZBinaryData* pUsers[] = {user("now"), user("queued")};
    for (RZBinaryData* pUser : pUsers) {
        // This reference keeps the object alive without its package. The acquire after it is
        // separate and asks for the data.
        pUser->Get();
        Acquire(pUser);
    }
    engine.RunFrames(kSettleFrames);
    ASSERT_TRUE(engine.UnloadPackage(2));

    for (const char* pszCase : {"now", "queued"}) {
        // Comparing with a std::string compares the characters, not the two pointers.
        const bool bImmediate = pszCase == std::string("now");
        RZBinaryData* pUser = pUsers[bImmediate ? 0 : 1];
        RZBinaryData* pUsed = FindResource<RZBinaryData>(std::string("used-") + pszCase);
        Release(pUser);
        if (!bImmediate)
            gpResourceMgrPtr->AcquireDiscardableData(pUser, kResDiscardablePriority_Medium, false);
        // Makes sure the case is real: the names must still be resolved when the queue comes to
        // look at them.
        ASSERT_TRUE(pUser->HasResFlag(kRZFlag_Resolved)) << pszCase;
        gpResourceMgrPtr->Update(0.0f); // The queue asks for the unresolve.
        if (bImmediate)
            Acquire(pUser);
        engine.RunFrames(kSettleFrames);
        // The second request must win over the unresolve, or the user would come back without the
        // blob it refers to.
        EXPECT_EQ(TextOf(pUsed), std::string("used-") + pszCase);

        // Two different things are given back: first the load request, then the reference taken
        // with Get.
        Release(pUser);
        pUser->Release();
        engine.RunFrames(kSettleFrames);
        EXPECT_EQ(pUsed->GetResRefArray()->GetLoadCount(), 0) << pszCase;
        EXPECT_EQ(TextOf(pUsed), "") << pszCase;
        // What remains is the reference from the blob's own package. A higher number would mean
        // that the names were resolved twice and let go once.
        EXPECT_EQ(pUsed->miRefCount, 1) << pszCase;
    }
    EXPECT_EQ(gpResourceMgrPtr->GetNbResToDelete(), 0u);
}

} // namespace
