#pragma once

/// Stands for the animation jobs, which need no shared state on one processor.
class ANAnimJobsMgr {};

inline ANAnimJobsMgr* gpAnimJobsMgrPtr = nullptr;
