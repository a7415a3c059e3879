#pragma once

// What the logic and the game objects tell each other.

#include "API/APIFlags.h"
#include "API/APIGameObjTypes.h"
#include "API/APILogicTypes.h"
#include "BaseUtils/Math/BUVector3.h"

#include <cstddef>

struct BaseArgs;

/// The criteria of a query. An object must meet all that are set, and be of an admitted type.
enum GetObjFlags_e : u32 {
    kGetObjFlag_None = 0,
    kGetObjFlag_AllTypes = 0x1FF,
    kGetObjFlag_GroupID = 0x200,
    kGetObjFlag_GroupMask = 0x400,    ///< It shares a bit with uiGroupMask.
    kGetObjFlag_NotGroupMask = 0x800, ///< It shares none with uiNotGroupMask.
    kGetObjFlag_ActiveOnly = 0x1000,
    kGetObjFlag_Package = 0x2000,
    kGetObjFlag_Sphere = 0x4000,
    kGetObjFlag_Nearest = 0x8000, ///< Only the match that is nearest to the origin.
    kGetObjFlag_Farthest = 0x10000,
    kGetObjFlag_IncludeKilled = 0x400000, ///< For an object's own handle, children and siblings.
    kGetObjFlag_Hierarchy = 0x1000000,    ///< A handle selects its object and all below it.
};
API_FLAG_OPERATORS(GetObjFlags_e)

/// The bit of GetObjParams::uiFlags that admits a type.
constexpr GetObjFlags_e GetObjTypeFlag(GameObjectTypes_e type)
{
    return GetObjFlags_e(1u << (type - kGameObjectType_Base));
}

/// Goes with a handle to select objects, and remembers where the search stands.
///
/// The two objects that it remembers are kept as handles, 0 for none, since the record may well
/// outlive them.
struct GetObjParams {
    u32 uiStructId = 0x33A60000;
    u32 uiSizeof = sizeof(GetObjParams);
    GetObjFlags_e uiFlags = kGetObjFlag_AllTypes;
    BUVector3 origin{0.0f};
    float fSphereRadius = 0.0f;
    u32 uiGroupID = 0;
    u32 uiGroupMask = 0;
    u32 uiNotGroupMask = 0;
    GameObjHandle pLast = 0; ///< The last object found.
    u32 uiPakId = 0;
    GameObjHandle uiSrcHandle = kGameObjHandleInvalid; ///< Stands for `origin`, and never matches.
    GameObjHandle pTopMostObj = 0;                     ///< The root of the hierarchy walk.
};
static_assert(sizeof(GetObjParams) == 56);

/// How far from every reference object an object, or just its body, stops. 0 is never.
struct GODeactivableDistances {
    float fDisableGO = kfFloatMax;
    float fDisablePhys = kfFloatMax;
};

/// Any request but kActivateRequest_Activate deactivates, with these options.
enum ActivateRequests_e : u32 {
    kActivateRequest_None = 0,
    kActivateRequest_Deactivate = 0x1,
    kActivateRequest_Activate = 0x2,
    kActivateRequest_KeepLogicStates = 0x4,
    kActivateRequest_Marked = 0x8, ///< The logic's Deactivate sees kActivationFlag_Marked.
};
API_FLAG_OPERATORS(ActivateRequests_e)

/// How objects are copied.
enum GOCopyFlags_e : u32 {
    kCopyFlag_None = 0,
    kCopyFlag_WithChildren = 0x1, ///< With its children, and theirs.
};
API_FLAG_OPERATORS(GOCopyFlags_e)

/// What GetActivationState answers of an object.
enum GOActivationStateFlags_e : u32 {
    kGOActivationState_None = 0,
    kGOActivationState_Active = 0x1,
    kGOActivationState_AutoActive = 0x2, ///< Within reach: not switched off by distance.
};
API_FLAG_OPERATORS(GOActivationStateFlags_e)

/// They run before a copy or a kill, and answer kGameObjHandleInvalid or false to let it go ahead.
using GOCopyCallback = GameObjHandle (*)(GameObjHandle, GetObjParams*, const BaseArgs*,
                                         GOCopyFlags_e);
using GOKillCallback = bool (*)(GameObjHandle, GetObjParams*);

enum GLVariablesTypes_e : u32 {
    kGLVariableType_UInt,  ///< One or more.
    kGLVariableType_Float, ///< One or more.
    kGLVariableType_Bytes,
    kGLVariableType_Count,
};

/// The flags of a logic variable, as its package gives them. The engine gives no bit a meaning and
/// hands back the bits the package set, unchanged.
enum GOVariableFlags_e : u32 {
    kGOVariableFlag_None = 0,
};
API_FLAG_OPERATORS(GOVariableFlags_e)

struct GOVariableInfo {
    GLVariablesTypes_e uiType;
    u32 uiDataSize;
    GOVariableFlags_e uiFlags;
    u32 uiCRC;
    const char* zName;
    union {
        u32 uiMinVal;
        float fMinVal;
    };
    union {
        u32 uiMaxVal;
        float fMaxVal;
    };
};
static_assert(offsetof(GOVariableInfo, uiFlags) == 8 && offsetof(GOVariableInfo, uiCRC) == 12);

struct GOTimer_MsgData {
    u32 uiTag;
    u32 hTimer;
};

/// A message that was meant for an object which hands its messages on.
struct GORedirected_MsgData {
    GameObjHandle hObj;
    u32 uiMessage;
    void* pData;
};
