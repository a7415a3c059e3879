/*
 * Builds two braziers from one model and sets an emitter in the mouth of each. The right one holds
 * the full fire, sparks and embers pushed by three fields, and runs the Sparkler logic; the left
 * one is an object that the logic is told of by name. Particle types, emissions, geometry and
 * objects are tied together by their names, so these have to agree throughout.
 */
#include "Scenes/Sparkler.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWEmitter.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWParticleType.h"
#include "Scenes/Art.h"
#include "Scenes/Stage.h"

namespace {

// Sets both the model's height and the emitters' lift, so the fire stays at the rim if it changes.
constexpr float kBowlHeight = 0.35f;

/// Small and bright as they leave, reddening as they cool. They add their light.
DWParticleTypeDesc Spark()
{
    // Four sizes and colours go with three times: the first holds at birth, the others at 20%, 60%
    // and 100% of the life. The last alpha is 0, so a spark fades out and doesn't vanish at once.
    return {.uiFlags = kParticleFlag_Additive,
            .texture = "Droplet",
            .fMinLifetime = 0.9f,
            .fMaxLifetime = 1.3f,
            .fMinScale = 0.7f,
            .fMaxScale = 1.1f,
            .fTimes = {0.2f, 0.6f, 1.0f},
            .sizes = {{0.09f, 0.09f}, {0.08f, 0.08f}, {0.06f, 0.06f}, {0.04f, 0.04f}},
            .colors = {{1.0f, 0.95f, 0.7f, 1.0f},
                       {1.0f, 0.7f, 0.25f, 0.9f},
                       {0.9f, 0.35f, 0.1f, 0.6f},
                       {0.6f, 0.15f, 0.05f, 0.0f}}};
}

/// Slow, wide and dim in the bowl's mouth.
DWParticleTypeDesc Ember()
{
    // Unlike a spark, an ember also starts with alpha 0 and swells to its brightest at 30% of its
    // life, so none pops into view.
    return {.uiFlags = kParticleFlag_Additive,
            .texture = "Droplet",
            .fMinLifetime = 0.6f,
            .fMaxLifetime = 0.9f,
            .fTimes = {0.3f, 0.7f, 1.0f},
            .sizes = {{0.2f, 0.2f}, {0.26f, 0.26f}, {0.22f, 0.22f}, {0.15f, 0.15f}},
            .colors = {{0.9f, 0.35f, 0.08f, 0.0f},
                       {0.9f, 0.4f, 0.1f, 0.7f},
                       {0.7f, 0.25f, 0.05f, 0.5f},
                       {0.4f, 0.1f, 0.02f, 0.0f}}};
}

DWEmitter Fire()
{
    // At 70 a second, living 1.3 s at most, about 91 sparks are alive at once, well under the
    // limit of 256.
    const EmissionParams sparks = {.uiMaxParticles = 256,
                                   .fFrequency = 70.0f,
                                   .fConeOutside = 0.35f,
                                   .fHeadingMax = 2.0f * kfPi,
                                   .fImpulseMin = 1.6f,
                                   .fImpulseMax = 2.4f,
                                   .volume = {0.08f, 0.0f, 0.08f},
                                   .fClipDistance = 50.0f,
                                   .fFadeDistance = 40.0f};
    // Slower and from a wider patch than the sparks, so they stay near the bowl. About 27 are
    // alive at once, from 30 a second and 0.9 s of life.
    const EmissionParams embers = {.uiMaxParticles = 64,
                                   .fFrequency = 30.0f,
                                   .fConeOutside = 0.2f,
                                   .fHeadingMax = 2.0f * kfPi,
                                   .fImpulseMin = 0.1f,
                                   .fImpulseMax = 0.3f,
                                   .volume = {0.12f, 0.02f, 0.12f},
                                   .fClipDistance = 50.0f,
                                   .fFadeDistance = 40.0f};
    // A light pull down, a breeze towards the ball's way, and a swirl about the bowl's axis.
    return {.emissions = {{"Sparks", "Spark", sparks}, {"Embers", "Ember", embers}},
            .fields = {{.eKind = kEmitterField_FieldType_Gravity, .fMagnitude = 1.2f},
                       {.uiSlot = 1,
                        .eKind = kEmitterField_FieldType_Fan,
                        .vPosition = kSparklerBowl,
                        .vDirection = -kvAxisX,
                        .uiAffectMask = 0x1,
                        .fMagnitude = 2.0f},
                       {.uiSlot = 2,
                        .eKind = kEmitterField_FieldType_Vortex,
                        .eSpace = kEmitterField_SpaceType_Local,
                        .vDirection = kvAxisY,
                        .uiAffectMask = 0x1,
                        .fMagnitude = 3.0f,
                        .fMaxDistance = 1.0f}}};
}

} // namespace

void AddSparkler(DWPackage& package, const char* pszBall)
{
    package.Add(DWParticleType("Spark", Spark())).Add(DWParticleType("Ember", Ember()));
    // The cylinder is built about its centre with half the height, then raised by that half, so it
    // stands from 0 to 0.35. Both objects below share this one geometry.
    AddModel(package, PaintStripes("Brazier", {0.25f, 0.22f, 0.2f}),
             DWMesh::Cylinder(0.2f, 0.5f * kBowlHeight, 16).Move({0, 0.5f * kBowlHeight, 0}));
    for (const auto& [pszName, vAt] :
         {std::pair{"Brazier", kSparklerBowl}, std::pair{"BrazierTwin", kSparklerTwinBowl}}) {
        package.Add(DWGameObj{
            .name = pszName, .local = BUMatrix::Translation(vAt), .chunks = {CastsShadow()}}
                        .Resource(DW3dObj{.geometry = "Brazier"}));
    }

    // The objects stand on the floor; this lifts the emitters to the rim.
    const BUVector3 vUp(0.0f, kBowlHeight, 0.0f);
    // The twin is an instance: it needs no emissions of its own, but keeps one for when it is not.
    const DWEmitter twin{.emissions = {{"Embers", "Ember", {.uiMaxParticles = 16}}}};
    package.Add(twin.Resource(DWGameObj{.name = "SparklerTwin",
                                        .local = BUMatrix::Translation(kSparklerTwinBowl + vUp)}));

    // Written in the order ball, twin, radius. The twin's name has to be that of the object added
    // above.
    DWParamBlock args{.uiCRC = DWNameCRC("Sparkle")};
    args.body.U32(DWNameCRC(pszBall)).U32(DWNameCRC("SparklerTwin")).F32(0.4f); // Its radius.
    package.Add(DWLogicCode("Sparkler"));
    package.Add(Fire().Resource(DWGameObj{.name = "Sparkler",
                                          .local = BUMatrix::Translation(kSparklerBowl + vUp),
                                          .logics = {{"Sparkler", args}}}));
}
