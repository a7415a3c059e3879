#pragma once

#include "API/APIHUDTypes.h"
#include "BaseUtils/Containers/BUDoubleList.h"

class BUStream;
class GLParamBlockArray;
class GOGameObj;
class GRHudCamera;
class LDChunk;

/// The bits of a HUD 3D object's flag word. It is active with the first two.
enum HUD3DObjFlags_e : u32 {
    kHUD3DObjFlag_Activated = 0x1,
    kHUD3DObjFlag_PackageActive = 0x2,
    kHUD3DObjFlag_InGame = 0x4, ///< Drawn by render cameras in the world, not in the HUD.
    kHUD3DObjFlag_Shown = 0x8,
    kHUD3DObjFlag_Paused = 0x10,
    kHUD3DObjFlags_Active = kHUD3DObjFlag_Activated | kHUD3DObjFlag_PackageActive,
    kHUD3DObjFlags_DrawnInHUD = kHUD3DObjFlags_Active | kHUD3DObjFlag_Shown,
};

/// A named member of a HUD 3D object: the CRC of the component's name, and of its 3D object.
struct HUD3DObjElementInfo {
    u32 uiElementCRC = 0;
    u32 uiObjectCRC = 0;
};

/// The portable part of a hierarchy of game objects (3D objects, emitters, lights, a camera) that
/// the logic shows in the HUD over the screen, from the hierarchy's own camera, or in the world.
/// Owned by its package; main thread only, but for loading.
class HUD3DObjBC {
public:
    explicit HUD3DObjBC(HUD3DObjHandle hThis);
    HUD3DObjBC(const HUD3DObjBC&) = delete;
    HUD3DObjBC& operator=(const HUD3DObjBC&) = delete;
    virtual ~HUD3DObjBC();

    [[nodiscard]] bool Load(LDChunk& chunk, BUStream& stream);
    [[nodiscard]] bool LoadParamBlock(LDChunk& chunk, BUStream& stream);
    /// After the package's objects exist: the root's CRC becomes its handle.
    void ResolveCRC();

    /// The 3D object of the named component; invalid if there is none.
    [[nodiscard]] GameObjHandle FindComponent(u32 uiCRC) const;
    static void PauseRecursive(GOGameObj* pObject, bool bPause);
    static void ActivateHierarchy(GOGameObj* pObject, bool bActive);

    void AddFlags(u32 uiFlags) { muiFlags = HUD3DObjFlags_e(muiFlags | uiFlags); }
    void RemoveFlags(u32 uiFlags) { muiFlags = HUD3DObjFlags_e(muiFlags & ~uiFlags); }
    [[nodiscard]] bool IsActive() const
    {
        return (muiFlags & kHUD3DObjFlags_Active) == kHUD3DObjFlags_Active;
    }
    [[nodiscard]] u32 GetPriority() const { return muiPriority; }
    void SetScreen(Screens_e eScreen) { mScreen = eScreen; }

    GameObjHandle mhRootGameObj = kGameObjHandleInvalid; ///< Its CRC until ResolveCRC.
    HUD3DObjFlags_e muiFlags{};
    u32 muiRenderCamMask = 0;
    u32 muiCRC = 0xFFFFFFFF;
    u32 muiPriority = 0;
    HUD3DObjHandle mhThis;
    Screens_e mScreen = kScreen_Count; ///< Of the list that holds it.
    BUVector2 mvHitTestPosition{0.0f, 0.0f};
    BUVector2 mvHitTestViewportSize{0.0f, 0.0f};
    GLParamBlockArray* mpParamBlocks = nullptr; ///< One reference held.
    HUD3DObjElementInfo* mpElemInfos = nullptr; ///< Owned.
    u32 muiElemInfoCount = 0;
};

/// The part of a HUD 3D object that draws it on the GPU.
class HUD3DObjImp : public HUD3DObjBC {
public:
    using HUD3DObjBC::HUD3DObjBC;
    /// Over the whole screen, in the next depth layer of `uiNbLayers`, which it takes; the camera
    /// has the hierarchy's view and lights already.
    void SpecificRender(GRHudCamera* pCamera, u32 uiNbLayers, u32& uiCurLayer);
};

/// A HUD 3D object, linked into its screen's list by priority while it is shown in the HUD.
class HUD3DObj final : public HUD3DObjImp, public BUDoubleListNode<HUD3DObj> {
public:
    using HUD3DObjImp::HUD3DObjImp;
    /// Leaves the manager's table of active objects.
    ~HUD3DObj() override;
};
