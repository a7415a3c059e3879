#include "Engine/Audio2/ADAudioOcclusionMgr.h"
#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Math/BUMatrix.h"
#include "BaseUtils/Stream/BUMemStream.h"
#include "DiscWriter/DWSoundOcclusion.h"
#include "Engine/Audio2/AD2Listener.h"
#include "Engine/Loading/LDChunk.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr GameObjHandle kSomeObject = 0x00010001;

/// Two triangles that close the plane z = `fZ` between `fMinX` and `fMaxX`, for |y| < 50.
void AddWall(DWSoundOcclusion& scene, float fZ, float fMinX, float fMaxX, u32 uiMaterial = 0)
{
    const BUVector3 a{fMinX, -50, fZ}, b{fMaxX, -50, fZ}, c{fMaxX, 50, fZ}, d{fMinX, 50, fZ};
    scene.triangles.push_back({{a, b, c}, uiMaterial});
    scene.triangles.push_back({{a, c, d}, uiMaterial});
}

/// The occlusion manager with one map in its list, and listener 0 placed.
class OcclusionWorld {
public:
    explicit OcclusionWorld(const DWSoundOcclusion& scene)
    {
        gpAudioOcclusionMgrPtr = &mMgr;
        mBytes = DWSoundOcclusionChunk(scene).Bytes();
        BUMemStream stream(mBytes);
        LDChunk chunk;
        const bool bLoaded = chunk.Read(stream) && mMap.Load(chunk, stream);
        EXPECT_TRUE(bLoaded) << BUTakeFailure();
        mMgr.mOcclusionMapsList.PushFront(&mMap);
    }
    ~OcclusionWorld() { gpAudioOcclusionMgrPtr = nullptr; }

    void PlaceListener(const BUVector3& position)
    {
        mListeners[0].muiGOHandle = kSomeObject;
        mListeners[0].mVecListenerTrans = position;
        mMgr.UpdateListenerNodes(0, true, position);
    }

    struct Heard {
        bool bAudible;
        BUVector3 position;
        float fPathVolume;
        float fWallsVolume;
        AD3DPosCalcFlags_e uiFlags;
    };
    Heard Hear(const BUVector3& sound, float fMaxDistance = 100.0f)
    {
        ADVisibleNodes visible;
        mMgr.ResetVisibleNodes(sound, visible, 0.0f, 0);
        Heard heard{false, {}, -1.0f, -1.0f, kADPosCalc_Moved};
        u32 uiListener = 0;
        float fRatio = 0.0f;
        heard.bAudible = ADAudioOcclusionMgr::Calculate3DPositionning(
            mListeners, fMaxDistance, sound, 0.1f * fMaxDistance, uiListener, visible,
            heard.position, heard.fPathVolume, heard.fWallsVolume, fRatio, heard.uiFlags);
        return heard;
    }

    ADAudioOcclusionMgr mMgr;
    ADOcclusionMap mMap;
    DWBytes mBytes;
    AD2Listener mListeners[kADNbListeners];
};

} // namespace

TEST(OcclusionMgr, AWallOfAQuarterLetsATenthThrough)
{
    DWSoundOcclusion scene;
    scene.materials = {{"Stone", 0.25f}};
    AddWall(scene, 0.0f, -50.0f, 50.0f);
    OcclusionWorld world(scene);
    // Off the diagonal that the wall's two triangles share, so that the ray meets one of them.
    world.PlaceListener({0, 7, -5});

    // Through the wall: 0.25^(log2(10) / 2) = 10^(-2 · log2(10) / 2 / log2(10)) = 0.1.
    const OcclusionWorld::Heard behind = world.Hear({0, 7, 5});
    EXPECT_TRUE(behind.bAudible);
    EXPECT_NEAR(behind.fWallsVolume, 0.1f, 1e-4f);
    EXPECT_EQ(behind.fPathVolume, 0.0f); // No node leads round.
    EXPECT_EQ(behind.uiFlags & (kADPosCalc_NoOcclusion | kADPosCalc_Moved), 0);

    const OcclusionWorld::Heard front = world.Hear({0, 7, -8});
    EXPECT_EQ(front.fWallsVolume, 1.0f);
    EXPECT_EQ(front.fPathVolume, 1.0f);
    EXPECT_TRUE(front.uiFlags & kADPosCalc_NoOcclusion);
}

TEST(OcclusionMgr, MaximumDistanceAndTheClosestListener)
{
    DWSoundOcclusion scene;
    scene.materials = {{"Stone", 0.25f}};
    AddWall(scene, 40.0f, -50.0f, 50.0f);
    OcclusionWorld world(scene);
    world.PlaceListener({0, 0, 0});
    // Exactly at the maximum is in reach; beyond it is silent.
    EXPECT_TRUE(world.Hear({10, 0, 0}, 10.0f).bAudible);
    EXPECT_FALSE(world.Hear({10.01f, 0, 0}, 10.0f).bAudible);

    world.mListeners[2] = world.mListeners[0];
    world.mListeners[1].muiGOHandle = kSomeObject;
    world.mListeners[1].mVecListenerTrans = {20, 0, 0};
    u32 uiListener = 99;
    float fSqr = 0.0f;
    BUVector3 position;
    world.mMgr.GetDistanceFromClosestListener(world.mListeners, {10, 0, 0}, uiListener, fSqr,
                                              position);
    EXPECT_EQ(uiListener, 0u); // Tied with 1 and 2: the lowest wins.
    EXPECT_EQ(fSqr, 100.0f);

    AD2Listener none[kADNbListeners];
    ADVisibleNodes visible;
    BUVector3 heardAt;
    float fPath = 0.5f, fWalls = 0.5f, fRatio = 0.0f;
    AD3DPosCalcFlags_e uiFlags{};
    EXPECT_FALSE(ADAudioOcclusionMgr::Calculate3DPositionning(
        none, 10.0f, {}, 1.0f, uiListener, visible, heardAt, fPath, fWalls, fRatio, uiFlags));
    EXPECT_EQ(uiListener, ADAudioOcclusionMgr::kNoListener);
    EXPECT_EQ(fPath, 0.5f); // Left as they were.
}

