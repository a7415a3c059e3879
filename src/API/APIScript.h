#pragma once

#include "API/APIScriptTypes.h"
#include "API/APITable.h"

/// Lua environments. Any thread may call, and so may a function that a script has called.
/// Parameters count from the top of the stack: 0 is the last.
#define APIScript_ENTRIES(ENTRY, UNAVAILABLE)                                                      \
    ENTRY(CreateScriptEnvironment, void*(u32 uiLibraryFlags))                                      \
    ENTRY(DestroyScriptEnvironment, void(void* pEnv))                                              \
    ENTRY(DefineScriptAPI,                                                                         \
          void(void* pEnv, const char* pszAPIName, const ScriptFunction*, u32 uiCount))            \
    ENTRY(ParamsGetInt32, s32(void* pEnv, u32 uiIndex))                                            \
    ENTRY(ParamsGetUInt32, u32(void* pEnv, u32 uiIndex))                                           \
    ENTRY(ParamsGetFloat, float(void* pEnv, u32 uiIndex))                                          \
    ENTRY(ParamsGetString, const char*(void* pEnv, u32 uiIndex))                                   \
    ENTRY(ParamsGetBool, bool(void* pEnv, u32 uiIndex))                                            \
    ENTRY(ParamsPushInt32, void(void* pEnv, s32))                                                  \
    ENTRY(ParamsPushFloat, void(void* pEnv, float))                                                \
    ENTRY(ParamsPushBool, void(void* pEnv, bool))                                                  \
    UNAVAILABLE(ParamsPopFromStack, void(void* pEnv, u32 uiCount))                                 \
    ENTRY(GlobalsGetInteger, s32(void* pEnv, const char* pszName, const char* pszField))           \
    ENTRY(GlobalsGetFloat, float(void* pEnv, const char* pszName, const char*))                    \
    ENTRY(GetStackTrace, void(void* pEnv, void (*pfnPrint)(const char*)))                          \
    ENTRY(ParamsPushUInt32, void(void* pEnv, u32))                                                 \
    ENTRY(GlobalsSetTable,                                                                         \
          void(void* pEnv, const ScriptTableElement*, u32 uiCount, const char* pszName))           \
    ENTRY(GlobalsDelete, void(void* pEnv, const char* pszName))                                    \
    ENTRY(GlobalsSetInt32Table,                                                                    \
          void(void* pEnv, const s32*, u32 uiCount, u32 uiStride, const char* pszName))            \
    ENTRY(GlobalsSetUInt32Table,                                                                   \
          void(void* pEnv, const u32*, u32 uiCount, u32 uiStride, const char* pszName))            \
    ENTRY(GlobalsSetFloatTable,                                                                    \
          void(void* pEnv, const float*, u32 uiCount, u32 uiStride, const char* pszName))          \
    ENTRY(ParamsPushTable, void(void* pEnv, const ScriptTableElement*, u32 uiCount))               \
    ENTRY(GetStackSize, u32(void* pEnv))                                                           \
    ENTRY(GlobalsCreateFunction, u32(void* pEnv, const char* pszName, Script*))                    \
    ENTRY(ParamsPushNil, void(void* pEnv))                                                         \
    ENTRY(RunScript,                                                                               \
          u32(void* pEnv, Script*, ScriptReturnValue* pResults, u32 uiCount, const char* pszName))

API_DECLARE_TABLE(APIScript, 26);
