#pragma once

#include "DiscWriter/DWPackage.h"

/// An object that takes part. The names but the first may be empty.
struct DWCutSceneObject {
    std::string object;
    std::string animation = {};
    std::string parent = {};
    std::string parentBone = {};
    float fMinTime = 0.0f;
    float fMaxTime = 0.0f;
    DWBytes skipKeys = {}; ///< Its pose if the scene is skipped.
};

struct DWCutSceneCue {
    std::string event;
    float fStartTime = 0.0f;
    bool bStreamed = false;
    u32 uiTrack = 0xFFFFFFFF; ///< All ones for a track of its own.
    std::string object = {};
    std::string bone = {};
};

/// A stretch of the scene: either the keys of each object, or sound.
struct DWCutSceneChunk {
    float fBeginTime = 0.0f;
    float fTimeLimit = 0.0f;
    std::vector<DWBytes> keys = {};
    std::vector<DWChunk> sound = {}; ///< From DWCutSceneStreamStart and DWCutSceneSamples.
};

struct DWCutSceneDesc {
    float fDuration = 0.0f;
    std::vector<DWCutSceneObject> objects = {};
    std::vector<DWCutSceneChunk> chunks = {};  ///< The first one has keys.
    std::vector<u32> biggestSampleBlocks = {}; ///< In bytes, for each streamed track.
    std::vector<DWCutSceneCue> cues = {};
};

/// Acquiring the cutscene acquires its animations.
DWResource DWCutScene(const std::string& name, const DWCutSceneDesc& desc);

/// What the samples that follow on a track belong to.
struct DWCutSceneStream {
    std::string name;
    u32 uiTrack = 0;
    u32 uiCue = 0;
    u32 uiTotalSize = 0;
    u32 uiLanguageMask = kDWAllLanguages;
    std::string voiceAnimation = {};
    DWBytes subtitles = {};
};

DWChunk DWCutSceneStreamStart(const DWCutSceneStream& stream);
DWChunk DWCutSceneSamples(u32 uiTrack, float fTime, std::span<const u8> samples,
                          u32 uiLanguageMask = kDWAllLanguages);
