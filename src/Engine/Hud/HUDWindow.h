#pragma once

#include "API/APIHUDTypes.h"
#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Multithread/BUSpinLock.h"

class BUStream;
class GLParamBlockArray;
class HUD2DWindow;
class HUD3DWindow;
class HUDTextWindow;
class HUDWindow;
class LDChunk;
class RZRefResourceArrayRef;
class RZTexture;
struct CMHUDWnd;
struct CMHUD2DWnd;
struct CMHUD3DWnd;
struct CMHUDTextWnd;

/// The portable part of a window of the HUD: a rectangle placed in its parent's, with colours, a
/// clip, a rotation, a priority among its siblings and up to three attributes that it owns. The HUD
/// manager owns run-time windows and the packages own theirs; main thread only, but for the package
/// loader, which builds a package's windows before they join the tree.
///
/// Positions are fractions of the parent's rectangle (or of the screen's); the absolute rectangles
/// are pixels of the screen, x to the right and y down. Angles are radians.
class HUDWindowBC {
public:
    HUDWindowBC();
    HUDWindowBC(const HUDWindowBC&) = delete;
    HUDWindowBC& operator=(const HUDWindowBC&) = delete;
    /// Gives back the window's resource requests unless it keeps them, and deletes its attributes.
    /// The manager has already taken it out of the tree.
    virtual ~HUDWindowBC();

    /// Each child's language, then the text's.
    virtual void UpdateActiveLanguage();

    /// Copies a whole record; it does not link the window.
    void InitWndParams(const HUDWndParam& param);
    /// False for null. Set keeps the bits that only the manager changes, and asks for no resources.
    bool SetWndParams(const HUDWndParam* pParam);
    bool GetWndParams(HUDWndParam* pParam) const;

    /// Keeps bit 0x80 as it was, and asks for or gives back resources when visibility changes.
    void SetFlags(u32 uiFlags);
    [[nodiscard]] u32 GetFlags() const { return muiFlags; }
    [[nodiscard]] bool IsVisible() const
    {
        return (muiFlags & kHUDWndFlags_Shown) == kHUDWndFlags_Shown;
    }

    /// Inserts after the last child of no higher priority. With `bDetach` the child first leaves
    /// its parent. Refuses a child that is this window or one of its ancestors.
    void AddChild(HUDWindow* pChild, bool bDetach);
    bool RemoveChild(HUDWindow* pChild);
    void SetPriority(s32 iPriority);

    [[nodiscard]] HUDWindow* GetParent() const { return mpParent; }
    [[nodiscard]] HUDWndHandle GetHandle() const { return muiHandle; }
    [[nodiscard]] u32 GetOwnerPackage() const;
    /// 0 for the screen's root; also 0 for a window out of the tree.
    [[nodiscard]] Screens_e GetScreen() const;

    /// Colours and text of the window and its descendants are worked out again.
    void SetColorDirty();
    /// Refits best-fit text, here and below, once the window's names are resolved.
    void SetStringChanged(bool bChanged);

    /// The counted requests for the second-stage data of what the window uses.
    void LoadUsedResourcesDiscardableData(bool bStartup);
    void UnloadUsedResourcesDiscardableData();
    [[nodiscard]] bool IsUsedResourcesDiscardableDataLoaded() const;

    /// After the package's objects exist: the parent and the attributes' names become pointers.
    void ResolveCRC();

    // Package data. False, with a reason given through BUFail, for data that does not hold.
    [[nodiscard]] bool Load(LDChunk& chunk, BUStream& stream);
    [[nodiscard]] bool LoadRefResourceArray(LDChunk& chunk, BUStream& stream);
    [[nodiscard]] bool LoadParamBlock(LDChunk& chunk, BUStream& stream);

    // Layout. ComputePos reads the parent's results, so parents come first unless `bRecursive`.
    void ComputePos(bool bRecursive);
    /// Visible, not left out of a screenshot, and with a clip of more than half a pixel.
    [[nodiscard]] bool WillRender();
    /// Appends the hit windows from `uiCurrentFound` on, a window before its descendants; returns
    /// how many it appended.
    u32 HitTest(BUVector2 vPosition, HUDWindow** ppWindowsFound, u32 uiMaxFound,
                u32 uiCurrentFound);
    /// Turns a point of the screen (pixels) about a centre, undistorted on non-square pixels.
    static void RotatePoint(BUVector2& vPos, float fAngle, BUVector2 vCentre);

    /// For the drawing and for the tables, which read and write the fields directly.
    HUDWindow* Self();
    const HUDWindow* Self() const;

