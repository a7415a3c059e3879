#pragma once

/// The place of the toy portal in the frame. Owned by the engine root. It drives no device.
class PPPortalDriver {
public:
    bool Init() { return true; }
    void Update() {}
};

inline PPPortalDriver* gpPortalDriverPtr = nullptr;
