#pragma once

#include "API/APIScriptTypes.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"

/// Runs the logic's Lua scripts. Owned by the engine root; callers hold `mCS`.
///
/// An environment is a `lua_State` with the base library, less its access to files. With a null
/// one, or a null name, an operation does nothing and gives zero. No Lua error gets past the
/// manager.
class SCScriptMgr {
public:
    static constexpr const char* kDefaultString = "";

    void Init() { mpCurrentScriptEnvHandle = nullptr; }

    [[nodiscard]] static void* CreateScriptEnvironment();
    static void DestroyScriptEnvironment(void* pEnv);

    /// Makes each function a global, named by the API's name and its own with nothing between.
    static void DefineScriptAPI(void* pEnv, const char* pszAPIName,
                                const ScriptFunction* pFunctions, u32 uiCount);

    /// Returns how many of the script's first results were stored, or a ScriptErrors_e. The name,
    /// which may be null, is what stack traces give as the script's source.
    u32 RunScript(void* pEnv, Script* pScript, ScriptReturnValue* pResults, u32 uiCount,
                  const char* pszScriptName);
    /// Stores the script's first result as a global. Returns 0 or a ScriptErrors_e.
    u32 GlobalsCreateFunction(void* pEnv, const char* pszName, Script* pScript);

    // Index 0 is the top of the stack. Values of another type are not converted.
    [[nodiscard]] static s32 ParamsGetInt32(void* pEnv, u32 uiIndex);
    [[nodiscard]] static u32 ParamsGetUInt32(void* pEnv, u32 uiIndex);
    [[nodiscard]] static float ParamsGetFloat(void* pEnv, u32 uiIndex);
    [[nodiscard]] static const char* ParamsGetString(void* pEnv, u32 uiIndex);
    [[nodiscard]] static bool ParamsGetBool(void* pEnv, u32 uiIndex);

    static void ParamsPushInt32(void* pEnv, s32 iValue);
    static void ParamsPushUInt32(void* pEnv, u32 uiValue);
    static void ParamsPushFloat(void* pEnv, float fValue);
    static void ParamsPushBool(void* pEnv, bool bValue);
    static void ParamsPushNil(void* pEnv);
    static void ParamsPushTable(void* pEnv, const ScriptTableElement* pElements, u32 uiCount);

    /// With a field, the global is to be a table.
    [[nodiscard]] static s32 GlobalsGetInteger(void* pEnv, const char* pszName,
                                               const char* pszField);
    [[nodiscard]] static float GlobalsGetFloat(void* pEnv, const char* pszName);
    static void GlobalsSetTable(void* pEnv, const ScriptTableElement* pElements, u32 uiCount,
                                const char* pszName);
    static void GlobalsDelete(void* pEnv, const char* pszName);

    // Arrays of values that lie `uiStride` bytes apart.
    static void GobalsSetInt32Table(void* pEnv, const s32* pFirst, u32 uiCount, u32 uiStride,
                                    const char* pszName);
    static void GobalsSetUInt32Table(void* pEnv, const u32* pFirst, u32 uiCount, u32 uiStride,
                                     const char* pszName);
    static void GobalsSetFloatTable(void* pEnv, const float* pFirst, u32 uiCount, u32 uiStride,
                                    const char* pszName);

    [[nodiscard]] static u32 GetStackSize(void* pEnv);
    /// Prints the running functions and their locals, as one text.
    static void GetStackTrace(void* pEnv, void (*pfnPrint)(const char*));

    BUCriticalSection mCS;
    void* mpCurrentScriptEnvHandle = nullptr; ///< Of the innermost script that is running.

private:
    /// Leaves the results on the stack, or on failure at most a message.
    [[nodiscard]] bool Run(lua_State* pLua, Script* pScript, const char* pszScriptName);
};

inline SCScriptMgr* gpScriptMgrPtr = nullptr;
