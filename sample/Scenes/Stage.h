#pragma once

#include "BaseUtils/Math/BUVector3.h"
#include "DiscWriter/DWChunk.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWMesh.h"
#include "DiscWriter/DWScenery.h"
#include "DiscWriter/DWTexture.h"

#include <string>
#include <vector>

class DWPackage;

/// Post effects that a scene's camera turns on.
enum SceneLooks_e : u32 {
    kSceneLook_Bloom = 0x1, ///< And halos round what casts them.
    kSceneLook_DepthOfField = 0x2,
    kSceneLook_FilmGrain = 0x4,
    kSceneLook_Haze = 0x8,       ///< The far floor fades into the sky's colour at the horizon.
    kSceneLook_EdgeLines = 0x10, ///< Ink along the edges that the scenery marks for it.
};

/// The one bit of the lights' effect masks that the stage's sky light shines through: an object
/// whose light mask lacks it is lit by the other lights alone.
inline constexpr u32 kStageSkyLightBit = 0x1;

/// The afternoon's light that the scenes paint on what never moves and give their lights: a warm
/// sun and a cool sky.
inline constexpr BUVector3 kSunlight = {0.62f, 0.55f, 0.4f};
inline constexpr BUVector3 kSkylight = {0.44f, 0.47f, 0.56f};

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
              float fHalfSize, std::vector<DWChunk> components = {},
              std::vector<DWSceneryMesh> extras = {});

/// A block of the floor's material standing on the floor, lit as the stage is. Inked, its top and
/// upright edges are marked for ink.
[[nodiscard]] DWSceneryMesh StageBlock(const BUVector3& vCentre, const BUVector3& vHalfSize,
                                       bool bInked);

/// A camera named "Camera" that stays where the view puts it.
void AddSceneCamera(DWPackage& package, const SceneView& view);

/// A texture and a geometry of one name, drawn with that texture and lit.
void AddModel(DWPackage& package, const DWResource& texture, const DWMesh& mesh);

/// An unlit material that takes marks: a texture, if any, times the light that is painted on the
/// vertices, with any further material flags.
[[nodiscard]] DWChunk LightPaintedMaterial(const std::string& name, const std::string& texture,
                                           CMMaterialFlags_e uiFlags = {});

/// A colour from 0 to 1 as a vertex's 0xRRGGBBAA, with full alpha.
[[nodiscard]] u32 OpaqueRGBA(const BUVector3& vColor);

/// A material of that name, lit by the scene's lights and coloured by the mesh's vertices.
[[nodiscard]] DWGeomMaterial VertexColoured(const std::string& name);

/// That an object casts a soft shadow away from the sun.
[[nodiscard]] DWChunk CastsShadow();

/// While one lives, the shadows that CastsShadow makes skip the largest texture sizes: one size
/// down, 256 texels square, softened to 128, in place of 480 softened to 240; two sizes down, 128
/// softened to 64. Farther off the smaller sizes take over as usual. For a scene whose camera
/// stands among many small casters that move: a small caster's largest texture holds several
/// times more texels than its shadow covers pixels on the screen, and each is drawn again in
/// every frame that the caster moves.
class SmallerShadowTextures {
public:
    explicit SmallerShadowTextures(u32 uiSizesDown);
    ~SmallerShadowTextures();
    SmallerShadowTextures(const SmallerShadowTextures&) = delete;
    SmallerShadowTextures& operator=(const SmallerShadowTextures&) = delete;

private:
    u32 muiPrevious;
};
