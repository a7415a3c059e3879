#pragma once

/// Watches the disc drive for the disc worker. It does not poll the drive yet, so it never knows of
/// an error: a read simply waits in the drive until the disc is back.
class GEIOErrorThread {
public:
    [[nodiscard]] bool IsDummyReadRequested() const { return false; }
    [[nodiscard]] bool HasDiscError() const { return false; }

    /// A real read has used the drive: arms the dummy reads and resumes status polling.
    void OnDiscRead() {}
    void SuspendStatusPolling() {}
};

/// Tells the player and the logic of disc errors. Owned by the engine root. It tells of none yet.
class GEErrorHandlerWii {
public:
    /// Called after each flip; this console has nothing to do then.
    static void PostFlip() {}

    GEIOErrorThread mErrorThread;
};

/// Null until the console layer has been initialised.
inline GEErrorHandlerWii* gpErrorHandlerPtr = nullptr;
