#pragma once

#include "API/APIGraphicsTypes.h"
#include "API/APIHUDTypes.h"
#include "API/APIPackageTypes.h"
#include "BaseUtils/Containers/BUHash.h"
#include "BaseUtils/Containers/BUMTHash.h"
#include "BaseUtils/Math/BURect.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"

class HUDWindow;

/// The names of one package's strings.
struct HUDStringCRCTableByPak : BUListNode<HUDStringCRCTableByPak> {
    BU_POOLED(HUDStringCRCTableByPak, 16, 16, 16, kMemoryHeap_Main);

    explicit HUDStringCRCTableByPak(u32 uiPakId) : muiPakId(uiPakId) {}
    [[nodiscard]] u32 GetKey() const { return muiPakId; }

    u32 muiPakId;
    BUMTHash<u32, StringHandle, 4096> mHash{79};
};

/// Keeps the heads-up display. Owned by the engine root. It knows the names of strings, windows and
/// 3D objects, which any thread may ask for, but has no tree of windows yet.
class HUDMgr {
public:
    /// Prepares the pools of the window classes.
    static void StaticInit() {}
    void UpdateActiveLanguage() {}

    /// For Render: every window.
    static constexpr HUDWndHandle kAllWindows = 0xFFFFFFFE;
    void Render(HUDWndHandle) {}

    /// A name that the package has already takes the new handle.
    void AddStringCRC(u32 uiCRC, StringHandle hString);
    [[nodiscard]] StringHandle FindString(u32 uiPackageID, u32 uiCRC);
    [[nodiscard]] StringHandle FindStringInAnyPackage(u32 uiCRC);

    /// Forgets the names of a package's strings, windows and 3D objects.
    void RemoveCRCFromPak(u32 uiPackageID);

    [[nodiscard]] HUDWindow* FindWindowFromCRC(u32) { return nullptr; }
    void DestroyWin(HUDWindow* pWindow, bool);
    void DestroyWinFromPackage(u32) {}

    BURect mScreenViewport[kScreen_Count] = {}; ///< The graphics manager sets it.
    BUMTHash<u32, HUDWndHandle, 1024> mHUDWndCRCHash{109};
    BUMTHash<u32, HUD3DObjHandle, 256> mHUD3DObjCRCHash{64};

private:
    BUCriticalSection mStringCRCLock;
    BUHash<HUDStringCRCTableByPak> mStringCRCHash{13};
};

inline HUDMgr* gpHUDMgrPtr = nullptr;
