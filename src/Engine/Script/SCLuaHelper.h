#pragma once

#include "API/APIScriptTypes.h"

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

namespace LuaHelper {

inline lua_State* ToState(void* pEnv)
{
    return static_cast<lua_State*>(pEnv);
}

/// Runs `body(pLua)` on an empty stack, and keeps the topmost `iResults` values that it leaves. An
/// error keeps none, and gives false; outside such a call it would end the program. Even setting a
/// global can raise one, since a script may give the globals a metatable.
template <class Body>
bool Protect(void* pEnv, int iResults, Body body)
{
    lua_State* pLua = ToState(pEnv);
    if (!pLua || !lua_checkstack(pLua, 2))
        return false;
    auto call = [&](lua_State* pInner) {
        body(pInner);
        return iResults;
    };
    lua_pushcfunction(pLua, [](lua_State* pInner) {
        auto* pCall = static_cast<decltype(call)*>(lua_touserdata(pInner, 1));
        lua_pop(pInner, 1);
        return (*pCall)(pInner);
    });
    lua_pushlightuserdata(pLua, &call);
    if (lua_pcall(pLua, 1, iResults, 0) == LUA_OK)
        return true;
    lua_pop(pLua, 1);
    return false;
}

/// The value at a valid index of the stack, in all its forms.
[[nodiscard]] ScriptReturnValue Convert(lua_State* pLua, int iIndex);

} // namespace LuaHelper
