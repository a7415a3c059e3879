#include "Scenes/EffectsScene.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "Engine/GameObj/GOLight.h"
#include "Scenes/Art.h"
#include "Scenes/BackYard.h"
#include "Scenes/Birdhouse.h"
#include "Scenes/ChalkMark.h"
#include "Scenes/Chimes.h"
#include "Scenes/Comet.h"
#include "Scenes/Crow.h"
#include "Scenes/Fireflies.h"
#include "Scenes/Flipbook.h"
#include "Scenes/Fountain.h"
#include "Scenes/Grass.h"
#include "Scenes/Hud.h"
#include "Scenes/Lantern.h"
#include "Scenes/Periscope.h"
#include "Scenes/Pool.h"
#include "Scenes/Ribbons.h"
#include "Scenes/Rounds.h"
#include "Scenes/Scarecrow.h"
#include "Scenes/Speakers.h"
#include "Scenes/Stage.h"
#include "Scenes/YardScreen.h"

#include <string_view>

namespace {

/// A striped ball that circles the chalk mark, casting its shadow; the ribbon follows it.
void AddCirclingBall(DWPackage& package)
{
    AddModel(package, PaintStripes("Ball"), DWMesh::Sphere(0.4f, 24));

    DWParamBlock args{.uiCRC = DWNameCRC("Circle")};
    args.body.F32(-2.0f).F32(0.9f).F32(-3.6f); // The middle.
    args.body.F32(2.2f).F32(1.3f); // Its radius in metres, its speed in radians a second.
    package.Add(DWLogicCode("Circler"));
    package.Add(DWGameObj{.name = "Ball", .logics = {{"Circler", args}}, .chunks = {CastsShadow()}}
                    .Resource(DW3dObj{.geometry = "Ball"}));
}

/// How bright the lantern's flame is this frame, as a script that the logic runs: it wanders a
/// little each time, and is drawn back to its middle. Plain Lua, with nothing but the base library.
constexpr std::string_view kFlameScript = R"(
seed = (seed or 4711) * 16807 % 2147483647
glow = (glow or 1) * 0.8 + (0.7 + 0.6 * seed / 2147483647) * 0.2
return glow
)";

/// A warm light in the lantern's glass, which flickers with the lantern's halo.
void AddFlame(DWPackage& package)
{
    const std::span source(reinterpret_cast<const u8*>(kFlameScript.data()), kFlameScript.size());
    package.Add(DWBinaryData("FlameScript", source));
    package.Add(DWLogicCode("Flicker"));
    package.Add(DWGameObj{.name = "LanternFlame",
                          .local = BUMatrix::Translation(kLanternGlass),
                          .logics = {{"Flicker"}}}
                    .Resource(DWLight{.uiFlags = kLightFlag_Point,
                                      .vColor = {1.0f, 0.62f, 0.3f},
                                      .fIntensity = 1.4f,
                                      .fAttStart = 0.5f,
                                      .fAttEnd = 5.0f}));
}

} // namespace

void AddEffectsScene(DWPackage& package)
{
    const SmallerShadowTextures smallerShadows(2);
    AddStage(package, "EffectsStage", "Flagstones", 30.0f);
    AddFountain(package, {2.6f, 0.1f, -1.0f});
    AddGrass(package);
    AddPool(package, {0.9f, 0.0f, -6.4f});
    AddLantern(package);
    AddChalkMark(package);
    AddRibbons(package);
    AddCirclingBall(package);
    AddBallMat(package, "Ball", kYardScreenName);
    AddPatrol(package);
    AddFlame(package);
    AddBackYard(package);
    AddComet(package);
    AddFireflies(package);
    AddScarecrow(package);
    AddCrow(package);
    AddYardScreen(package);
    AddChimes(package);
    AddSpeakers(package);
    AddPeriscope(package);
    AddFlipbook(package);
    AddBirdhouse(package);
    AddCaption(package, "Effects");
    AddSceneCamera(package,
                   {.vEye = {-1.0f, 3.4f, -13.5f},
                    .vAt = {-1.5f, 1.2f, -2.5f},
                    .uiLooks = kSceneLook_Bloom | kSceneLook_DepthOfField | kSceneLook_FilmGrain});
}