    BURect mPos{0.0f, 0.0f, 1.0f, 1.0f};
    HUDAlignment mAnchorAlign;
    float mfDeltaParallax = 0.0f;
    float mfTotalParallax = 0.0f;
    BURect mClipRect{0.0f, 0.0f, 1.0f, 1.0f};
    HUDWndFlags_e muiFlags = kHUDWndFlag_None;
    s32 miPriority = 0;
    HUDWndHandle muiHandle = kHUDWndHandleInvalid;
    u32 muiPackageId = 0;
    HUDTextWindow* mpTextAttribute = nullptr;
    HUD2DWindow* mp2DAttribute = nullptr;
    HUD3DWindow* mp3DAttribute = nullptr;
    HUDWindow* mpParent = nullptr;
    HUDWindow* mpChild = nullptr;
    HUDWindow* mpNext = nullptr;
    /// The parent as the record named it (a handle, or a package window's CRC) until ResolveCRC.
    HUDWndHandle muiRawParent = kHUDWndHandleInvalid;
    BURect mAbsPos;
    BURect mAbsClipRect;
    BUVector4 mBaseColor[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    BUVector4 mVisibleColor[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    u32 mVisibleColorCache[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    bool mbColorDirty = true;
    bool mbStringChanged = false;
    bool mbCRCResolved = true;
    bool mbClippingToParent = false;
    float mfRotation = 0.0f;
    BUVector2 mRotationPivot{0.5f, 0.5f};
    u32 muiCRC = 0xFFFFFFFF;
    u32 muiSourceCRC = 0xFFFFFFFF;
    RZRefResourceArrayRef* mpRefResourceArrayRef = nullptr; ///< One reference held.
    s32 miRefResourceArrayRefCount = 0;
    BUSpinLock mSetFlagLock;
    GLParamBlockArray* mpParamBlocks = nullptr; ///< One reference held.

    /// Package data into the records that windows are made from.
    static void InitParams(HUDWndParam* pOut, const CMHUDWnd& wnd);
    static void InitParams2D(HUD2dWndParam* pOut, const CMHUDWnd& wnd, const CMHUD2DWnd& wnd2D);
    static void InitParamsText(HUDTextWndParam* pOut, const CMHUDWnd& wnd,
                               const CMHUDTextWnd& text);
    static void InitParams3D(HUD3dWndLoadParam* pOut, const CMHUDWnd& wnd, const CMHUD3DWnd& wnd3D);

private:
    [[nodiscard]] bool IsAncestorOrSelf(const HUDWindowBC* pWindow) const;
    void InsertChild(HUDWindow* pChild);
    void ComputeClip(const BURect& reference);
    void ComputeColors(const BURect& reference);
    [[nodiscard]] bool InheritsColors() const;
    [[nodiscard]] bool LoadVariant(LDChunk& variant, BUStream& stream, bool& bAccepted);
    [[nodiscard]] bool LoadAttribute(LDChunk& attribute, BUStream& stream, const CMHUDWnd& wnd);
};

/// The part of a window that draws it on the GPU.
class HUDWindowImp : public HUDWindowBC {
public:
    ~HUDWindowImp() override = default;
    void UpdateActiveLanguage() override { HUDWindowBC::UpdateActiveLanguage(); }
    /// The 2D attribute's mask and its four coordinates; null without one.
    [[nodiscard]] virtual RZTexture* GetMaskTexture() const;
    [[nodiscard]] virtual const BUVector2* GetMaskCoord() const;

    /// The window and its descendants, those of negative priority under it. `uiCurLayer` counts the
    /// depth layers of 3D content used so far, of `uiNbLayers`.
    void RenderHierarchy(u32 uiNbLayers, u32& uiCurLayer);
    /// The 2D attribute, then the 3D view, then the text.
    void SpecificRender(u32 uiNbLayers, u32& uiCurLayer);
    void DrawBackground() const;
};

/// A window of the HUD. Objects come from a pool that grows; `new` gives null when memory runs out.
class HUDWindow : public HUDWindowImp {
public:
    BU_POOLED(HUDWindow, 16, 1536, 128, kMemoryHeap_Main);

    /// Give the window an attribute made from the default record of its kind. The window must not
    /// have one of that kind yet.
    HUD2DWindow* Create2DAttribute();
    HUD3DWindow* Create3DAttribute();
    HUDTextWindow* CreateTextAttribute();
};

inline HUDWindow* HUDWindowBC::Self()
{
    return static_cast<HUDWindow*>(this);
}
inline const HUDWindow* HUDWindowBC::Self() const
{
    return static_cast<const HUDWindow*>(this);
}
