#pragma once

/// The ring of memory that the GPU reads each frame. It has no memory yet.
class GRDynBufferMgr {
public:
    void Init() {}
};

inline GRDynBufferMgr* gpDynBufMgr = nullptr;
