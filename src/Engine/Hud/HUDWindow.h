#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APIHUDTypes.h"

class BUStream;
class LDChunk;

enum HUDWindowFlags_e : u32 {
    kHUDWndFlag_Visible = 0x1,
    kHUDWndFlag_PackageActive = 0x400,
};

/// Lets a window show a game object. It shows none yet.
class HUD3DWindow {
public:
    void SetObj(GameObjHandle hObj, GetObjParams*) { mhObj = hObj; }

    GameObjHandle mhObj = kGameObjHandleInvalid;
};

/// A rectangle of the heads-up display. It reads and shows nothing yet.
class HUDWindow {
public:
    void InitWndParams(const HUDWndParam&) {}
    [[nodiscard]] bool Load(LDChunk&, BUStream&) { return true; }
    [[nodiscard]] bool LoadRefResourceArray(LDChunk&, BUStream&) { return true; }
    [[nodiscard]] bool LoadParamBlock(LDChunk&, BUStream&) { return true; }
    void ResolveCRC() { mbCRCResolved = true; }
    void LoadUsedResourcesDiscardableData(bool) {}
    void SetText(const char16_t*) {}
    void SetFlags(u32 uiFlags) { muiFlags = uiFlags; }

    u32 muiFlags = 0;
    u32 muiCRC = 0;
    HUDWindow* mpParent = nullptr;
    HUD3DWindow* mp3DAttribute = nullptr;
    bool mbCRCResolved = false;
};
