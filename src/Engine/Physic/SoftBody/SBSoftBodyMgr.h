#pragma once

/// Keeps ropes, cloth and soft meshes. Owned by the engine root. It has none yet.
class SBSoftBodyMgr {};

inline SBSoftBodyMgr* gpSoftBodyMgrPtr = nullptr;
