#pragma once

#include "BaseUtils/Math/BUVector3.h"
#include "DiscWriter/DWChunk.h"
#include "DiscWriter/DWMesh.h"
#include "DiscWriter/DWTexture.h"

#include <string>
#include <vector>

class DWPackage;

/// Post effects that a scene's camera turns on.
enum SceneLooks_e : u32 {
    kSceneLook_Bloom = 0x1, ///< And halos round what casts them.
    kSceneLook_DepthOfField = 0x2,
    kSceneLook_FilmGrain = 0x4,
    kSceneLook_Haze = 0x8, ///< The far floor fades into the sky's colour at the horizon.
};

/// The one bit of the lights' effect masks that the stage's sky light shines through: an object
/// whose light mask lacks it is lit by the other lights alone.
inline constexpr u32 kStageSkyLightBit = 0x1;

/// Where a scene's camera stands and what it looks at.
struct SceneView {
    BUVector3 vEye;
    BUVector3 vAt;
    u32 uiLooks = 0; ///< SceneLooks_e
};

/// A square floor of one of the common textures under a sky, which the bodies land on and which
/// takes marks, lit by a sun and the sky as the courtyard is. Its name is the environment's, which
/// has the further components given.
void AddStage(DWPackage& package, const std::string& name, const std::string& floor,
              float fHalfSize, std::vector<DWChunk> components = {});

/// A camera named "Camera" that stays where the view puts it.
void AddSceneCamera(DWPackage& package, const SceneView& view);

/// A texture and a geometry of one name, drawn with that texture and lit.
void AddModel(DWPackage& package, const DWResource& texture, const DWMesh& mesh);

/// That an object casts a soft shadow away from the sun.
[[nodiscard]] DWChunk CastsShadow();
