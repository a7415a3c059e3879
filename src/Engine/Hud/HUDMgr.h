#pragma once

#include "API/APIGraphicsTypes.h"
#include "API/APIHUDTypes.h"
#include "API/APIPackageTypes.h"
#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Containers/BUHandle.h"
#include "BaseUtils/Containers/BUHash.h"
#include "BaseUtils/Containers/BUMTHash.h"
#include "BaseUtils/Math/BURect.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"

class GOCamera;
class GOGameObj;
class GOLight;
class GRHudCamera;
class HUD3DObj;
class HUDRootWindow;
class HUDWindow;
struct GetObjParams;

/// The names of one package's strings.
struct HUDStringCRCTableByPak : BUListNode<HUDStringCRCTableByPak> {
    BU_POOLED(HUDStringCRCTableByPak, 16, 24, 12, kMemoryHeap_Main);

    explicit HUDStringCRCTableByPak(u32 uiPakId) : muiPakId(uiPakId) {}
    [[nodiscard]] u32 GetKey() const { return muiPakId; }

    u32 muiPakId;
    BUMTHash<u32, StringHandle, 4096> mHash{79};
};

/// The portable part of the HUD's owner: the root of the window tree, the handles of windows made
/// at run time, the screen area in which the HUD is laid out, the cameras of its 3D content, a
/// window of default attributes, and the names of windows, HUD 3D objects and strings, which the
/// package loader fills from its own thread. All else runs on the main thread.
class HUDMgrBC {
public:
    HUDMgrBC();
    HUDMgrBC(const HUDMgrBC&) = delete;
    HUDMgrBC& operator=(const HUDMgrBC&) = delete;
    /// The root's children are only detached: packages destroy their own windows.
    ~HUDMgrBC();

    /// Prepares the pools of the window classes; before any manager is made.
    static void StaticInit();

    /// Null when the handle names no window (see HUDWndHandle).
    [[nodiscard]] HUDWindow* GetWindow(HUDWndHandle hWindow) const;
    [[nodiscard]] HUDRootWindow* GetRoot(Screens_e eScreen = kScreen_Main) const
    {
        return mpGlobalRoot[eScreen];
    }

    /// A run-time window under the parent, hidden; null when the parent does not resolve. With a
    /// full handle table the window still joins the tree, with the handle 0x80000000.
    HUDWindow* CreateWin(HUDWndHandle hParent, s32 iPriority, u32 uiPackageId,
                         const char* zName = nullptr);
    HUDWindow* CreateWin(HUDWndTypesDeprecated_e eType, HUDWndHandle hParent, s32 iPriority,
                         u32 uiPackageId, const char* zName = nullptr);
    /// Destroys the window and those of its descendants of the same package (with `bFromGL`, the
    /// run-time ones only); the others are detached. False for null.
    bool DestroyWin(HUDWindow* pWindow, bool bFromGL);
    /// A hidden copy of the window and its subtree under the parent; null when none can be made.
    /// A parent inside the subtree gets a copy of the subtree as it was before the copy joined it.
    HUDWindow* CopyWin(HUDWindow* pSource, HUDWndHandle hParentOfCopy);
    void DestroyWinFromPackage(u32 uiPackageID);
    void DestroyWinFromPackageHierarchy(u32 uiPackageID, HUDWindow* pStart);

    /// Forgets the names of a package's strings, windows and 3D objects, and takes its 3D objects
    /// off the screens.
    void RemoveCRCFromPak(u32 uiPackageID);

    /// The topmost hit-testable window under a point given in fractions of the screen; null if
    /// none.
    [[nodiscard]] HUDWindow* RequestHitTest(BUVector2 vPoint, Screens_e eScreen);

    void UpdateActiveLanguage();

    /// Gives the HUD camera the HUD lights that the mask selects.
    void UpdateHudCamera(Screens_e eScreen, u32 uiLightMask);
    /// For lights that carry the HUD flag, as they register and unregister.
    void AddHUDLight(GOLight* pLight);
    void RemoveHUDLight(GOLight* pLight);

    /// A name that the package has already takes the new handle.
    void AddStringCRC(u32 uiCRC, StringHandle hString);
    [[nodiscard]] StringHandle FindString(u32 uiPackageID, u32 uiCRC);
    [[nodiscard]] StringHandle FindStringInAnyPackage(u32 uiCRC);

    /// The window of a package's name; null when there is none.
    [[nodiscard]] HUDWindow* FindWindowFromCRC(u32 uiCRC) const;
    [[nodiscard]] HUDWndHandle FindWindowHandleFromCRC(u32 uiCRC) const;

