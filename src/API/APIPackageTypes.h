#pragma once

#include "API/APIFlags.h"
#include "Platform/Types.h"

inline constexpr u32 kMaxPackages = 4096;
inline constexpr u32 kPackageID_Embedded = 0;
inline constexpr u32 kPackageID_Main = 1;
inline constexpr u32 kPackageID_Invalid = 0xFFFFFFFF;

/// How urgently a package's reads are served.
enum LoadingPriorities_e : u32 {
    kLoadingPriority_Urgent,
    kLoadingPriority_High,
    kLoadingPriority_Medium,
    kLoadingPriority_Low,
    kLoadingPriority_VeryLow,
    kLoadingPriority_Background,
};

/// How a package is loaded. Its description gives the defaults, and a request may add more.
enum PKLoadFlags_e : u32 {
    kPKLoadFlag_None = 0,
    kPKLoadFlag_Cache = 0x001,    ///< Outlives every later change of the flags.
    kPKLoadFlag_Activate = 0x002, ///< Activates the package as soon as it has finished.
    kPKLoadFlag_HiResTextures = 0x004,
    kPKLoadFlag_HiResTexturesWanted = 0x008,
    kPKLoadFlag_KeepResources = 0x020, ///< Passed to the resource manager on destruction.
    kPKLoadFlag_Optional = 0x040,      ///< A missing file fails the load, but is not reported.
    kPKLoadFlag_IgnoreMemory = 0x080,  ///< A package in memory reads as empty.
    kPKLoadFlag_CloseStream = 0x100,   ///< Closes the file at the next chance, however busy.
    kPKLoadFlag_FromMemory = 0x200,
};
API_FLAG_OPERATORS(PKLoadFlags_e)

/// The parts of an environment that can be switched on and off.
enum EnvironmentTypes_e : u32 {
    kEnvType_None = 0,
    kEnvType_Render = 0x001,
    kEnvType_Collision = 0x002,
    kEnvType_Occlusion = 0x004,
    kEnvType_SoundOcclusion = 0x008,
    kEnvType_LightGrids = 0x020,
    kEnvType_Foliage = 0x040,
    kEnvType_ProbeSets = 0x200,
    kEnvType_All = 0x3FF,
};
API_FLAG_OPERATORS(EnvironmentTypes_e)

/// Names an environment: its package in the upper 16 bits, its index there in the lower.
using EnvironmentHandle = u32;
inline constexpr EnvironmentHandle kEnvironmentHandleInvalid = 0xFFFFFFFF;

constexpr EnvironmentHandle MakeEnvironmentHandle(u32 uiPackageID, u32 uiIndex)
{
    return uiPackageID << 16 | uiIndex;
}
constexpr u32 EnvironmentHandleGetPak(EnvironmentHandle hEnv)
{
    return hEnv >> 16;
}
constexpr u32 EnvironmentHandleGetIdx(EnvironmentHandle hEnv)
{
    return hEnv & 0xFFFF;
}

/// Names a string: its package in bits 20-31, its table in bits 16-19, its index in bits 0-15.
using StringHandle = u32;
inline constexpr StringHandle kStringHandleInvalid = 0xFFFFFFFF;
inline constexpr u32 kMaxStringTables = 16;
inline constexpr u32 kMaxStringsPerTable = 0x10000;

constexpr StringHandle MakeStringHandle(u32 uiPackageID, u32 uiTable, u32 uiString)
{
    return uiPackageID << 20 | uiTable << 16 | uiString;
}
constexpr u32 StringHandleGetPak(StringHandle hString)
{
    return hString >> 20;
}
constexpr u32 StringHandleGetTable(StringHandle hString)
{
    return hString >> 16 & 0xF;
}
constexpr u32 StringHandleGetIdx(StringHandle hString)
{
    return hString & 0xFFFF;
}
