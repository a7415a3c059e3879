#pragma once

#include "Platform/Types.h"

struct GetObjParams;

/// Names a game object: its slot in the upper 16 bits, the slot's generation in the lower.
using GameObjHandle = u32;

inline constexpr GameObjHandle kGameObjHandleCurrent = 0x80000001; ///< Whose logic is running.
inline constexpr GameObjHandle kGameObjHandleGetFirst = 0x80000002;
inline constexpr GameObjHandle kGameObjHandleFirst = kGameObjHandleGetFirst;
inline constexpr GameObjHandle kGameObjHandleGetNext = 0x80000003;
inline constexpr GameObjHandle kGameObjHandleGetAll = 0x80000004;
inline constexpr GameObjHandle kGameObjHandleLastFound = 0x80000006;
inline constexpr GameObjHandle kGameObjHandleNotLoaded = 0x80000010;
inline constexpr GameObjHandle kGameObjHandleInvalid = 0xFFFFFFFF;

/// The index of a bone in its object's hierarchy.
using BoneID = u32;
inline constexpr BoneID kBoneIDNone = 255;

enum GameObjectTypes_e : u16 {
    kGameObjectType_Invalid = 256,
    kGameObjectType_Base = 257,
    kGameObjectType_3dObj = 258,
    kGameObjectType_Emitter = 259,
    kGameObjectType_Light = 260,
    kGameObjectType_Camera = 261,
    kGameObjectType_Zone = 262,
    kGameObjectType_Spline = 263,
    kGameObjectType_Graph = 264,
    kGameObjectType_ProcMesh = 265,
    kGameObjectType_Any = 266,
};
