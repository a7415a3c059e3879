/*
 * Runs the whole clipping manager on small worlds, frame by frame, and compares what the cameras
 * report with answers found in a simpler way. A test fills a TestClipWorld, calls Clip to run
 * frames and then reads the results from the cameras, the entries or the tree. The two random
 * tests check against plain loops over the planes and walls, and also count how often the
 * interesting case came up, so that they cannot pass by seeing nothing. The others use positions
 * whose outcome can be worked out by hand.
 */
#include "Support/TestClipWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using Seen = std::multiset<const GRClippable*>;

// A multiset, so that an object listed twice by a camera differs from one listed once. Objects
// come wrapped in a result and environment pieces as plain pointers, hence the two loops.
Seen SeenBy(const GRClipCam& camera)
{
    Seen seen;
    for (const auto list : camera.mClipResults.mVisibleObjs) {
        for (const GRObjClipResult& result : list)
            seen.insert(result.pObj);
    }
    for (const auto list : camera.mClipResults.mVisibleEnv)
        seen.insert(list.begin(), list.end());
    return seen;
}

// A volume counts as touching unless a single plane has it completely outside. One beyond a corner
// of the view, cut by two planes but outside neither, therefore still counts.
template <class Volume>
bool Touches(const GRClipCam& camera, const Volume& volume)
{
    return std::none_of(camera.mPlanes, camera.mPlanes + camera.muiPlaneCount,
                        [&](const BUPlane& plane) { return plane.IsCompletelyOutside(volume); });
}

// Looks at planes and camera masks only and knows nothing of occluders, so it is a fair comparison
// only in a world without walls. Clippables without an entry are passed over.
Seen SeenByBruteForce(const TestClipWorld& world, const GRClipCam& camera)
{
    Seen seen;
    const auto TestEach = [&](const auto& clippables) {
        for (const auto& clippable : clippables) {
            const auto* pEntry = clippable.GetClippingEntry();
            if (pEntry && (pEntry->uiRenderCamMask & camera.muiRenderCamMask) &&
                Touches(camera, pEntry->boundingVolume))
                seen.insert(&clippable);
        }
    };
    TestEach(world.spheres);
    TestEach(world.boxes);
    TestEach(world.pieces);
    return seen;
}

/// Whether the wall, or its rim within a tolerance, stands between two points.
bool StandsBetween(const GROcclusionPrim& wall, const BUVector3& vEye, const BUVector3& vPoint)
{
    const CMOcclusionPrim& square = wall.OccPrim;
    const float fEye = square.mPlane.GetDist(vEye);
    const float fPoint = square.mPlane.GetDist(vPoint);
    // The distances have opposite signs when the wall's plane lies between the points: 3 and -1
    // put the hit at 3 / 4 of the way. Equal distances would divide by zero, but their product is
    // not negative, so the result is false all the same.
    const BUVector3 vHit = Lerp(vEye, vPoint, fEye / (fEye - fPoint)) - square.mpVerts[0];
    const auto IsAlong = [&](const BUVector3& vSide) {
        // The hit's share of the side runs from 0 to 1 on the wall; the test lets through -0.001
        // to 1.001.
        return BUAbs(Dot(vHit, vSide) / Dot(vSide, vSide) - 0.5f) < 0.501f;
    };
    return fEye * fPoint < 0.0f && IsAlong(square.mpVerts[1] - square.mpVerts[0]) &&
           IsAlong(square.mpVerts[3] - square.mpVerts[0]);
}

BUMatrix At(const BUVector3& vPosition)
{
    return BUMatrix::Translation(vPosition);
}

} // namespace

