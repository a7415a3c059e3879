#pragma once

#include "Platform/Types.h"

/// Names a resource: its slot in the upper 16 bits, the slot's generation in the lower. It goes
/// stale when the last package that holds the resource is unloaded.
using ResourceHandle = u32;
inline constexpr ResourceHandle kResourceHandleInvalid = 0xFFFFFFFF;

/// The kinds of resource. The numbers are stored in files and never change.
enum CMResourceTypes_e : u32 {
    kCMResourceType_Invalid = 0,
    kCMResourceType_LogicCode = 1,
    kCMResourceType_Hierarchy = 2,
    kCMResourceType_Geometry = 3,
    kCMResourceType_Texture = 4,
    kCMResourceType_HAnim = 5,
    kCMResourceType_BinaryData = 6,
    kCMResourceType_Font = 7,
    kCMResourceType_ParticleDesc = 8,
    kCMResourceType_AudioRPC_DEPRECATED = 9,
    kCMResourceType_AudioBank = 10,
    kCMResourceType_CutScene = 11,
    kCMResourceType_AudioCue_DEPRECATED = 12,
    kCMResourceType_AudioSound_DEPRECATED = 13,
    kCMResourceType_AudioSample = 14,
    kCMResourceType_AudioCategory_DEPRECATED = 15,
    kCMResourceType_Billboard_DEPRECATED = 16,
    kCMResourceType_MotionTrail = 17,
    kCMResourceType_BSpline_TODEL = 18,
    kCMResourceType_HAnimProc = 19,
    kCMResourceType_Unused = 20,
    kCMResourceType_ParamBlock = 21,
    kCMResourceType_AudioReverb_DEPRECATED = 22,
    kCMResourceType_AnimCue = 23,
    kCMResourceType_AnimTree = 24,
    kCMResourceType_TextStyle = 25,
    kCMResourceType_AnimGraph_DEPRECATED = 26,
    kCMResourceType_Curve = 27,
    kCMResourceType_ResourcesList = 28,
    kCMResourceType_CityBlock = 29,
    kCMResourceType_ParamTree = 30,
    kCMResourceType_ParamGraph = 31,
    kCMResourceType_AudioInterleavedStreams_DEPRECATED = 32,
    kCMResourceType_Unused2 = 33,
    kCMResourceType_AudioEvent = 34,
    kCMResourceType_HeightMap = 35,
    kCMResourceType_ProjectedDecalInstance = 36,
    kCMResourceType_ProjectedDecal = 37,
    kCMResourceType_AudioBankCutscene = 38,
    kCMResourceType_Sequence = 39,
    kCMResourceType_BaseCount = 40,
    kCMResourceType_TotalCount = 41,
};

/// In a query by type: resources of every type.
inline constexpr u32 kResourceTypeAny = 0xFFFFFFFF;

/// How urgently a resource's second-stage data is wanted.
enum RZResDiscardablePriority_e : u32 {
    kResDiscardablePriority_Background,
    kResDiscardablePriority_VeryLow,
    kResDiscardablePriority_Low,
    kResDiscardablePriority_Medium,
    kResDiscardablePriority_High,
    kResDiscardablePriority_VeryHigh,
    kResDiscardablePriority_Urgent,
    kResDiscardablePriority_Nb,
};
