#pragma once

#include "API/APICollision.h"
#include "BaseUtils/Stream/BUMemStream.h"
#include "DiscWriter/DWCollisionMap.h"
#include "DiscWriter/DWDisc.h"
#include "Engine/Loading/LDChunk.h"
#include "Support/TestEngine.h"

#include <string>

class PSCollisionMap;

/// The engine with an active package that has one environment for each component, in that order.
class TestMaps : public TestEngine {
public:
    static constexpr u32 kPackageID = 2;

    /// `disc` may bring further packages.
    explicit TestMaps(const std::vector<DWChunk>& components, DWDisc disc = {});

    [[nodiscard]] static constexpr EnvironmentHandle Handle(u32 uiEnvironment)
    {
        return MakeEnvironmentHandle(kPackageID, uiEnvironment);
    }
    [[nodiscard]] static PSCollisionMap& CollisionMap(u32 uiEnvironment = 0);
    static void Activate(u32 uiEnvironment, bool bActive);
};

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
