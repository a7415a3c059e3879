#pragma once

#include "BaseUtils/Containers/BUDoubleList.h"
#include "Engine/Hud/HUD3DObj.h"
#include "Engine/Hud/HUDWindow.h"

class GRHudCamera;

/// The root of a screen's windows, and the list of the HUD 3D objects shown on that screen, in
/// ascending priority. Owned by the HUD manager; main thread only.
class HUDRootWindowBC : public HUDWindow {
public:
    explicit HUDRootWindowBC(Screens_e eScreen) : mScreen(eScreen) {}

    /// The package's objects leave the list, deactivated.
    void CleanupPak(u32 uiPackageID);
    /// Links after the last object of no higher priority.
    void InsertObject(HUD3DObj* pObj);
    void RemoveObject(HUD3DObj* pObj);

    Screens_e mScreen;
    BUDoubleList<HUD3DObj> mHUD3DObjs;
};

/// The part of a root that draws its HUD 3D objects, which take one depth layer together.
class HUDRootWindowImp : public HUDRootWindowBC {
public:
    using HUDRootWindowBC::HUDRootWindowBC;
    void Render3DObjects(GRHudCamera& camera, u32& uiNbLayers, u32& uiCurLayer);
    static void Render3DObject(GRHudCamera& camera, HUD3DObj* pObj, u32 uiNbLayers, u32 uiCurLayer);
};

class HUDRootWindow final : public HUDRootWindowImp {
public:
    BU_POOLED(HUDRootWindow, 16, 4, 4, kMemoryHeap_Main);
    using HUDRootWindowImp::HUDRootWindowImp;
};
