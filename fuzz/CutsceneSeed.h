#pragma once

// The cutscene that the cutscene target starts from, shared with the seed writer: two objects, a
// chunk of keys, a chunk of sound for a streamed cue and two more chunks of keys. The target keeps
// the scene's header and takes from its input the rest of its second stage, and the seed is that
// rest as the disc builder writes it.

#include "DiscWriter/DWAnimation.h"
#include "DiscWriter/DWCutScene.h"

namespace CutsceneSeed {

inline DWCutSceneChunk Keys(u8 uiNumber)
{
    return {1.0f * uiNumber,
            uiNumber + 1.0f,
            {DWBytes().U8(uiNumber).U8(0), DWBytes().U8(uiNumber).U8(1)}};
}

inline DWCutSceneDesc Scene()
{
    const std::vector<u8> samples(64, 0x11);
    const std::vector<DWChunk> sound = {
        DWCutSceneStreamStart({.name = "speech", .uiTotalSize = 64, .subtitles = DWBytes().U32(0)}),
        DWCutSceneSamples(0, 0.0f, std::span(samples).first(32)),
        DWCutSceneSamples(0, 0.5f, std::span(samples).subspan(32)),
    };
    return {.fDuration = 3.0f,
            .objects = {{"hero", "bow"}, {.object = "hat", .skipKeys = DWBytes().U8(9)}},
            .chunks = {Keys(0),
                       {.fBeginTime = 0.0f, .fTimeLimit = 3.5f, .sound = sound},
                       Keys(1),
                       Keys(2)},
            .biggestSampleBlocks = {32},
            .cues = {{"speak", 0.5f, true, 0}, {"bang", 2.0f}}};
}

/// The second stage's bytes after the first part's header: the chunk table, then all that follows.
inline DWBytes SecondStageBytes(const DWResource& scene)
{
    DWChunk table = scene.secondStage.at(0);
    DWBytes bytes = table.Payload();
    for (size_t i = 1; i < scene.secondStage.size(); ++i)
        scene.secondStage[i].AppendTo(bytes);
    return bytes;
}

} // namespace CutsceneSeed