TEST(OcclusionMgr, ADoorwayMovesTheVirtualSource)
{
    // A wall along z = 0 with a doorway from x = 10 to 14, and a node in the doorway.
    DWSoundOcclusion scene;
    scene.materials = {{"Stone", 0.25f}};
    AddWall(scene, 0.0f, -50.0f, 10.0f);
    AddWall(scene, 0.0f, 14.0f, 50.0f);
    const BUVector3 door{12, 3, 0};
    scene.nodes = {{door, 1.0f, {}}};
    OcclusionWorld world(scene);

    const BUVector3 listener{0, 3, -10};
    const BUVector3 sound{0, 3, 10};
    world.PlaceListener(listener);
    const OcclusionWorld::Heard heard = world.Hear(sound);
    ASSERT_TRUE(heard.bAudible);
    EXPECT_NEAR(heard.fWallsVolume, 0.1f, 1e-4f);
    EXPECT_FLOAT_EQ(heard.fPathVolume, 1.0f);

    // The source is heard from beyond the doorway as seen by the listener, the way round further
    // than the doorway, and drawn towards the sound by the share of the walls: k = 1 / (0.1 + 1).
    const float fToDoor = (door - listener).Length();
    const float fWay = fToDoor + (sound - door).Length();
    const BUVector3 dir = (door - listener).Normalize();
    const BUVector3 beyond = listener + dir * (fToDoor + fWay);
    const float k = 1.0f / (heard.fWallsVolume + 1.0f);
    const BUVector3 expected = sound * (1.0f - k) + beyond * k;
    EXPECT_NEAR(heard.position.x, expected.x, 1e-3f);
    EXPECT_NEAR(heard.position.y, expected.y, 1e-3f);
    EXPECT_NEAR(heard.position.z, expected.z, 1e-3f);
    EXPECT_GT(heard.position.x, 5.0f); // Over towards the doorway.
}

TEST(OcclusionMgr, SilenceBothWaysLeavesTheSoundWhereItIs)
{
    BUVector3 result{1, 1, 1};
    ADAudioOcclusionMgr::InterpolateBetweenBestNodeAndSoundPos({3, 4, 5}, 0.0f, {9, 9, 9}, 0.0f,
                                                               result);
    EXPECT_EQ(result, BUVector3(3, 4, 5));
}

TEST(OcclusionMgr, AListenerFacingAheadTakesItsObjectsUp)
{
    // A fresh listener faces +z with up along x; an upright object facing +z has up along y.
    AD2Listener listener;
    listener.Reset();
    listener.muiGOHandle = kSomeObject;
    bool bMoved = true;
    bool bTurned = false;
    ADAudioOcclusionMgr::FollowListenerObject(listener, BUMatrix::Identity(), nullptr, 1 / 60.0f,
                                              bMoved, bTurned);
    EXPECT_FALSE(bMoved);
    EXPECT_TRUE(bTurned);
    EXPECT_EQ(listener.mVecListenerUp, BUVector3(0, 1, 0));
    EXPECT_EQ(listener.muiListenerPositionDirtyCount, 1);

    // Still again: nothing changes, and nothing is counted.
    ADAudioOcclusionMgr::FollowListenerObject(listener, BUMatrix::Identity(), nullptr, 1 / 60.0f,
                                              bMoved, bTurned);
    EXPECT_FALSE(bTurned);
    EXPECT_EQ(listener.muiListenerPositionDirtyCount, 1);
}

TEST(OcclusionMgr, ListenerVelocityComesFromItsMovesOrItsBody)
{
    AD2Listener listener;
    listener.Reset();
    const BUMatrix moved = BUMatrix::Translation({1, 0, 0});
    bool bMoved = false;
    bool bTurned = false;
    ADAudioOcclusionMgr::FollowListenerObject(listener, moved, nullptr, 0.5f, bMoved, bTurned);
    EXPECT_TRUE(bMoved);
    EXPECT_EQ(listener.mListenerVelocity, BUVector3(2, 0, 0)); // 1 unit in 0.5 s.

    // No time passed: not moved, and without a body it stands still.
    ADAudioOcclusionMgr::FollowListenerObject(listener, BUMatrix::Translation({3, 0, 0}), nullptr,
                                              0.0f, bMoved, bTurned);
    EXPECT_FALSE(bMoved);
    EXPECT_EQ(listener.mListenerVelocity, BUVector3(0, 0, 0));

    const BUVector3 body{0, -4, 0};
    ADAudioOcclusionMgr::FollowListenerObject(listener, BUMatrix::Translation({3, 0, 0}), &body,
                                              0.0f, bMoved, bTurned);
    EXPECT_EQ(listener.mListenerVelocity, body);
    EXPECT_EQ(listener.muiListenerVelocityDirtyCount, 3);
}
