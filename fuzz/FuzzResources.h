#pragma once

// The resources that the resource targets start from, shared with the seed writer: each target
// loads a package holding one of them with the payload of its first chunk replaced by the input,
// and the seeds are those payloads as the disc builder writes them. The package also holds a
// string table "Texts" and a texture "Page", which the font and the window may name.

#include "DiscWriter/DWFont.h"
#include "DiscWriter/DWHud.h"
#include "DiscWriter/DWSoundBank.h"
#include "DiscWriter/DWSoundMedia.h"
#include "DiscWriter/DWSoundResources.h"
#include "DiscWriter/DWStringTable.h"

namespace FuzzResources {

inline DWResource SoundBank()
{
    DWSoundClip clip{.uiSampleRate = 22050, .uiChannels = 1, .samples = {}, .markers = {}};
    for (u32 i = 0; i < 200; ++i)
        clip.samples.push_back(static_cast<float>(i % 20) / 10.0f - 1.0f);
    DWSoundBank bank{.uiID = DWNameCRC("Fuzzed")};
    bank.buses = {{.uiID = 11, .uiParentID = 0, .fVolumeDB = -3.0f}};
    bank.curves = {{.uiID = 21, .points = {{0.0f, 0.0f}, {1.0f, -20.0f}}}};
    bank.attenuations = {{.uiID = 31, .uiVolumeCurve = 21, .fMaxDistance = 40.0f}};
    bank.nodes = {
        {.uiID = 1, .bPositional = true, .uiBusID = 11, .uiAttenuationID = 31, .uiMediaID = 7},
        {.uiID = 2, .eType = kSKNode_Silence, .fSilenceSeconds = 0.5f}};
    bank.events = {{.uiID = DWNameCRC("Play"), .actions = {{.uiTarget = 1}, {.uiTarget = 2}}}};
    bank.media = {{.uiID = 7, .bStreamed = false, .bytes = DWWriteSoundPCM(clip)}};
    return DWSoundBankResource(
        "Fuzzed", {{.name = "Play", .uiFlags = kRZAudioEvent_3D, .fMaxDistance = 40.0f}},
        DWWriteSoundBank(bank));
}

inline DWResource Font()
{
    DWFontDesc desc{
        .textures = {"Page"}, .fCharSpacing = 0.01f, .fSpaceSize = 0.03f, .fLineHeight = 0.1f};
    for (const u32 uiCode : {u32{'A'}, u32{'?'}, u32{0x101}})
        desc.chars.push_back({.uiCode = uiCode,
                              .texCoordsBottomRight = {0.1f, 0.1f},
                              .fWidth = 0.05f,
                              .fHeight = 0.1f,
                              .fKerning = {0.01f, 0.01f, 0.01f, 0.01f}});
    return DWFont("Fuzzed", desc);
}

inline DWResource StringTable()
{
    return DWStringTable("Fuzzed", {{"Hello", {{u"Hello \\A\\ %d"}}},
                                    {"Spoken", {{u"One", 0.0f, 1.5f}, {u"Two", 1.5f, 3.0f}}}});
}

inline DWResource HudWindow()
{
    DWHudVariant text{.uiHeaderVersion = 7,
                      .text = DWHudText{.string = "Hello"},
                      .image = std::nullopt,
                      .view = std::nullopt};
    DWHudVariant image{.parent = "Fuzzed", .image = DWHud2D{}};
    return DWHudWindow("Fuzzed", {text, image});
}

/// The resource with `input` in place of its first chunk's payload.
inline DWResource WithPayload(DWResource resource, std::span<const u8> input)
{
    resource.data.at(0).Payload() = DWBytes().Bytes(input);
    resource.bPreload = true;
    return resource;
}

} // namespace FuzzResources
