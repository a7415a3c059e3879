#pragma once

/// Keeps the windows of the heads-up display. Owned by the engine root. It has none yet.
class HUDMgr {
public:
    /// Prepares the pools of the window classes.
    static void StaticInit() {}
    void UpdateActiveLanguage() {}
};

inline HUDMgr* gpHUDMgrPtr = nullptr;
