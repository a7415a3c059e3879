#pragma once

/// Runs Lua scripts. Owned by the engine root. It has no environments yet.
class SCScriptMgr {
public:
    void Init() {}
};

inline SCScriptMgr* gpScriptMgrPtr = nullptr;
