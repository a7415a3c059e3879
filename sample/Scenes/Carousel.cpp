#include "Scenes/Carousel.h"

#include "API/APIResourceTypes.h"
#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWBody.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "Scenes/Art.h"
#include "Scenes/OneShots.h"
#include "Scenes/Stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr BUVector3 kHub = {3.95f, 0.0f, -6.8f};
constexpr float kPostHeight = 0.55f;
constexpr float kDeckRadius = 1.05f;
constexpr float kRiderRadius = 0.16f;
constexpr u32 kRiders = 6;
constexpr float kRingRadius = 0.8f;
constexpr float kSeatHeight = 0.35f; ///< Of a rider's middle above the deck.
constexpr float kLift = 0.12f;       ///< How far the first rider rises and falls, in metres.

constexpr u32 kRate = 48000;

/// One note of a pipe: a reedy tone (a fundamental and its odd and even partials) that swells in
/// and dies away over 0.3 s, so that notes a sixth of a second apart stay distinct. Its peak stays
/// near 0.2.
DWSoundClip PipeNote(float fHertz)
{
    DWSoundClip clip;
    constexpr float kLength = 0.3f;
    const auto uiFrames = static_cast<u32>(kLength * kRate);
    clip.samples.reserve(uiFrames);
    for (u32 f = 0; f < uiFrames; ++f) {
        const float fTime = static_cast<float>(f) / kRate;
        const float fEnvelope = std::min({1.0f, fTime * 100.0f, (kLength - fTime) * 12.0f});
        float fTone = 0.0f;
        for (const auto& [fPartial, fLevel] :
             {std::pair{1.0f, 0.11f}, {2.0f, 0.05f}, {3.0f, 0.035f}, {4.0f, 0.015f}})
            fTone +=
                fLevel * std::sin(2.0f * std::numbers::pi_v<float> * fPartial * fHertz * fTime);
        clip.samples.push_back(fEnvelope * fTone);
    }
    return clip;
}

/// The organ's three pipes, the tallest the lowest: G4, C5 and E5.
void AddOrganSounds(DWPackage& package)
{
    AddOneShotSounds(package, "OrganSounds",
                     {{"OrganPipe1", PipeNote(392.00f)},
                      {"OrganPipe2", PipeNote(523.25f)},
                      {"OrganPipe3", PipeNote(659.25f)}},
                     4.0f, 40.0f);
}

} // namespace

void AddCarousel(DWPackage& package)
{
    // A post with a round deck on top, whose middle is the carousel's origin.
    DWMesh hub = DWMesh::Cylinder(0.08f, 0.5f * kPostHeight).Move({0, -0.5f * kPostHeight, 0});
    hub.Append(DWMesh::Cylinder(kDeckRadius, 0.03f, 32));
    hub.Append(DWMesh::Cylinder(0.03f, 0.45f, 8).Move({0, 0.45f, 0}));
    AddModel(package, PaintMarble("CarouselHub"), hub);

    DWParamBlock ring{.uiCRC = DWNameCRC("Ring")};
    ring.body.U32(kRiders).F32(kRingRadius).F32(kSeatHeight);
    ring.body.U32(DWNameCRC("CarouselRider")).U32(DWNameCRC("CarouselSwallow"));
    package.Add(DWLogicCode("Carousel"));
    package.Add(DWGameObj{.name = "Carousel",
                          .local = BUMatrix::Translation(kHub + BUVector3(0, kPostHeight, 0)),
                          .logics = {{"Carousel"}},
                          .chunks = {CastsShadow()},
                          .paramBlocks = {ring}}
                    .Resource(DW3dObj{.geometry = "CarouselHub"}));

    // The one rider on the disc, waiting beside the post; the carousel copies it for the others.
    // It keeps a body for the time it hops off.
    AddModel(package, PaintStripes("CarouselRider", {0.75f, 0.25f, 0.35f}),
             DWMesh::Sphere(kRiderRadius, 16));
    package.Add(DWLogicCode("CarouselRider"));
    package.Add(DWGameObj{
        .name = "CarouselRider",
        .local = BUMatrix::Translation(kHub + BUVector3(0, kRiderRadius, -1.4f)),
        .logics = {{"CarouselRider"}},
        .chunks = {DWVariable{"Lift", kGLVariableType_Float, DWBytes().F32(kLift)}.Chunk(),
                   DWBody{.prims = {{DWShape::Sphere(kRiderRadius), 1.0f}}}.Chunk(), CastsShadow()},
        .references = {{kCMResourceType_Texture, "CarouselRider"}}}
                    .Resource(DW3dObj{.geometry = "CarouselRider"}));

    // A dart of a bird: two swept wings and a body, nose along +z.
    DWMesh bird = DWMesh::Box({0.05f, 0.04f, 0.16f});
    bird.Append(DWMesh::Box({0.2f, 0.01f, 0.06f}).Move({0.17f, 0.02f, -0.03f}));
    bird.Append(DWMesh::Box({0.2f, 0.01f, 0.06f}).Move({-0.17f, 0.02f, -0.03f}));
    AddModel(package, PaintStripes("CarouselSwallow", {0.1f, 0.12f, 0.3f}), bird);
    package.Add(DWGameObj{.name = "CarouselSwallow",
                          .local = BUMatrix::Translation(kHub + BUVector3(0, 2.0f, 0)),
                          .chunks = {CastsShadow()}}
                    .Resource(DW3dObj{.geometry = "CarouselSwallow"}));

    // The barrel organ beside it, a cabinet with three pipes, whose tune sets the carousel's pace
    // and sounds on the pipes.
    AddOrganSounds(package);
    DWMesh organ = DWMesh::Box({0.3f, 0.3f, 0.2f}).Move({0, 0.3f, 0});
    for (int i = 0; i < 3; ++i) {
        const float fTall = 0.18f + 0.08f * static_cast<float>(i);
        organ.Append(DWMesh::Cylinder(0.045f, fTall, 10)
                         .Move({-0.15f + 0.15f * static_cast<float>(i), 0.6f + fTall, 0.05f}));
    }
    AddModel(package, PaintPlanks("CarouselOrgan"), organ);
    DWParamBlock args{.uiCRC = DWNameCRC("Organ")};
    args.body.U32(DWNameCRC("Carousel"));
    package.Add(DWLogicCode("Organ"));
    package.Add(DWGameObj{.name = "CarouselOrgan",
                          .local = BUMatrix::Rotation(kvAxisY, -0.5f) *
                                   BUMatrix::Translation(kHub + BUVector3(1.5f, 0.0f, 0.5f)),
                          .logics = {{"Organ", args}},
                          .chunks = {CastsShadow()}}
                    .Resource(DW3dObj{.geometry = "CarouselOrgan"}));
}
