#pragma once

#include "API/APIGraphicsTypes.h"
#include "API/APIResourceTypes.h"
#include "BaseUtils/Containers/BUHandle.h"
#include "BaseUtils/Containers/BUInlineArray.h"
#include "Engine/Graphics/Cameras/GRCamera.h"

class GRCameraFactory {
public:
    /// Null for a kind other than main and texture.
    [[nodiscard]] static GRCamera* CreateCamera(CameraTypes_e eType, u32 uiTexture,
                                                const BURect* pRect);
};

/// Gives the game cameras that are shown a render camera each, and once a frame updates these, puts
/// them in order and has their visibility worked out. Owned by the engine root; main thread only.
///
/// Objects keep state for four cameras, so main views and texture cameras share four slots. Main
/// views name theirs; texture cameras take what is free, from the top.
class GRCameraMgr {
public:
    static constexpr u32 kSlotCount = 4;
    static constexpr u32 kMaxHandles = 16;

    void Init() {}

    /// Makes a camera the main view of a slot, in place of whatever is there. Null empties it.
    void SetRenderCam(GOCamera* pCam, u32 uiSlot);

    /// Has a camera draw into a texture, by way of that part of the screen, and returns its slot.
    /// Without a texture it ends that. -1 if the camera is left without one.
    int SetTextureCam(GOCamera* pCam, ResourceHandle hTexture, const BURect* pRect);

    /// Drops every render camera that shows it.
    void RemoveRenderCam(const GOCamera* pCam);

    [[nodiscard]] GRCamera* FindGRCamera(const GOCamera* pCam,
                                         CameraTypes_e eMask = kCameraType_All) const;

    /// Where objects keep their state for the camera with that handle; -1 if there is none.
    [[nodiscard]] int GetRenderCamIdx(u32 uiHandle) const;

    void UpdateCameras();

    /// Deletes the released cameras that have waited long enough, or all of them.
    void FreeCameras(bool bForce);

    BUHandle<GRCamera, kMaxHandles> mCamHandles;
    GRCamera* mpCams[kSlotCount] = {};
    GOCamera* mpMainCams[kSlotCount] = {}; ///< Those of texture cameras too.
    u32 muiMainCamCount = 0;

    /// Shares a bit with the visibility flags of whatever a camera saw in the last pass.
    u32 muiMainCamClipMask = 0;

    /// In drawing order: the texture cameras first, as the main views may show their textures.
    BUInlineArray<GRCamera*, kMaxHandles> mpSortedCams[kScreen_Count];

private:
    GRCamera* AllocCam(u32 uiSlot, CameraTypes_e eType, u32 uiTexture, const BURect* pRect);
    void Bind(GRCamera* pRenderCam, GOCamera* pCam);
    void FreeCam(u32 uiHandle);
    void FreeChildrenCams(const GRCameraBC* pParent);
    int AddTextureCam(GOCamera* pCam, ResourceHandle hTexture, const BURect* pRect);

    void SortCameras();
    void AddCameras(Screens_e eScreen, CameraTypes_e eMask);
    void AddAfterChildren(Screens_e eScreen, GRCamera* pCam);
    void Clip();

    BUArray<GRCamera*> mpCamerasToFree{24, 8};
};

inline GRCameraMgr* gpCameraMgrPtr = nullptr;