TEST(Clipping, SeesWhatBruteForceSeesWhileEverythingChanges)
{
    TestClipWorld world;
    TestRandom& random = world.random;
    GRClipCam* pCameras[] = {&world.AddCamera(At(kvZero), 0x1), &world.AddCamera(At(kvZero), 0x2)};
    for (int i = 0; i < 1500; ++i) {
        world.AddSphere({random.Point(300), random.Float(0.1f, 8)});
        world.AddBox({random.Point(300), random.Vector(0.1f, 8)});
    }

    u32 uiFramesDraining = 0;
    for (int iFrame = 0; iFrame < 200; ++iFrame) {
        // The static world grows twice and then shrinks, which each time asks for a new root.
        for (int i = 0; iFrame % 50 == 0 && iFrame < 150 && i < 400; ++i)
            world.AddPiece({random.Point(150.0f + 2 * iFrame), random.Vector(1, 20)});
        // Leaves the first 400 pieces, which were placed within the smallest range.
        for (size_t i = 400; iFrame == 130 && i < world.pieces.size(); ++i)
            world.pieces[i].Unregister();

        for (int i = 0; i < 300; ++i) {
            GRClippableObjSphere& sphere = world.spheres[random.Index(1500)];
            // Every twentieth sphere makes a long jump, which may take it to a distant node; the
            // others drift by small steps.
            const BUVector3 vStep = random.Point(i % 20 == 0 ? 200.0f : 5.0f);
            // The sphere may have been unregistered in an earlier frame, and is often still
            // registered, so this also covers registering twice.
            sphere.Register(GRClipObjType_3dObj);
            sphere.SetBoundingVolume({sphere.GetBoundingVolume().mOrigin + vStep, 3});
        }
        for (int i = 0; i < 20; ++i) {
            world.spheres[random.Index(1500)].Unregister();
            // The cameras use bits 0x1 and 0x2, so the mask may name one of them, both or neither.
            world.boxes[random.Index(1500)].SetRenderCamMask(random.Index(4));
        }
        for (GRClipCam* pCamera : pCameras)
            world.Place(*pCamera, random.Pose(300));

        world.Clip();
        // Counts the frames that end with an old root still in place. The check after the loop
        // makes sure that the comparison also covered entries spread over two roots.
        uiFramesDraining += gpClippingMgrPtr->mClipTree.mpOldRoot != nullptr;
        for (const GRClipCam* pCamera : pCameras)
            ASSERT_TRUE(SeenBy(*pCamera) == SeenByBruteForce(world, *pCamera)) << iFrame;
    }
    EXPECT_GT(uiFramesDraining, 20u);
    EXPECT_GT(gpClippingMgrPtr->mClipTree.muiNodeCount, 30u);
}

TEST(Clipping, NodesSplitAtTwentyAndMergeBelowFifteen)
{
    TestClipWorld world;
    // A reference, so each check reads the tree's current count.
    const u32& uiNodes = gpClippingMgrPtr->mClipTree.muiNodeCount;
    world.AddPiece({kvZero, {20, 5, 5}}); // Halves of this are too small to split again.
    for (int i = 0; i < 19; ++i)
        world.AddSphere({{-10, 0, 0}, 1});
    world.Clip(3);
    EXPECT_EQ(uiNodes, 1u);

    // The twentieth sphere tips it. All of them lie at x = -10, so only the lower half is made:
    // two nodes, not three.
    world.AddSphere({{-10, 0, 0}, 1});
    world.Clip();
    EXPECT_EQ(uiNodes, 2u);

    // Fifteen are left, which is still enough to keep the half.
    for (int i = 0; i < 5; ++i)
        world.spheres[i].Unregister();
    world.Clip(3);
    EXPECT_EQ(uiNodes, 2u);

    // Crossing to x = 10 leaves fourteen in the lower half, and it is merged away.
    world.spheres[5].SetBoundingVolume({{10, 0, 0}, 1});
    world.Clip();
    EXPECT_EQ(uiNodes, 1u);
}

