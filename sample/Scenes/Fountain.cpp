/*
 * Paints the droplet, describes how it ages, and adds the jet as one object that emits droplets
 * under gravity and drag. The pieces find each other by name: the emission asks for the type
 * "Droplet", the type for the texture "Droplet", and the object for the logic "FountainJet". A
 * rename has to be made at both ends.
 */
#include "Scenes/Fountain.h"

#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWEmitter.h"
#include "DiscWriter/DWParticleType.h"
#include "DiscWriter/DWTexture.h"

#include <cmath>

namespace {

constexpr u32 kDropletSize = 32;

/// A soft white disc, clear at its rim.
DWResource PaintDroplet()
{
    GXImage image{kDropletSize, kDropletSize, {}};
    constexpr float kfHalf = 0.5f * kDropletSize;
    for (u32 uiY = 0; uiY < kDropletSize; ++uiY) {
        for (u32 uiX = 0; uiX < kDropletSize; ++uiX) {
            const float fX = (static_cast<float>(uiX) + 0.5f - kfHalf) / kfHalf;
            const float fY = (static_cast<float>(uiY) + 0.5f - kfHalf) / kfHalf;
            // Distance is measured from texel centres. The four middle texels are about 0.044 from
            // the centre and get alpha 243, while a corner lies at 1.37, where the clamp keeps the
            // negative fade from wrapping in the cast to u8.
            const float fFade = BUSaturate(1.0f - std::sqrt(fX * fX + fY * fY));
            image.pixels.push_back({255, 255, 255, static_cast<u8>(255.0f * fFade)});
        }
    }
    return DWTexture("Droplet", image);
}

/// Bright and small as it leaves the nozzle, wider and fainter as it falls.
DWParticleTypeDesc Droplet()
{
    // Three times go with four sizes and colours, since the first of each needs no time. The last
    // alpha is 0, so a droplet has faded out by the time it is removed.
    return {.texture = "Droplet",
            .fMinLifetime = 1.3f,
            .fMaxLifetime = 1.6f,
            .fMinScale = 0.8f,
            .fMaxScale = 1.2f,
            .fTimes = {0.3f, 0.8f, 1.0f},
            .sizes = {{0.16f, 0.16f}, {0.26f, 0.26f}, {0.34f, 0.34f}, {0.44f, 0.44f}},
            .colors = {{0.8f, 0.88f, 0.95f, 0.8f},
                       {0.55f, 0.7f, 0.88f, 0.6f},
                       {0.45f, 0.62f, 0.82f, 0.4f},
                       {0.4f, 0.58f, 0.8f, 0.0f}}};
}

} // namespace

void AddFountain(DWPackage& package, const BUVector3& vNozzle)
{
    package.Add(PaintDroplet()).Add(DWParticleType("Droplet", Droplet()));

    // At 600 droplets a second that live 1.6 seconds at most, about 960 are in the air at once,
    // well under the limit of 2048.
    const EmissionParams jet = {.uiMaxParticles = 2048,
                                .fFrequency = 600.0f,
                                .fConeInside = 0.0f,
                                .fConeOutside = 0.3f,
                                .fHeadingMin = 0.0f,
                                .fHeadingMax = 2.0f * kfPi,
                                .fImpulseMin = 4.6f,
                                .fImpulseMax = 5.4f,
                                .volume = {0.05f, 0.0f, 0.05f},
                                .fClipDistance = 60.0f,
                                .fFadeDistance = 45.0f};
    const DWEmitter fountain{
        .emissions = {{"Jet", "Droplet", jet}},
        .fields = {{.eKind = kEmitterField_FieldType_Gravity},
                   {.uiSlot = 1, .eKind = kEmitterField_FieldType_Drag, .fMagnitude = 0.3f}}};
    package.Add(DWLogicCode("FountainJet"));
    package.Add(fountain.Resource(DWGameObj{
        .name = "Fountain", .local = BUMatrix::Translation(vNozzle), .logics = {{"FountainJet"}}}));
}
