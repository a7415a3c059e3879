#pragma once

#include "API/APIGraphicsTypes.h"
#include "BaseUtils/Math/BUVector3.h"
#include "DiscWriter/DWChunk.h"

#include <string>
#include <vector>

/// A trail that a 3D object leaves from up to four of its bones, as its package holds it.
struct DWMotionTrailRecord {
    struct Point {
        std::string bone;       ///< Empty for the bone whose name CRC is 0.
        BUVector3 vOffset = {}; ///< In the bone's space.
    };

    std::string name;
    std::string look; ///< The motion-trail resource; empty for none.
    GRMotionTrailLoadFlags_e uiFlags = kMTLoadFlag_Enabled;
    std::vector<Point> points;
    float fWidth = 0.0f;
};

/// The sub-chunk of a game object that describes one of its trails.
[[nodiscard]] DWChunk DWMotionTrailChunk(const DWMotionTrailRecord& record);
