/*
 * Fills the clipping manager with hand-made cameras, clippables and occluders and runs visibility
 * passes over them, without running whole engine frames. Each Add method stores its object in a
 * deque of the world, registers it and returns a reference, so a test can go on changing it
 * between passes. Clip then runs the passes, and the destructor takes the objects out of the
 * manager again.
 */
#include "Support/TestClipWorld.h"

#include "Engine/GEEngineMgr.h"

TestClipWorld::~TestClipWorld()
{
    // The destructor's body runs before any member is destroyed, so the engine is still up here.
    // It is also declared first, and so outlives the containers.
    const auto UnregisterAll = [](auto& clippables) {
        for (auto& clippable : clippables)
            clippable.Unregister();
    };
    UnregisterAll(spheres);
    UnregisterAll(boxes);
    UnregisterAll(pieces);
    for (GROcclusionPrim& wall : walls)
        gpClippingMgrPtr->UnregisterOccluder(&wall);
}

GRClipCam& TestClipWorld::AddCamera(const BUMatrix& pose, u32 uiMask)
{
    GRClipCam& camera = *gpClippingMgrPtr->GetClipCam(gpClippingMgrPtr->AllocClipCam());
    camera.muiFlags = kClipCamFlag_Main;
    camera.muiRenderCamMask = uiMask;
    camera.mfFoVDistanceMultiplier = 1.0f;
    Place(camera, pose);
    return camera;
}

void TestClipWorld::Place(GRClipCam& camera, const BUMatrix& pose)
{
    // Sets all that depends on the pose and starts the planes afresh, so it can also move a camera
    // that is already in use.
    camera.mViewPos = camera.mRefPos = pose.Trans();
    camera.mRefAt = pose.TransformVector(kvAxisZ);

    // View-space points and outward normals: far, near, then the four sides. For the side with
    // normal (1, 0, -1), the point (2, 0, 1) gives 2 - 1 = 1 and is outside, while (0, 0, 1) gives
    // -1 and is inside.
    const std::pair<BUVector3, BUVector3> pointsAndNormals[] = {
        {{0, 0, 400}, {0, 0, 1}}, {{0, 0, 1}, {0, 0, -1}}, {kvZero, {-1, 0, -1}},
        {kvZero, {1, 0, -1}},     {kvZero, {0, -1, -1}},   {kvZero, {0, 1, -1}},
    };
    camera.muiPlaneCount = 0;
    for (const auto& [vPoint, vNormal] : pointsAndNormals) {
        camera.mPlanes[camera.muiPlaneCount++] = BUPlane::Through(
            pose.TransformPoint(vPoint), Normalized(pose.TransformVector(vNormal)));
    }

    // A row (x, y, z, 1) in view space becomes (x, y, z, z), so dividing by w gives x / z, which
    // is 1 at the edge where x = z.
    const BUMatrix divideByDepth{BUVector4{1, 0, 0, 0}, BUVector4{0, 1, 0, 0},
                                 BUVector4{0, 0, 1, 1}, BUVector4{0, 0, 0, 0}};
    camera.mViewProj = pose.Inverted() * divideByDepth;
}

GRClippableObjSphere& TestClipWorld::AddSphere(const BUSphere& sphere)
{
    // A deque does not move its elements when it grows at the end, so references handed out
    // earlier stay valid.
    GRClippableObjSphere& clippable = spheres.emplace_back();
    clippable.Register(GRClipObjType_3dObj);
    clippable.SetBoundingVolume(sphere);
    return clippable;
}

GRClippableBox& TestClipWorld::AddBox(const BUBox& box)
{
    GRClippableBox& clippable = boxes.emplace_back();
    clippable.Register(GRClipObjType_Web);
    clippable.SetBoundingVolume(box);
    return clippable;
}

GRClippableEnv& TestClipWorld::AddPiece(const BUBox& box, GRClipEnvType_e eType)
{
    GRClippableEnv& piece = pieces.emplace_back();
    piece.Register(eType, GRClippableRCMask::kDefaultRenderCamMask);
    piece.SetBoundingVolume(box);
    return piece;
}

GROcclusionPrim& TestClipWorld::AddWall(const BUMatrix& pose, float fHalfSize)
{
    const auto Corner = [&](float fX, float fY) {
        return pose.TransformPoint(BUVector3(fX, fY, 0.0f) * fHalfSize);
    };
    GROcclusionPrim& wall = walls.emplace_back();
    wall.OccPrim = {{Corner(-1, -1), Corner(1, -1), Corner(1, 1), Corner(-1, 1)},
                    BUPlane::Through(pose.Trans(), pose.TransformVector(kvAxisZ)),
                    4,
                    GRClipOccluder::kPrimFlag_MainCams};
    gpClippingMgrPtr->RegisterOccluder(&wall, GRClippableRCMask::kDefaultRenderCamMask);
    return wall;
}

void TestClipWorld::Clip(u32 uiFrames)
{
    for (u32 i = 0; i < uiFrames; ++i) {
        gpClippingMgrPtr->Clip();
        // Moved on by hand, so that successive passes see different frame numbers.
        ++gpEngineMgrPtr->muiFrameCount;
    }
}
