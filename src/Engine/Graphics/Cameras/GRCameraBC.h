#pragma once

#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Math/BUMatrix.h"
#include "BaseUtils/Math/BURect.h"
#include "Engine/Graphics/GRLight.h"

class GOCamera;

/// A camera's kind; also a filter of kinds.
enum CameraTypes_e : u32 {
    kCameraType_Main = 0x1,
    kCameraType_Shadow = 0x2,
    kCameraType_Reflection = 0x4,
    kCameraType_Texture = 0x8,
    kCameraType_HUD = 0x10,
    kCameraType_All = 0xFFFFFFFF,
};

/// The bits of GRCameraBC::muiFlags.
enum GRCameraFlags_e : u32 {
    kGRCameraFlag_Perspective = 0x1,
    kGRCameraFlag_Mirrored = 0x100,
    kGRCameraFlag_Ready = 0x10000000,
};

/// In place of a camera's handle or one of its indices.
inline constexpr u32 kGRCameraInvalid = 0xFFFFFFFF;

/// The renderer's view of a game camera: once a frame it copies the camera's state and works out
/// the projection and the frustum. Owned by the camera manager or the HUD; main thread only.
///
/// A camera looks down its +z, and projects depth to 0 at the near plane and 1 at the far one.
class GRCameraBC {
public:
    static constexpr u32 kMaxClipPlanes = 12;

    GRCameraBC() = default;
    GRCameraBC(const GRCameraBC&) = delete;
    GRCameraBC& operator=(const GRCameraBC&) = delete;
    virtual ~GRCameraBC() = default;

    [[nodiscard]] virtual bool IsReady() const { return muiFlags & kGRCameraFlag_Ready; }
    [[nodiscard]] virtual bool IsAMainCamera() const { return false; }
    [[nodiscard]] bool IsPerspective() const { return muiFlags & kGRCameraFlag_Perspective; }
    [[nodiscard]] bool IsMirrored() const { return muiFlags & kGRCameraFlag_Mirrored; }

    /// Null unbinds.
    void SetGOCamInternal(GOCamera* pGOCam);

    /// Whether there is a game camera, and it is active and in the world.
    [[nodiscard]] bool IsGOCamActive() const;

    /// Pulls the game camera's state. False, changing nothing, unless that is active.
    bool UpdateBaseCamera();

    /// Takes the camera's own world transform. Unless forced, rows that hardly moved are kept.
    void SetViewMatrix(const BUMatrix& world, bool bForce);

    /// These store their arguments and rebuild the frustum; the first takes it from mProjMatrix.
    void SetPerspective(float fFOV, float fAspectRatio, float fNear, float fFar);
    void SetOrtho(BURect rect, float fNear, float fFar);

    /// Writes the six planes of a camera with that world transform and projection.
    static void ComputeClipPlane(const BUMatrix* pView, const BUMatrix* pProj, BUPlane* pPlanes);

    /// Turns a distance into one that gives the same size on screen at any field of view.
    [[nodiscard]] float GetFoVDistanceMultiplier() const;
    [[nodiscard]] const BUVector3& GetRefPos() const { return mvRefPos; }

    /// How far a point lies ahead of the camera.
    [[nodiscard]] float GetViewDepth(const BUVector3& vPoint) const
    {
        return Dot(vPoint - mvRefPos, mViewMatrix.At());
    }

    /// The first child, and the next sibling, of one of these kinds.
    [[nodiscard]] GRCameraBC* GetChild(CameraTypes_e eMask) const;
    [[nodiscard]] GRCameraBC* GetSibling(CameraTypes_e eMask) const;

    GOCamera* mpGOCam = nullptr;
    BURect mViewRect{0.0f, 0.0f, 1.0f, 1.0f}; ///< In pixels.
    BUMatrix mViewMatrix{true};               ///< The camera's world transform, not its inverse.
    BUMatrix mProjMatrix{true};
    BUPlane* mpReflectionClipPlane = nullptr;
    BUVector4 mObliqueVector{};

    /// In world space, with normals pointing out: far, near, left, right, bottom, top.
    BUPlane mClippingPlanes[kMaxClipPlanes] = {};
    u32 muiClipPlaneCount = 0;

    float mfFOV = 0.0f; ///< Vertical, in radians.
    float mfHalfFOVTan = 0.0f;
    float mfAspectRatio = 0.0f;
    float mfNear = 0.0f;
    float mfFar = 0.0f;
    u32 muiShadowCount = 0;
    float mfShadowmapEpsilon = 1e-5f;
    float mfShadowmapDist = 1e-5f;
    float mfEnvInstanceRenderThreshold = 0.0f;
    float mf3dObjRenderThreshold = 0.0f;
    u32 muiRenderMask = 0; ///< It sees only what shares a bit with this.
    BUVector3 mvRefPos{};  ///< Distances are measured from here.
    u32 muiFlags = 0;
    u32 muiHandle = kGRCameraInvalid;
    u32 muiClipCamHandle = kGRCameraInvalid;
    u32 muiIdx = kGRCameraInvalid;         ///< Its slot in the camera manager.
    u32 muiLightingIdx = kGRCameraInvalid; ///< 0 to 3: where objects keep their state for it.
    u32 muiGameObjCamIdx = kGRCameraInvalid;
    CameraTypes_e mCameraType = kCameraType_Main;

    // The light manager fills these after clipping.
    BUArray<GRLight> mActiveAmbientLights{0, 4};
    BUArray<GRLight> mActiveIrradianceEnvLights{0, 4};
    BUArray<GRLight> mActiveDirLights{0, 4};
    BUArray<GRLight> mActivePointLigthts{0, 16};
    BUArray<GRLight> mActiveSpotLights{0, 16};
    BUArray<GRLight> mActiveAreaLights{0, 16};

    GRCameraBC* mpParent = nullptr;
    GRCameraBC* mpChild = nullptr;
    GRCameraBC* mpNext = nullptr; ///< The next sibling.
    u32 muiDeleteDelay = 5;       ///< Frames between its release and its deletion.

private:
    void SetFOV(float fFOV);
    [[nodiscard]] BUMatrix BuildParallelProjection() const;
    [[nodiscard]] BUMatrix BuildPerspectiveProjection() const;
    void ApplyZoom(bool bParallel);
};
