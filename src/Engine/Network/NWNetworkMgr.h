#pragma once

struct NWPlatformInit {
    static bool PreInit() { return true; }
};

/// Runs online and local play. Owned by the engine root. The engine makes no connection yet.
class NWNetworkMgr {
public:
    bool Init() { return true; }
    void BeginFrame() {}
    void Update(float) {}
    void EndFrame() {}
    void Stop() {}
    [[nodiscard]] bool HasConnectionTask() const { return false; }
};

inline NWNetworkMgr* gpNetworkMgrPtr = nullptr;
