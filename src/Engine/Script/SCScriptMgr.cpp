#include "Engine/Script/SCScriptMgr.h"

#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Script/SCLuaHelper.h"
#include "Platform/Assert.h"
#include "Platform/Host/HostExit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

using namespace LuaHelper;

namespace {

constexpr int kMaxFunctionNameLength = 511;

void* Alloc(void*, void* pOld, size_t uiOldSize, size_t uiNewSize)
{
    u8* pNew = uiNewSize ? new u8[uiNewSize] : nullptr;
    if (pOld && pNew)
        std::memcpy(pNew, pOld, std::min(uiOldSize, uiNewSize));
    delete[] static_cast<u8*>(pOld);
    return pNew;
}

/// Lua ends the program after this, for an error that the logic raised outside any script.
int Panic(lua_State* pLua)
{
    const char* pszMessage = lua_tostring(pLua, -1);
    HostWarn("unprotected Lua error: %s", pszMessage ? pszMessage : "no message");
    return 0;
}

void OpenLibraries(lua_State* pLua)
{
    luaL_requiref(pLua, "_G", luaopen_base, true);
    for (const char* pszName : {"dofile", "loadfile"}) {
        lua_pushnil(pLua);
        lua_setglobal(pLua, pszName);
    }
}

char* GetBytes(Script& script)
{
    return reinterpret_cast<char*>(&script + 1);
}

/// Takes what it writes off the front of a span.
int WriteDump(lua_State*, const void* pBytes, size_t uiSize, void* pRoom)
{
    auto& room = *static_cast<std::span<char>*>(pRoom);
    if (uiSize > room.size())
        return 1;
    std::copy_n(static_cast<const char*>(pBytes), uiSize, room.begin());
    room = room.subspan(uiSize);
    return 0;
}

/// Replaces the source by the function on top of the stack, if there is room.
void StoreBytecode(lua_State* pLua, Script& script)
{
    MMAutoWorkBuffer<char> scratch(script.uiBufferSize);
    std::span<char> room = scratch.Span();
    if (lua_dump(pLua, WriteDump, &room) != 0)
        return;
    script.uiType = kScriptType_Bytecode;
    script.uiDataSize = scratch.GetCount() - room.size();
    std::copy_n(scratch.data(), script.uiDataSize, GetBytes(script));
}

/// The chunk takes the script's name, so that a trace says which script it is in.
bool LoadScript(lua_State* pLua, Script& script, const char* pszScriptName)
{
    const bool bSource = script.uiType == kScriptType_Source;
    if (script.uiDataSize > script.uiBufferSize || !lua_checkstack(pLua, LUA_MINSTACK) ||
        luaL_loadbufferx(pLua, GetBytes(script), script.uiDataSize,
                         pszScriptName ? pszScriptName : "", bSource ? "t" : "bt"))
        return false;
    if (bSource)
        StoreBytecode(pLua, script);
    return true;
}

/// Puts the stack back to its size when this was made.
class LuaStackHelper {
public:
    explicit LuaStackHelper(lua_State* pLua) : mLUA(pLua), mInitStackSize(lua_gettop(pLua)) {}
    ~LuaStackHelper() { lua_settop(mLUA, mInitStackSize); }

    [[nodiscard]] u32 GetAddedCount() const
    {
        // What runs between takes off the stack no more than it put on.
        BUAssert(lua_gettop(mLUA) >= mInitStackSize);
        return lua_gettop(mLUA) - mInitStackSize;
    }
    [[nodiscard]] int GetAddedIndex(u32 i) const { return mInitStackSize + 1 + i; }

private:
    lua_State* mLUA;
    int mInitStackSize;
};

} // namespace

void* SCScriptMgr::CreateScriptEnvironment()
{
    lua_State* pLua = lua_newstate(Alloc, nullptr);
    if (!pLua)
        return nullptr;
    lua_atpanic(pLua, Panic);
    if (Protect(pLua, 0, OpenLibraries))
        return pLua;
    DestroyScriptEnvironment(pLua);
    return nullptr;
}

void SCScriptMgr::DestroyScriptEnvironment(void* pEnv)
{
    if (pEnv)
        lua_close(ToState(pEnv));
}

void SCScriptMgr::DefineScriptAPI(void* pEnv, const char* pszAPIName,
                                  const ScriptFunction* pFunctions, u32 uiCount)
{
    Protect(pEnv, 0, [=](lua_State* pLua) {
        for (const ScriptFunction& function : std::span(pFunctions, pFunctions ? uiCount : 0)) {
            char szName[kMaxFunctionNameLength + 1];
            if (!function.szScriptName || !function.func ||
                std::snprintf(szName, sizeof(szName), "%s%s", pszAPIName ? pszAPIName : "",
                              function.szScriptName) > kMaxFunctionNameLength)
                continue;
            lua_pushcfunction(pLua, function.func);
            lua_setglobal(pLua, szName);
        }
    });
}

bool SCScriptMgr::Run(lua_State* pLua, Script* pScript, const char* pszScriptName)
{
    const bool bIsScript = pScript && (pScript->uiType == kScriptType_Source ||
                                       pScript->uiType == kScriptType_Bytecode);
    if (!bIsScript || pScript->uiDataSize == 0)
        return true;
    if (!LoadScript(pLua, *pScript, pszScriptName))
        return false;

    void* pOuterEnv = std::exchange(mpCurrentScriptEnvHandle, pLua);
    const int iStatus = lua_pcall(pLua, 0, LUA_MULTRET, 0);
    mpCurrentScriptEnvHandle = pOuterEnv;
    return iStatus == LUA_OK;
}

u32 SCScriptMgr::RunScript(void* pEnv, Script* pScript, ScriptReturnValue* pResults, u32 uiCount,
                           const char* pszScriptName)
{
    lua_State* pLua = ToState(pEnv);
    if (!pLua)
        return kScriptError_NoEnvironment;
    const LuaStackHelper stack(pLua);
    if (!Run(pLua, pScript, pszScriptName))
        return kScriptError_Failed;

    const u32 uiStored = pResults ? std::min(uiCount, stack.GetAddedCount()) : 0;
    for (u32 i = 0; i < uiStored; ++i)
        pResults[i] = Convert(pLua, stack.GetAddedIndex(i));
    return uiStored;
}

u32 SCScriptMgr::GlobalsCreateFunction(void* pEnv, const char* pszName, Script* pScript)
{
    if (!pszName)
        return kScriptError_NoName;
    if (!pEnv)
        return kScriptError_NoEnvironment;

    bool bRan = false;
    const bool bStored = Protect(pEnv, 0, [&](lua_State* pLua) {
        bRan = Run(pLua, pScript, pszName);
        lua_settop(pLua, 1);
        if (bRan)
            lua_setglobal(pLua, pszName);
    });
    return bRan && bStored ? 0u : kScriptError_Failed;
}
