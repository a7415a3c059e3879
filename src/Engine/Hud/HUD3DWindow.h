#pragma once

#include "API/APIHUDTypes.h"
#include "BaseUtils/Math/BUMatrix.h"

class HUDWindow;
struct GetObjParams;

/// The portable part of a window's view of one game object (a 3D object or an emitter), drawn
/// through the HUD's camera in front of the world. Owned by its window; main thread only.
class HUD3DWindowBC {
public:
    HUD3DWindowBC(const HUD3dWndParam& param, HUDWindow* pOwner);
    HUD3DWindowBC(const HUD3dWndLoadParam& param, HUDWindow* pOwner);
    HUD3DWindowBC(const HUD3DWindowBC&) = delete;
    HUD3DWindowBC& operator=(const HUD3DWindowBC&) = delete;
    /// Leaves the object marked as shown in the HUD.
    virtual ~HUD3DWindowBC() = default;

    /// Shows the object, inactive ones too, and marks it and its descendants as in the HUD.
    void SetObj(GameObjHandle hObj, GetObjParams* pParams);
    void RemoveObj();

    bool SetWndParams(const HUD3dWndParam* pParam);
    bool SetWndLoadParams(const HUD3dWndLoadParam* pParam);
    bool GetWndParams(HUD3dWndParam* pParam) const;
    void ResolveCRC();
    void Copy(HUD3DWindowBC*) const {}

    /// The projection of a window whose shape on the display is `fRatio` (width over height):
    /// depth from 0 to 1 between 0.05 and 1000, parallel when the field of view is 0.
    [[nodiscard]] BUMatrix GetProjection(float fRatio) const;
    /// The view that keeps the object where it would be if the window were not clipped.
    static void GenerateViewMat(BUMatrix& view, BUVector3& vEye, const BUMatrix& projection,
                                float fRatio, const BUVector3& vScale, const BURect& absPos,
                                const BURect& absVisible);
    /// A point of the view in the window: fractions (flags 0), window pixels (0x2) or screen
    /// pixels (0x3).
    void Wnd3DGetScreenCoordFrom3d(HUDScreenCoordFlags_e uiFlags, BUVector3 v3dPos,
                                   BUVector2* pvScreenCoord) const;
    /// The window's shape on the display, of the given screen's pixels.
    [[nodiscard]] float GetDisplayRatio(Screens_e eScreen) const;

    HUDWindow* mpHudWindow;
    GameObjHandle muiObjHandle = kGameObjHandleInvalid;
    BUVector3 mScale{1.0f, 1.0f, 1.0f};
    BUVector3 mObjPosition{0.5f, 0.5f, 1.0f}; ///< x and y as fractions of the window.
    float mfFOVAngle = 0.0f;                  ///< Vertical, radians.
    u32 muiObjCRC = 0xFFFFFFFF;
};

/// The part of a 3D view that draws it on the GPU.
class HUD3DWindowImp : public HUD3DWindowBC {
public:
    using HUD3DWindowBC::HUD3DWindowBC;
    /// In the next depth layer of `uiNbLayers`, which it takes.
    void SpecificRender(u32 uiNbLayers, u32& uiCurLayer);
};

class HUD3DWindow final : public HUD3DWindowImp {
public:
    using HUD3DWindowImp::HUD3DWindowImp;
};
