#pragma once

/// Plays movies. Owned by the engine root. The engine plays no movie yet.
class MVMovieMgr {
public:
    bool Init() { return true; }
    void Update(float) {}
    [[nodiscard]] bool IsStreamingMoviePlaying() const { return false; }
};

inline MVMovieMgr* gpMovieMgr = nullptr;
