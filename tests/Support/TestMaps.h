#pragma once

#include "API/APICollision.h"
#include "BaseUtils/Stream/BUMemStream.h"
#include "DiscWriter/DWCollisionMap.h"
#include "DiscWriter/DWDisc.h"
#include "Engine/Loading/LDChunk.h"

#include <string>

class PSCollisionMap;

/// A disc whose main package has one environment for each component, in that order.
[[nodiscard]] DWDisc DiscWithEnvironments(const std::vector<DWChunk>& components);

/// The collision map of such an environment.
[[nodiscard]] PSCollisionMap& MainCollisionMap(u32 uiEnvironment = 0);

/// Hills up to 2 high, in cells of 1 by 1 about the origin.
[[nodiscard]] std::vector<DWTriangle> Hills(u32 uiNbCells);

/// A level square about the y axis, facing up, in cells of 1 by 1.
[[nodiscard]] std::vector<DWTriangle> Floor(u32 uiNbCells, float fHeight = 0.0f);

/// A ray that meets all of the environment, and no object.
[[nodiscard]] PSRayIntersectIn EnvRay(const BUVector3& vOrigin, const BUVector3& vRay,
                                      float fRadius = 0.0f);

/// Loads a map from the bytes of its chunk. Returns why that failed, or nothing.
template <class Map>
std::string LoadMap(Map& map, std::span<const u8> bytes)
{
    BUMemStream stream(bytes);
    LDChunk chunk;
    if (chunk.Read(stream) && map.Load(chunk, stream))
        return "";
    return BUHasFailure() ? BUTakeFailure() : "failed without a reason";
}
