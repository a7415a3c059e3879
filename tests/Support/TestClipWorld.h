#pragma once

#include "Engine/Graphics/Clipping/GRClippingMgr.h"
#include "Support/TestEngine.h"
#include "Support/TestRandom.h"

#include <deque>

/// Bare clippables, occluders and clip cameras, with visibility passes that draw nothing.
class TestClipWorld {
public:
    ~TestClipWorld();

    /// A camera with a view of 90 degrees that reaches from 1 to 400.
    GRClipCam& AddCamera(const BUMatrix& pose = BUMatrix::Identity(), u32 uiMask = 1);
    static void Place(GRClipCam& camera, const BUMatrix& pose);

    GRClippableObjSphere& AddSphere(const BUSphere& sphere);
    GRClippableBox& AddBox(const BUBox& box);
    GRClippableEnv& AddPiece(const BUBox& box, GRClipEnvType_e eType = GRClipEnvType_Mesh);

    /// A square occluder in the pose's xy plane.
    GROcclusionPrim& AddWall(const BUMatrix& pose, float fHalfSize);

    void Clip(u32 uiFrames = 1);

    TestEngine engine;
    TestRandom random;
    std::deque<GRClippableObjSphere> spheres;
    std::deque<GRClippableBox> boxes;
    std::deque<GRClippableEnv> pieces;
    std::deque<GROcclusionPrim> walls;
};
