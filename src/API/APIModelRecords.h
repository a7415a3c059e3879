#pragma once

// What geometries, particle types, animation trees and cutscenes exchange with the logic.

#include "API/APIAnimationTypes.h"
#include "API/APIFlags.h"
#include "API/APIGameObjTypes.h"
#include "API/APIResourceTypes.h"
#include "BaseUtils/Math/BUVector2.h"
#include "BaseUtils/Math/BUVector4.h"

#include <cstddef>

/// The flags of a sub-model, as its geometry's file gives them. The engine gives no bit a meaning
/// and hands back the bits the file set, unchanged.
enum SubModelFlags_e : u32 {
    kSubModelFlag_None = 0,
};
API_FLAG_OPERATORS(SubModelFlags_e)

/// A geometry that hangs from a bone of another.
struct SubModelInfo {
    static constexpr u32 kStructId = 4;

    u32 uiStructId = kStructId;
    u32 uiSizeof = sizeof(SubModelInfo);
    BUVector3 Right = {};
    BUVector3 Up = {};
    BUVector3 At = {};
    BUVector3 Trans = {};
    u32 uiGeoCRC = 0;
    u32 uiHierCRC = 0xFFFFFFFF;
    u32 uiAttachBoneCRC = 0xFFFFFFFF;
    SubModelFlags_e uiFlags = kSubModelFlag_None;
};
static_assert(sizeof(SubModelInfo) == 72);
static_assert(offsetof(SubModelInfo, uiFlags) == 68);

enum EmitterStructIds_e : u32 {
    kEmitterStructId_ParticleTypeDesc = 0x87410000,
    kEmitterStructId_EmissionParams = 0x87410001,
    kEmitterStructId_EmitterCollideParams = 0x87410002,
};

/// A particle's curves have this many keys. The first is at its birth.
inline constexpr u32 kParticleKeyCount = 4;

/// The bits of a particle type's flags that the engine reads; the others are carried.
enum ParticleTypeFlags_e : u32 {
    kParticleFlag_None = 0,
    kParticleFlag_Oriented = 0x1,  ///< Lies in the type's plane instead of facing the camera.
    kParticleFlag_Additive = 0x40, ///< Adds its light instead of covering what lies behind.
    kParticleFlag_Subtractive = 0x200000, ///< Takes its light away; never with the one above.
};
API_FLAG_OPERATORS(ParticleTypeFlags_e)

/// The bits of a particle type's second flags word that the engine reads; the others are carried.
enum ParticleTypeFlags2_e : u32 {
    kParticleFlag2_None = 0,
    kParticleFlag2_AngularVelocity = 0x2, ///< It spins; set at load when it has a spin speed.
};
API_FLAG_OPERATORS(ParticleTypeFlags2_e)

/// The parameters of a particle type that the logic may read and replace.
struct ParticleTypeDesc {
    u32 uiStructId = kEmitterStructId_ParticleTypeDesc;
    u32 uiSizeof = sizeof(ParticleTypeDesc);
    ParticleTypeFlags_e uiFlags = kParticleFlag_None;
    ParticleTypeFlags2_e uiFlags2 = kParticleFlag2_None; ///< Neither read nor written here.
    float fMinLifeTime = 0.0f;
    float fMaxLifeTime = 0.0f;
    float fMinScale = 0.0f;
    float fMaxScale = 0.0f;
    float fAnimFPS = 0.0f;
    float fAnimCycleCount = 0.0f;
    float pTimes[kParticleKeyCount - 1] = {}; ///< Of the later keys, as fractions of the life.
    BUVector2 size[kParticleKeyCount] = {};
    BUVector4 color[kParticleKeyCount] = {};
    float fAngle[kParticleKeyCount] = {};
};
static_assert(sizeof(ParticleTypeDesc) == 164);

inline constexpr u32 kAnimBlenderMaxChildren = 8;

/// One node of an animation tree that the logic builds.
struct AnimTreeCreateNode {
    u32 uiChildCount = 0; ///< 0 makes it a leaf.
    union {
        u32 uiAnimCRC = 0xFFFFFFFF;      ///< A leaf's cue.
        AnimBlenderFlags_e uiBlendFlags; ///< A blender's mode; its other bits are not read.
    };
    float fBlendFactor = 0.0f;
    AnimTreeCreateNode* pChild[kAnimBlenderMaxChildren] = {};
};
// The words before the pointers keep their console places.
static_assert(offsetof(AnimTreeCreateNode, uiBlendFlags) == 4);
static_assert(offsetof(AnimTreeCreateNode, fBlendFactor) == 8);

/// A sound that the logic plays along with a cutscene.
struct CutsceneSoundtrackParams {
    ResourceHandle hAudioEvent = kResourceHandleInvalid;
    GameObjHandle hCueParentObj = kGameObjHandleInvalid;
    BoneID uiParentBoneIndex = kBoneIDNone;
};
static_assert(sizeof(CutsceneSoundtrackParams) == 12);
