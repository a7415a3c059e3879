/*
 * Lets the game logic create script environments, exchange parameters and globals with them and
 * run scripts. Each call is forwarded to the script manager under its critical section, taken
 * through a temporary LockedScripts. The lock covers one call only, so a series such as reading
 * parameters and then pushing results is not one atomic step. The environment is an opaque pointer
 * that CreateScriptEnvironment returns, the other calls take and DestroyScriptEnvironment ends.
 */
#include "Engine/GameLogic/common/GLAPIScript.h"

#include "BaseUtils/Multithread/BUScopedLock.h"
#include "Engine/Script/SCScriptMgr.h"

GL_DEFINE_API(APIScript);

namespace {

/// The manager, locked for the length of one expression.
class LockedScripts {
public:
    // The pointer is used while the temporary still lives, so the manager's method runs entirely
    // under the lock. Storing the pointer for later would lose that protection.
    SCScriptMgr* operator->() const { return gpScriptMgrPtr; }

private:
    // Taken as the object is built, before the manager's method is called. The manager must
    // already exist, since its critical section is reached through the global pointer.
    BUScopedLock<BUCriticalSection> mLock{gpScriptMgrPtr->mCS};
};

} // namespace

// The library flags are not used: every environment is requested in the same way.
void* GLAPIScript::CreateScriptEnvironment(ScriptLibraryFlags_e)
{
    return LockedScripts()->CreateScriptEnvironment();
}

void GLAPIScript::DestroyScriptEnvironment(void* pEnv)
{
    LockedScripts()->DestroyScriptEnvironment(pEnv);
}

void GLAPIScript::DefineScriptAPI(void* pEnv, const char* pszAPIName,
                                  const ScriptFunction* pFunctions, u32 uiCount)
{
    LockedScripts()->DefineScriptAPI(pEnv, pszAPIName, pFunctions, uiCount);
}

s32 GLAPIScript::ParamsGetInt32(void* pEnv, u32 uiIndex)
{
    return LockedScripts()->ParamsGetInt32(pEnv, uiIndex);
}

u32 GLAPIScript::ParamsGetUInt32(void* pEnv, u32 uiIndex)
{
    return LockedScripts()->ParamsGetUInt32(pEnv, uiIndex);
}

float GLAPIScript::ParamsGetFloat(void* pEnv, u32 uiIndex)
{
    return LockedScripts()->ParamsGetFloat(pEnv, uiIndex);
}

const char* GLAPIScript::ParamsGetString(void* pEnv, u32 uiIndex)
{
    // The lock ends with the return, so the caller reads the characters without it.
    return LockedScripts()->ParamsGetString(pEnv, uiIndex);
}

bool GLAPIScript::ParamsGetBool(void* pEnv, u32 uiIndex)
{
    return LockedScripts()->ParamsGetBool(pEnv, uiIndex);
}

void GLAPIScript::ParamsPushInt32(void* pEnv, s32 iValue)
{
    LockedScripts()->ParamsPushInt32(pEnv, iValue);
}

void GLAPIScript::ParamsPushUInt32(void* pEnv, u32 uiValue)
{
    LockedScripts()->ParamsPushUInt32(pEnv, uiValue);
}

void GLAPIScript::ParamsPushFloat(void* pEnv, float fValue)
{
    LockedScripts()->ParamsPushFloat(pEnv, fValue);
}

void GLAPIScript::ParamsPushBool(void* pEnv, bool bValue)
{
    LockedScripts()->ParamsPushBool(pEnv, bValue);
}

void GLAPIScript::ParamsPushNil(void* pEnv)
{
    LockedScripts()->ParamsPushNil(pEnv);
}

void GLAPIScript::ParamsPushTable(void* pEnv, const ScriptTableElement* pElements, u32 uiCount)
{
    LockedScripts()->ParamsPushTable(pEnv, pElements, uiCount);
}

// Takes a global's name and a field name and passes both on.
s32 GLAPIScript::GlobalsGetInteger(void* pEnv, const char* pszName, const char* pszField)
{
    return LockedScripts()->GlobalsGetInteger(pEnv, pszName, pszField);
}

float GLAPIScript::GlobalsGetFloat(void* pEnv, const char* pszName, const char*)
{
    // Looks the value up by the global's name alone; the last argument has no effect.
    return LockedScripts()->GlobalsGetFloat(pEnv, pszName);
}

void GLAPIScript::GlobalsSetTable(void* pEnv, const ScriptTableElement* pElements, u32 uiCount,
                                  const char* pszName)
{
    LockedScripts()->GlobalsSetTable(pEnv, pElements, uiCount, pszName);
}

void GLAPIScript::GlobalsDelete(void* pEnv, const char* pszName)
{
    LockedScripts()->GlobalsDelete(pEnv, pszName);
}

// Takes the first value, a count and a stride, so the integers can lie inside larger records and
// need not be copied into a plain array first. The unsigned and float versions below work the same
// way.
void GLAPIScript::GlobalsSetInt32Table(void* pEnv, const s32* pFirst, u32 uiCount, u32 uiStride,
                                       const char* pszName)
{
    LockedScripts()->GobalsSetInt32Table(pEnv, pFirst, uiCount, uiStride, pszName);
}

void GLAPIScript::GlobalsSetUInt32Table(void* pEnv, const u32* pFirst, u32 uiCount, u32 uiStride,
                                        const char* pszName)
{
    LockedScripts()->GobalsSetUInt32Table(pEnv, pFirst, uiCount, uiStride, pszName);
}

void GLAPIScript::GlobalsSetFloatTable(void* pEnv, const float* pFirst, u32 uiCount, u32 uiStride,
                                       const char* pszName)
{
    LockedScripts()->GobalsSetFloatTable(pEnv, pFirst, uiCount, uiStride, pszName);
}

u32 GLAPIScript::GlobalsCreateFunction(void* pEnv, const char* pszName, Script* pScript)
{
    return LockedScripts()->GlobalsCreateFunction(pEnv, pszName, pScript);
}

// The lock is held for the whole run, so other threads that use this API wait until the script is
// done. A native function that the script calls on this thread, and that reads its parameters
// through this API, enters the same critical section again.
u32 GLAPIScript::RunScript(void* pEnv, Script* pScript, ScriptReturnValue* pResults, u32 uiCount,
                           const char* pszScriptName)
{
    return LockedScripts()->RunScript(pEnv, pScript, pResults, uiCount, pszScriptName);
}

u32 GLAPIScript::GetStackSize(void* pEnv)
{
    return LockedScripts()->GetStackSize(pEnv);
}

void GLAPIScript::GetStackTrace(void* pEnv, void (*pfnPrint)(const char*))
{
    // A null printer returns before the lock is taken. Otherwise the lines are printed with the
    // lock held, so the printer should not wait for another thread that needs the scripts.
    if (pfnPrint)
        LockedScripts()->GetStackTrace(pEnv, pfnPrint);
}
