#pragma once

#include "Platform/Sound/SKBank.h"

#include <string>
#include <utility>
#include <vector>

// Writes the sound kit's bank images (docs/formats/sound-banks.md), with the kit's own numbers
// for sections, node types, properties and actions.

struct DWSoundBus {
    u32 uiID = 0;
    u32 uiParentID = 0;
    float fVolumeDB = 0.0f;
    u32 uiEffect = 0; ///< 0, or the reverb plug-in's id.
    float fDecaySeconds = 0.0f;
    float fDamping = 0.0f;
};

struct DWSoundCurvePoint {
    float fX = 0.0f;
    float fY = 0.0f;
    AkCurveInterpolation eShape = AkCurveInterpolation_Linear;
};

struct DWSoundCurve {
    u32 uiID = 0;
    std::vector<DWSoundCurvePoint> points;
};

struct DWSoundAttenuation {
    u32 uiID = 0;
    u32 uiVolumeCurve = 0;
    u32 uiLowPassCurve = 0;
    float fMaxDistance = 0.0f;
};

struct DWSoundParameterCurve {
    u32 uiParameterID = 0;
    SKProperty_e eProperty = kSKProperty_VolumeDB;
    u32 uiCurveID = 0;
};

struct DWSoundStateVolume {
    u32 uiGroupID = 0;
    u32 uiStateID = 0;
    float fVolumeDB = 0.0f;
};

struct DWSoundNode {
    u32 uiID = 0;
    SKNodeType_e eType = kSKNode_Sound;
    bool bPositional = false;
    u32 uiBusID = 0;
    float fVolumeDB = 0.0f;
    float fPitchCents = 0.0f;
    float fLowPass = 0.0f;
    u32 uiAttenuationID = 0;
    u32 uiLoopCount = 1; ///< 0 loops until stopped.
    std::vector<DWSoundParameterCurve> parameters;
    std::vector<DWSoundStateVolume> states;
    u32 uiMediaID = 0;            ///< Sound.
    float fSilenceSeconds = 0.0f; ///< Silence.
    u32 uiGroupID = 0;            ///< Switch.
    bool bStateGroup = false;
    bool bContinuous = false;
    u32 uiDefaultChild = 0;
    std::vector<std::pair<u32, u32>> children; ///< (weight or value, node id).
};

struct DWSoundAction {
    SKActionType_e eType = kSKAction_Play;
    u32 uiTarget = 0;
    u32 uiValue = 0;
    s32 iFadeMs = 0;
    AkCurveInterpolation eCurve = AkCurveInterpolation_Linear;
};

struct DWSoundEvent {
    u32 uiID = 0;
    std::vector<DWSoundAction> actions;
};

struct DWSoundBankMedia {
    u32 uiID = 0;
    bool bStreamed = false;
    std::vector<u8> bytes; ///< A media file held in the bank; empty for streamed or loose media.
};

struct DWSoundBank {
    u32 uiID = 0;
    std::vector<DWSoundBus> buses;
    std::vector<std::pair<u32, float>> parameterDefaults;
    std::vector<DWSoundCurve> curves;
    std::vector<DWSoundAttenuation> attenuations;
    std::vector<DWSoundNode> nodes;
    std::vector<DWSoundEvent> events;
    std::vector<DWSoundBankMedia> media;
};

[[nodiscard]] std::vector<u8> DWWriteSoundBank(const DWSoundBank& bank);