TEST(Clipping, AShrunkenWorldKeepsItsRootForThirtyFrames)
{
    TestClipWorld world;
    const GRClipTree& tree = gpClippingMgrPtr->mClipTree;
    world.AddPiece({kvZero, BUVector3(10)});
    GRClippableEnv& large = world.AddPiece({kvZero, BUVector3(100)});
    world.Clip();
    large.Unregister();
    world.Clip(30); // The first of them only notices that the piece is gone.
    EXPECT_NEAR(tree.mpRoot->GetBaseBox().mHalfDims.x, 100.0f, 0.1f);
    world.Clip();
    EXPECT_NEAR(tree.mpRoot->GetBaseBox().mHalfDims.x, 10.0f, 0.1f);
}

TEST(Clipping, AWallHidesWhatIsWhollyBehindItFromEitherSide)
{
    TestClipWorld world;
    GRClipCam& camera = world.AddCamera();
    camera.mfFoVDistanceMultiplier = 2.0f;
    world.AddWall(At({0, 0, 10}), 5);
    const auto& behind = world.AddSphere({{0, 0, 20}, 1});
    // Seen from the origin, a wall that ends at x = 5 and z = 10 hides up to x = 10 at z = 20.
    // This sphere reaches from 8.5 to 10.5, so a strip of it shows.
    const auto& peeping = world.AddSphere({{9.5f, 0, 20}, 1});
    const auto& before = world.AddSphere({{0, 0, 5}, 1});
    const auto& astern = world.AddSphere({{0, 0, -50}, 1});

    world.Clip();
    EXPECT_EQ(SeenBy(camera), (Seen{&peeping, &before}));
    EXPECT_EQ(behind.GetClippingEntry()->uiOccludedFlags, 1);
    EXPECT_FALSE(behind.IsVisibleByClipMask(1));
    EXPECT_TRUE(before.IsVisibleByClipMask(1));
    // The distance to the near side times the camera's multiplier: (5 - 1) * 2 = 8. The sphere
    // behind the camera gets one too, (50 - 1) * 2 = 98, though it is not in view.
    EXPECT_FLOAT_EQ(before.GetClippingEntry()->fNearVisibleDistance, 8.0f);
    EXPECT_FLOAT_EQ(astern.GetDist(), 98.0f);

    // It hid too little to be kept, and the search for new ones passes over it for a frame.
    world.Clip();
    EXPECT_EQ(SeenBy(camera), (Seen{&behind, &peeping, &before}));

    // A half turn at z = 15 looks back at the wall from its other side. The spheres at z = 5 and
    // -50 are now behind the wall, and the two at z = 20 are behind the camera.
    world.Place(camera, BUMatrix(BUQuaternion{0, 1, 0, 0}, BUVector3{0, 0, 15}));
    world.Clip();
    EXPECT_EQ(SeenBy(camera), Seen{});
}

TEST(Clipping, OccludersNeverHideAPointThatIsInPlainView)
{
    TestClipWorld world;
    TestRandom& random = world.random;
    GRClipCam& camera = world.AddCamera();
    GRClipCam::SetOccMinThreshold(0); // Fills all 32 places.
    for (int i = 0; i < 200; ++i)
        world.AddWall(random.Pose(100), random.Float(5, 30));
    for (int i = 0; i < 1000; ++i)
        world.AddSphere({random.Point(100), 0.5f});
    world.AddPiece({kvZero, BUVector3(100)});

    u32 uiHidden = 0;
    for (int iFrame = 0; iFrame < 240; ++iFrame) {
        // The camera rests for six frames at a time, so occluders are tried both after a jump and
        // from an unchanged view, while walls come and go each frame.
        if (iFrame % 6 == 0)
            world.Place(camera, random.Pose(80));
        gpClippingMgrPtr->UnregisterOccluder(&world.walls[random.Index(200)]);
        gpClippingMgrPtr->RegisterOccluder(&world.walls[random.Index(200)], 1);
        world.Clip();

        for (const GRClippableObjSphere& sphere : world.spheres) {
            const BUVector3 vCentre = sphere.GetBoundingVolume().mOrigin;
            // The radius of 0 tests the centre alone. A centre outside the view is hidden by the
            // planes, and no wall need account for it.
            if (sphere.IsVisibleByClipMask(1) || !Touches(camera, BUSphere{vCentre, 0}))
                continue;
            ++uiHidden;
            ASSERT_TRUE(std::ranges::any_of(world.walls, [&](const GROcclusionPrim& wall) {
                return wall.pClipOccluder && StandsBetween(wall, camera.mViewPos, vCentre);
            })) << iFrame;
        }
    }
    EXPECT_GT(uiHidden, 10000u);
}

