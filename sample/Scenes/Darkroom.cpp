/*
 * Adds a card on a stand, a step beneath it, a lamp and the logic that works them. The helpers
 * build the card's texture and mesh and the step's environment, and AddDarkroom adds them with the
 * objects. The logic gets the stand, card and lamp as name hashes, so renaming an object means
 * changing its argument as well.
 */
#include "Scenes/Darkroom.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWScenery.h"
#include "Engine/GameObj/GOLight.h"
#include "Scenes/Art.h"
#include "Scenes/Stage.h"

namespace {

constexpr float kCardHalfWidth = 0.64f, kCardHalfHeight = 0.48f;
constexpr float kCardHeight = 1.5f; ///< Of its middle above the foot.
constexpr float kStepHeight = 0.12f;

/// A pale card, a little warmer at its middle.
DWResource PaintCard()
{
    // The same 4:3 shape as the card, which makes each texel a square of 0.02 by 0.02.
    constexpr u32 kWidth = 64, kHeight = 48;
    GXImage image{kWidth, kHeight, {}};
    for (u32 uiY = 0; uiY < kHeight; ++uiY) {
        for (u32 uiX = 0; uiX < kWidth; ++uiX) {
            const float fX = (static_cast<float>(uiX) + 0.5f) / kWidth - 0.5f;
            const float fY = (static_cast<float>(uiY) + 0.5f) / kHeight - 0.5f;
            // Falls with the squared distance from the middle, from 234 there to 206 in the
            // corners. Blue stays at 200, so red and green stand out most in the middle, which
            // gives the warmth, and the 8 taken off below can't wrap under zero.
            const auto uiShade = static_cast<u8>(235.0f - 60.0f * (fX * fX + fY * fY));
            image.pixels.push_back({uiShade, static_cast<u8>(uiShade - 8), 200, 255});
        }
    }
    return DWTexture("DarkroomCard", image);
}

/// The card faces -z; its picture the right way up as the camera sees it.
DWMesh Card()
{
    // The board's front is at z = -0.025, so the card lies 0.005 before it and the two don't fight
    // for depth.
    DWMesh card = DWMesh::Quad({0.0f, kCardHeight, -0.03f}, kvAxisX * kCardHalfWidth,
                               kvAxisY * kCardHalfHeight);
    return card;
}

/// A low step of planks under the stand, in an environment of its own, which the logic's rays meet.
DWChunk Step()
{
    constexpr float kHalfHeight = 0.5f * kStepHeight;
    // The texture is the one named in the PaintPlanks call of AddDarkroom, so the two names must
    // agree.
    DWMaterial planks{.name = "DarkroomStep",
                      .stages = {{.texture = "DarkroomStand"}},
                      .uiFlags = kMaterialFlag_ZWrite | kMaterialFlag_NoLighting |
                                 kMaterialFlag_TakesRays};
    DWScenery scenery{.materials = {{"DarkroomStep", planks.Chunk()}}};
    // Half the height up, so the step fills y from 0 to 0.12. It spans x from -0.9 to 1.3 and z
    // from 3 to 4, with the stand's foot inside.
    const BUVector3 vMiddle(kDarkroomFoot.x + 0.3f, kHalfHeight, kDarkroomFoot.z + 0.1f);
    scenery.meshes = {
        {DWMesh::Box({1.1f, kHalfHeight, 0.5f}).Move(vMiddle), "DarkroomStep", {.bNormals = true}}};
    return scenery.Chunk();
}

} // namespace

void AddDarkroom(DWPackage& package)
{
    package.Add(PaintCard());
    const DWMaterial card{.name = "DarkroomCard",
                          .stages = {{.texture = "DarkroomCard"}},
                          .uiFlags = kMaterialFlag_ZWrite | kMaterialFlag_NoLighting};
    package.Add(DWGeometry("DarkroomCard", Card(), {"DarkroomCard", card.Chunk()}));
    // The board shows a rim of 0.06 round the card. Its post runs from the foot to the card's
    // middle, set back by 0.03 to stay behind the card.
    AddModel(package, PaintPlanks("DarkroomStand"),
             DWMesh::Box({kCardHalfWidth + 0.06f, kCardHalfHeight + 0.06f, 0.025f})
                 .Move({0.0f, kCardHeight, 0.0f})
                 .Append(DWMesh::Box({0.04f, 0.5f * kCardHeight, 0.04f})
                             .Move({0.0f, 0.5f * kCardHeight, 0.03f})));
    package.Add(DWEnvironment("DarkroomStep", {Step()}));
    package.Add(DWGameObj{.name = "DarkroomStand",
                          .local = BUMatrix::Translation(kDarkroomFoot),
                          .chunks = {CastsShadow()}}
                    .Resource(DW3dObj{.geometry = "DarkroomStand"}));
    package.Add(DWGameObj{.name = "DarkroomCard",
                          .local = BUMatrix::Translation({0.0f, 0.0f, 0.0f}),
                          .parent = "DarkroomStand"}
                    .Resource(DW3dObj{.geometry = "DarkroomCard"}));

    package.Add(DWGameObj{.name = "DarkroomLamp",
                          .local = BUMatrix::Translation(
                              {kDarkroomFoot.x, kCardHeight + 0.9f, kDarkroomFoot.z - 0.8f})}
                    .Resource(DWLight{.uiFlags = kLightFlag_Point | kLightFlag_Cast3dObjShadow,
                                      .vColor = {1.0f, 0.85f, 0.6f},
                                      .fIntensity = 1.2f,
                                      .fAttStart = 0.5f,
                                      .fAttEnd = 4.0f}));

    // The body holds bare hashes with nothing to tell them apart but their order: stand, card,
    // lamp. The logic has to read them in the same one.
    DWParamBlock args{.uiCRC = DWNameCRC("Darkroom")};
    args.body.U32(DWNameCRC("DarkroomStand"))
        .U32(DWNameCRC("DarkroomCard"))
        .U32(DWNameCRC("DarkroomLamp"));
    package.Add(DWLogicCode("Darkroom"));
    package.Add(DWGameObj{.name = "Darkroom", .logics = {{"Darkroom", args}}}.Resource());
}
