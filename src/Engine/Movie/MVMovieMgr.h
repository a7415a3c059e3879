#pragma once

class MVMovie;

/// Plays movies. Owned by the engine root. The engine plays no movie yet.
class MVMovieMgr {
public:
    bool Init() { return true; }
    void Update(float) {}
    [[nodiscard]] bool IsStreamingMoviePlaying() const { return false; }

    MVMovie* mpMoviesList[8] = {}; ///< Null where a slot is free.
};

inline MVMovieMgr* gpMovieMgr = nullptr;
