#pragma once

// Points along a keyframe stream at which the states that a read from its start leaves were
// noted, so that a read to a time far from where a slot stands, a step back above all, starts at
// the nearest point before that time instead of at the start. Keys chain from one record to the
// next, so a point has to hold every bone's whole state, not just an offset.

#include "BaseUtils/Containers/BUOwned.h"
#include "Engine/Animation/ANBoneKF.h"

#include <span>
#include <vector>

/// The states of one slot that a seek sets, and the maps through which the slot reads: entry i
/// of a map is the object's bone or morph for the animation's, 255 for none.
struct ANKFSeekStates {
    ANBoneKF* pBones = nullptr;
    const u8* puiBonesMap = nullptr;
    u32 uiBonesMapCount = 0;
    ANMorphKF* pMorphs = nullptr;
    const u8* puiMorphsMap = nullptr;
    u32 uiMorphsMapCount = 0;
    ANBSphereKF* pSphere = nullptr;
};

/// Built once for an animation's keys, from the first step back on, and owned by the animation's
/// resource, which drops it with its keys. Read only after that; main thread.
class ANKFSeekIndex {
public:
    /// Points lie at least this many records apart, and there are at most kMaxPoints of them, so
    /// that the index holds at most that many copies of the animation's states.
    static constexpr u32 kMinRecordsApart = 4;
    static constexpr u32 kMaxPoints = 16;

    /// Reads the stream, one buffer of keys from its start, with states for `uiBones` bones and
    /// `uiMorphs` morphs. Null where no point would serve: a stream of fewer records than lie
    /// between two points, or one with camera keys, which the camera keeps outside the slot's
    /// states.
    [[nodiscard]] static BUOwned<ANKFSeekIndex> Build(std::span<const u8> keys, float fFrameTime,
                                                      u32 uiBones, u32 uiMorphs);

    /// A read of the keys up to `fTime` from `uiOffset`, where a slot's states stand as a read
    /// from the start to there left them (in their reset state at offset 0), may start from the
    /// offset that this returns instead: the states are then set as a read from the start to
    /// there leaves them. It returns `uiOffset`, changing nothing, where no point lies between
    /// it and the time, or, from anywhere but the start, where the nearest point is the next
    /// one, which reading on reaches as cheaply; and for maps wider than the index's states.
    [[nodiscard]] u32 Seek(float fTime, u32 uiOffset, const ANKFSeekStates& states) const;

    [[nodiscard]] u32 PointCount() const { return static_cast<u32>(mPoints.size()); }

private:
    struct Point {
        u32 uiOffset;      ///< Of the first record not yet read.
        float fLatestTime; ///< The latest time of the records before: the point serves from it.
        ANBSphereKF sphere;
    };

    void Restore(u32 uiPoint, const ANKFSeekStates& states) const;

    std::vector<Point> mPoints;
    std::vector<ANBoneKF> mBones;   ///< muiBones for each point.
    std::vector<ANMorphKF> mMorphs; ///< muiMorphs for each point.
    u32 muiBones = 0;
    u32 muiMorphs = 0;
};
