#pragma once

#include "API/APIScriptTypes.h"
#include "API/APITable.h"

/// Lua environments. Any thread may call, and so may a function that a script has called.
/// Parameters count from the top of the stack: 0 is the last. With a null environment or a null
/// name an entry does nothing and gives zero; no Lua error gets out.
#define APIScript_ENTRIES(ENTRY, UNAVAILABLE)                                                      \
    /* A new environment with the base library and no file access; the flags are ignored. Null if  \
     * it cannot. */                                                                               \
    ENTRY(CreateScriptEnvironment, void*(ScriptLibraryFlags_e uiLibraryFlags))                     \
    /* Ends an environment; nothing for null. */                                                   \
    ENTRY(DestroyScriptEnvironment, void(void* pEnv))                                              \
    /* Makes each function a global named by the API's name followed by its own. */                \
    ENTRY(DefineScriptAPI,                                                                         \
          void(void* pEnv, const char* pszAPIName, const ScriptFunction*, u32 uiCount))            \
    /* A number parameter as an integer; 0 if it is missing or not a number. */                    \
    ENTRY(ParamsGetInt32, s32(void* pEnv, u32 uiIndex))                                            \
    /* A number parameter as an unsigned integer; 0 if it is missing or not a number. */           \
    ENTRY(ParamsGetUInt32, u32(void* pEnv, u32 uiIndex))                                           \
    /* A number parameter as a float; 0 if it is missing or not a number. */                       \
    ENTRY(ParamsGetFloat, float(void* pEnv, u32 uiIndex))                                          \
    /* A string parameter, owned by the environment while it stays on the stack; an empty string   \
     * if none. */                                                                                 \
    ENTRY(ParamsGetString, const char*(void* pEnv, u32 uiIndex))                                   \
    /* A boolean parameter; false if it is missing or not a boolean. */                            \
    ENTRY(ParamsGetBool, bool(void* pEnv, u32 uiIndex))                                            \
    /* Pushes an integer. */                                                                       \
    ENTRY(ParamsPushInt32, void(void* pEnv, s32))                                                  \
    /* Pushes a float. */                                                                          \
    ENTRY(ParamsPushFloat, void(void* pEnv, float))                                                \
    /* Pushes a boolean. */                                                                        \
    ENTRY(ParamsPushBool, void(void* pEnv, bool))                                                  \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(ParamsPopFromStack, void(void* pEnv, u32 uiCount))                                 \
    /* A global integer, or with a field that field of a global table; 0 if there is none. */      \
    ENTRY(GlobalsGetInteger, s32(void* pEnv, const char* pszName, const char* pszField))           \
    /* A global float; the third argument is ignored. 0 if there is none. */                       \
    ENTRY(GlobalsGetFloat, float(void* pEnv, const char* pszName, const char*))                    \
    /* Prints the running functions and their locals, as one text; nothing for a null printer. */  \
    ENTRY(GetStackTrace, void(void* pEnv, void (*pfnPrint)(const char*)))                          \
    /* Pushes an unsigned integer. */                                                              \
    ENTRY(ParamsPushUInt32, void(void* pEnv, u32))                                                 \
    /* Makes a global table of these elements. */                                                  \
    ENTRY(GlobalsSetTable,                                                                         \
          void(void* pEnv, const ScriptTableElement*, u32 uiCount, const char* pszName))           \
    /* Removes a global. */                                                                        \
    ENTRY(GlobalsDelete, void(void* pEnv, const char* pszName))                                    \
    /* Makes a global table of integers that lie uiStride bytes apart. */                          \
    ENTRY(GlobalsSetInt32Table,                                                                    \
          void(void* pEnv, const s32*, u32 uiCount, u32 uiStride, const char* pszName))            \
    /* Makes a global table of unsigned integers that lie uiStride bytes apart. */                 \
    ENTRY(GlobalsSetUInt32Table,                                                                   \
          void(void* pEnv, const u32*, u32 uiCount, u32 uiStride, const char* pszName))            \
    /* Makes a global table of floats that lie uiStride bytes apart. */                            \
    ENTRY(GlobalsSetFloatTable,                                                                    \
          void(void* pEnv, const float*, u32 uiCount, u32 uiStride, const char* pszName))          \
    /* Pushes a table of these elements. */                                                        \
    ENTRY(ParamsPushTable, void(void* pEnv, const ScriptTableElement*, u32 uiCount))               \
    /* How many values are on the stack; 0 for null. */                                            \
    ENTRY(GetStackSize, u32(void* pEnv))                                                           \
    /* Runs a script and keeps its first result as a global; 0 or a ScriptErrors_e. */             \
    ENTRY(GlobalsCreateFunction, u32(void* pEnv, const char* pszName, Script*))                    \
    /* Pushes nil. */                                                                              \
    ENTRY(ParamsPushNil, void(void* pEnv))                                                         \
    /* Runs a script, storing up to that many of its first results; how many were stored, or a     \
     * ScriptErrors_e. */                                                                          \
    ENTRY(RunScript,                                                                               \
          u32(void* pEnv, Script*, ScriptReturnValue* pResults, u32 uiCount, const char* pszName))

API_DECLARE_TABLE(APIScript, 26);