    // HUD 3D objects; each does nothing (false, none) for a handle that resolves to nothing.

    [[nodiscard]] static HUD3DObj* GetHUD3DObj(HUD3DObjHandle hObj);
    bool Activate3DObjectInHUD(HUD3DObjHandle hObj, Screens_e eScreen);
    bool Activate3DObjectInGame(HUD3DObjHandle hObj, u32 uiRenderCamMask);
    void Deactivate3DObject(HUD3DObjHandle hObj);
    [[nodiscard]] Screens_e GetHUD3DObjScreen(HUD3DObjHandle hObj) const;
    void SetHUD3DObjScreen(HUD3DObjHandle hObj, Screens_e eScreen);
    void SetHUD3DObjRenderCamMask(HUD3DObjHandle hObj, u32 uiMask);
    /// A copy in the source's package, sharing its parameter blocks; null when the package is full.
    HUD3DObj* Copy(HUD3DObj* pSource);
    /// The hierarchy's first camera, its lights and the objects that can be drawn, depth first.
    static void GetRenderObjects(GOGameObj* pRoot, GOCamera*& rpCamera, GOLight** ppLights,
                                 u32 uiLightsArrayLen, GOGameObj** ppObjects, u32 uiObjectsArrayLen,
                                 u32& ruiLightsCount, u32& ruiObjectsCount);
    /// The active HUD 3D object whose hierarchy holds the game object; invalid if none.
    [[nodiscard]] HUD3DObjHandle Get3DObjOwner(GameObjHandle hObj, GetObjParams* pParams) const;
    u32 GetHUD3DObjHandles(HUD3DObjHandle* pArrayToFill, u32 uiCapacity) const;

    static constexpr u32 kMaxActive3DObjects = 16;
    static constexpr u32 kHitTestCapacity = 100;

    HUDRootWindow* mpGlobalRoot[kScreen_Count] = {};
    BUHandle<HUDWindow, 2048> sRTCWndHandles;
    BURect mScreenViewport[kScreen_Count] = {}; ///< Pixels; the graphics manager sets it.
    GRHudCamera* mpHUDCamera[kScreen_Count] = {};
    GRHudCamera* mp3DObjCamera = nullptr;
    HUDWindow* mpDefaultWindow = nullptr; ///< Out of the tree, with one default attribute of each.
    BUMTHash<u32, HUDWndHandle, 1024> mHUDWndCRCHash{109};
    BUMTHash<u32, HUD3DObjHandle, 256> mHUD3DObjCRCHash{64};
    BUArray<GOLight*> mLightArray{0, 4};
    BUCriticalSection mLightArrayCS;
    BURect mZoomRect{0.0f, 0.0f, 1.0f, 1.0f};
    HUD3DObj* mHUD3DObjActive[kMaxActive3DObjects] = {};

private:
    HUDWindow* MakeWindow(HUDWndTypesDeprecated_e eType, HUDWndHandle hParent, s32 iPriority,
                          u32 uiPackageId);
    void FreeHandle(HUDWindow* pWindow);
    HUDWindow* CopySubtree(HUDWindow* pSource, HUDWndHandle hParentOfCopy,
                           const HUDWindow* pTopCopy);
    void AddActive3DObj(HUD3DObj* pObj);
    void RemoveActive3DObj(const HUD3DObj* pObj);
    void MoveToScreen(HUD3DObj* pObj, Screens_e eScreen);

    BUCriticalSection mStringCRCCS;
    BUHash<HUDStringCRCTableByPak> mStringCRCHash{13};

    friend class HUD3DObj;
};

/// The part of the manager that draws the HUD over the frame, once a frame, after the world.
class HUDMgrImp : public HUDMgrBC {
public:
    /// The window and its subtree; for a root, its HUD 3D objects first.
    void Render(HUDWndHandle hWindow);
    /// Counts the visible 3D views below the window, and gathers their area and light masks.
    void UpdateHuds(HUDWindow* pWindow, BURect* pHud3DRect, u32* puiHud3DLightMask);

    u32 muiNbHud3DActive = 0; ///< 3D views drawn this frame.
};

/// Keeps the heads-up display. Owned by the engine root.
class HUDMgr final : public HUDMgrImp {
public:
    /// For Render: every window.
    static constexpr HUDWndHandle kAllWindows = kHUDWndHandleRoot;
};

inline HUDMgr* gpHUDMgrPtr = nullptr;
