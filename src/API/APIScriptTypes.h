#pragma once

#include "API/APIFlags.h"
#include "Platform/Types.h"

struct lua_State;

enum ScriptTypes_e : u32 {
    kScriptType_Source = 0xC0DEC0DE,
    kScriptType_Bytecode = 0xDECAC0DE,
};

/// The libraries that a new environment asks for. Every environment gets the base library and no
/// other, whatever bits are set, so the engine gives no bit a meaning.
enum ScriptLibraryFlags_e : u32 {
    kScriptLibraryFlag_None = 0,
};
API_FLAG_OPERATORS(ScriptLibraryFlags_e)

/// What a run gives in place of its result.
enum ScriptErrors_e : u32 {
    kScriptError_Failed = 0x80000002,
    kScriptError_NoName = 0x80000003,
    kScriptError_NoEnvironment = 0x80000004,
};

/// Followed by `uiBufferSize` bytes. The first run overwrites source with its bytecode, if that
/// fits: see docs/formats/scripts.md.
struct Script {
    ScriptTypes_e uiType;
    u32 uiDataSize;
    u32 uiBufferSize;
    u32 uiTrimCodeCRC; ///< The logic's own, like the tag.
    u32 muiGLTag;
};
static_assert(sizeof(Script) == 20);

/// One value in three forms. True counts as 1, and all else that is no number as 0.
struct ScriptReturnValue {
    s32 i32;
    ::u32 u32;
    float f;
};

struct ScriptFunction {
    const char* szScriptName;
    int (*func)(lua_State* pEnvironment); ///< Returns how many results it has pushed.
};

enum ScriptTableElementType_e : u32 {
    kScriptTableElementType_Int32,
    kScriptTableElementType_UInt32,
    kScriptTableElementType_Float,
    kScriptTableElementType_Bool,     ///< The script sees 0 or 1.
    kScriptTableElementType_SubArray, ///< A table of the next `i32` elements.
};

struct ScriptTableElement {
    const char* szName; ///< Null for the next place in the array.
    ScriptTableElementType_e type;
    union {
        s32 i32;
        ::u32 u32;
        bool b;
        float f;
    };
};
