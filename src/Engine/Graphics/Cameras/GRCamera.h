#pragma once

#include "Engine/Graphics/Cameras/GRCameraBC.h"
#include "Platform/GX/GXEnums.h"

class GO3dObj;
class GOProcMesh;
class GROctreeObjInstance;
class GROctreePrim;

/// A camera that takes part in the frame, which calls SetupCam, Render and PostRender in turn.
class GRCamera : public GRCameraBC {
public:
    /// Called when the camera is bound, and again whenever its rectangle changes.
    virtual void Init(u32);

    /// Once a frame, before visibility. False would have the camera released.
    virtual bool Update();

    virtual void SetupCam() {}
    virtual void Render() {}
    virtual void PostRender() {}

    [[nodiscard]] GXProjectionType GetProjectionType() const
    {
        return IsPerspective() ? GX_PERSPECTIVE : GX_ORTHOGRAPHIC;
    }

    /// Leaves something for the distortion pass to draw. Adding it again changes nothing.
    void AddToDistortionList(GO3dObj* pObj);
    void AddToDistortionList(GROctreePrim* pPrim);
    void AddToDistortionList(GROctreeObjInstance* pInstance);
    void AddToDistortionList(GOProcMesh* pMesh);

    /// Forgets the four lists, without touching what was on them.
    void ClearDistortionLists();

    // Each list runs through its elements' `mpNextDistortionList`, and ends with null.
    GO3dObj* mpDistortion3dObjList = nullptr;
    GROctreePrim* mpDistortionOctreePrimList = nullptr;
    GROctreeObjInstance* mpDistortionOctreeInstanceList = nullptr;
    GOProcMesh* mpDistortionProcMeshList = nullptr;
};

/// Draws the world into its rectangle of the screen.
class GRMainCamera : public GRCamera {
public:
    GRMainCamera();

    bool Update() override;
    void SetupCam() override;
    void Render() override;

    // The shadow set-up fills these for each frame.
    u32 muiNum3dObjShadowCasters = 0;
    GO3dObj** mpp3dObjShadowCasters = nullptr;
};

/// The HUD's own camera, for its 3D windows.
class GRHudCamera final : public GRMainCamera {
public:
    GRHudCamera()
    {
        mCameraType = kCameraType_HUD;
        mfNear = 0.05f;
        mfFar = 1000.0f;
    }
};
