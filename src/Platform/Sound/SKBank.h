#pragma once

#include "Platform/Sound/SKCurve.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// A decoded bank image: what the kit plays. The image's layout is written down with the formats;
// every count, offset and reference is checked here, so that the mixer can trust the result.

constexpr u32 kSKBankMagic = 0x5453424B; ///< "TSBK"
constexpr u16 kSKBankVersion = 1;

/// Section tags of a bank image.
enum SKBankSection_e : u32 {
    kSKSection_Buses = 0x42555320,        ///< "BUS "
    kSKSection_Parameters = 0x52545043,   ///< "RTPC"
    kSKSection_Curves = 0x43555256,       ///< "CURV"
    kSKSection_Attenuations = 0x4154544E, ///< "ATTN"
    kSKSection_Nodes = 0x4E4F4445,        ///< "NODE"
    kSKSection_Media = 0x4D454449,        ///< "MEDI"
    kSKSection_Events = 0x45564E54,       ///< "EVNT"
    kSKSection_Data = 0x44415441,         ///< "DATA"
};

enum SKNodeType_e : u8 {
    kSKNode_Sound = 0,      ///< Plays one media file.
    kSKNode_Silence = 1,    ///< Plays nothing for a set time.
    kSKNode_AudioInput = 2, ///< Plays the PCM that the game feeds it.
    kSKNode_Random = 3,     ///< Plays one child, chosen by weight.
    kSKNode_Switch = 4,     ///< Plays the child of the current switch or state.
};
constexpr u8 kSKNode_Count = 5;

enum SKNodeFlags_e : u8 {
    kSKNodeFlag_Positional = 0x1, ///< Panned and attenuated by position.
};

/// What a game parameter may drive on a node.
enum SKProperty_e : u32 {
    kSKProperty_VolumeDB = 0,
    kSKProperty_PitchCents = 1,
    kSKProperty_LowPass = 2, ///< 0 (open) to 100.
};
constexpr u32 kSKProperty_Count = 3;

enum SKActionType_e : u8 {
    kSKAction_Play = 0,
    kSKAction_Stop = 1,
    kSKAction_Pause = 2,
    kSKAction_Resume = 3,
    kSKAction_Break = 4,
    kSKAction_SetState = 5,
    kSKAction_SetSwitch = 6,
};
constexpr u8 kSKAction_Count = 7;

enum SKEffect_e : u32 {
    kSKEffect_None = 0,
    kSKEffect_RoomVerb = AKPLUGINID_ROOMVERB,
    kSKEffect_Reverb = AKPLUGINID_REVERB,
};

enum SKMediaFlags_e : u32 {
    kSKMedia_Streamed = 0x1, ///< Read from the streaming device under its media id.
    kSKMedia_InBank = 0x2,   ///< Held in the bank's data section.
};

struct SKBus {
    AkUniqueID uiID = 0;
    AkUniqueID uiParentID = 0; ///< 0: the master bus.
    float fVolumeDB = 0.0f;
    SKEffect_e eEffect = kSKEffect_None;
    float fDecaySeconds = 0.0f; ///< Reverb only.
    float fDamping = 0.0f;      ///< Reverb only, 0 to 1.
};

struct SKCurve {
    u32 uiID = 0;
    std::vector<SKCurvePoint> points;
};

struct SKAttenuation {
    u32 uiID = 0;
    const SKCurve* pVolume = nullptr;  ///< Distance to dB.
    const SKCurve* pLowPass = nullptr; ///< Distance to low-pass; may be null.
    float fMaxDistance = 0.0f;         ///< 0: no limit.
};

struct SKParameterCurve {
    AkRtpcID uiParameterID = 0;
    SKProperty_e eProperty = kSKProperty_VolumeDB;
    const SKCurve* pCurve = nullptr;
};

struct SKStateVolume {
    AkStateGroupID uiGroupID = 0;
    AkStateID uiStateID = 0;
    float fVolumeDB = 0.0f;
};

struct SKNode;

struct SKChoice {
    u32 uiValue = 0; ///< A weight (random) or a switch or state value.
    const SKNode* pNode = nullptr;
};

struct SKNode {
    AkUniqueID uiID = 0;
    SKNodeType_e eType = kSKNode_Sound;
    SKNodeFlags_e eFlags = {};
    AkUniqueID uiBusID = 0; ///< 0: the parent's, or the master bus at the top.
    float fVolumeDB = 0.0f;
    float fPitchCents = 0.0f;
    float fLowPass = 0.0f;
    const SKAttenuation* pAttenuation = nullptr;
    u32 uiLoopCount = 1; ///< Passes; 0 loops until stopped or broken.
    std::vector<SKParameterCurve> parameters;
    std::vector<SKStateVolume> states;

    AkUniqueID uiMediaID = 0;         ///< Sound.
    float fSilenceSeconds = 0.0f;     ///< Silence.
    u32 uiGroupID = 0;                ///< Switch.
    bool bStateGroup = false;         ///< Switch: the group is a state group.
    bool bContinuous = false;         ///< Switch: follows changes while it plays.
    const SKNode* pDefault = nullptr; ///< Switch.
    std::vector<SKChoice> children;   ///< Random and switch.
};

struct SKAction {
    SKActionType_e eType = kSKAction_Play;
    AkCurveInterpolation eCurve = AkCurveInterpolation_Linear;
    u32 uiTarget = 0; ///< Node, or group; 0 for a stop, pause, resume or break of everything.
    u32 uiValue = 0;  ///< State or switch value.
    AkTimeMs iFadeMs = 0;
    const SKNode* pNode = nullptr; ///< Play only.
};

struct SKEvent {
    AkUniqueID uiID = 0;
    std::vector<SKAction> actions;
};

struct SKBankMedia {
    AkUniqueID uiID = 0;
    SKMediaFlags_e eFlags = {};
    std::span<const u8> bytes; ///< In the bank's copy; empty unless in the bank.
};

/// One loaded bank: its own copy of the image and what was decoded from it.
struct SKBank {
    AkBankID uiID = 0;
    std::vector<u8> image;
    std::vector<SKBus> buses;
    std::vector<std::pair<AkRtpcID, float>> parameterDefaults;
    std::vector<std::unique_ptr<SKCurve>> curves;
    std::vector<std::unique_ptr<SKAttenuation>> attenuations;
    std::vector<std::unique_ptr<SKNode>> nodes;
    std::vector<SKEvent> events;
    std::vector<SKBankMedia> media;
};

/// Decodes and checks a bank image; null with the reason on refusal.
[[nodiscard]] std::unique_ptr<SKBank> SKDecodeBank(std::span<const u8> image, std::string& reason);