TEST(Clipping, SimpleSpheresReportTheirCamerasAndRunOutCleanly)
{
    TestClipWorld world;
    world.AddCamera(At(kvZero), 0x1);
    world.AddCamera(At({0, 0, 5}), 0x2);
    world.AddCamera(At({0, 0, 50}), 0x4);
    GRClippingMgr& clipping = *gpClippingMgrPtr;
    // The sphere is at z = 10, ahead of the first two cameras and behind the third at z = 50.
    const ClippableSphereHandle hSphere = clipping.RegisterSimpleSphere({0, 0, 10}, 1);
    GRClippableSimpleSphere& sphere = *clipping.GetSimpleSphere(hSphere);
    EXPECT_TRUE(sphere.GetClippingEntry()->uiInvalid);

    // Starts at 1 because the sphere above already takes one of the 1024 places. The next request
    // after these gets the handle 0.
    for (int i = 1; i < 1024; ++i)
        EXPECT_NE(clipping.RegisterSimpleSphere(kvZero, 1), 0u);
    EXPECT_EQ(clipping.RegisterSimpleSphere(kvZero, 1), 0u);
    EXPECT_EQ(clipping.GetEntryArray<GRClipEntrySimpleSphere>().GetCount(), 1024u);

    world.Clip();
    EXPECT_FALSE(sphere.GetClippingEntry()->uiInvalid);
    EXPECT_EQ(sphere.GetClippingEntry()->uiVisibleFlags, 0x3);
    sphere.SetRenderCamMask(0x6);
    world.Clip();
    // The mask admits the second and third cameras, and only the second has the sphere in view.
    EXPECT_EQ(sphere.GetClippingEntry()->uiVisibleFlags, 0x2);

    clipping.UnregisterSimpleSphere(hSphere);
    // The handle is stale by now, and a second call with it must do no harm.
    clipping.UnregisterSimpleSphere(hSphere);
    EXPECT_EQ(clipping.GetSimpleSphere(hSphere), nullptr);
}

TEST(Clipping, AQueryFindsThePiecesInsideItsPlanes)
{
    TestClipWorld world;
    for (int i = 0; i < 100; ++i)
        world.AddPiece({{10.0f * i, 0, 0}, BUVector3(1)}, static_cast<GRClipEnvType_e>(i % 2));
    world.Clip(5);

    // The normals point out of the slab, from x = 195 to 225. The pieces at 200, 210 and 220 lie
    // in it; those at 190 and 230 reach only to 191 and 229. Even numbers come back as meshes and
    // odd ones as instances.
    const BUPlane slab[] = {BUPlane::Through({195, 0, 0}, -kvAxisX),
                            BUPlane::Through({225, 0, 0}, kvAxisX)};
    GRClippableEnv* buffer[4];
    const GRClipRaycastResults found = gpClippingMgrPtr->ClipForRaycast(buffer, slab);
    EXPECT_EQ(Seen(found.meshes.begin(), found.meshes.end()),
              (Seen{&world.pieces[20], &world.pieces[22]}));
    EXPECT_EQ(Seen(found.instances.begin(), found.instances.end()), Seen{&world.pieces[21]});
    // With 3 places instead of 4, piece 21 is no longer reported.
    EXPECT_TRUE(gpClippingMgrPtr->ClipForRaycast({buffer, 3}, slab).instances.empty());
}
