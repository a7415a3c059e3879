#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Script/SCLuaHelper.h"
#include "Engine/Script/SCScriptMgr.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

/// A text in scratch memory, which drops what does not fit.
class Trace {
public:
    [[gnu::format(printf, 2, 3)]] void Add(const char* pszFormat, ...)
    {
        va_list arguments;
        va_start(arguments, pszFormat);
        muiLength += std::vsnprintf(&mText[muiLength], kSize - muiLength, pszFormat, arguments);
        muiLength = std::min(muiLength, kSize - 1);
        va_end(arguments);
    }

    [[nodiscard]] const char* GetText() const { return mText.data(); }

private:
    static constexpr u32 kSize = 8192;

    MMAutoWorkBuffer<char> mText{kSize};
    u32 muiLength = 0;
};

const char* OrElse(const char* pszText, const char* pszFallback)
{
    return pszText && *pszText ? pszText : pszFallback;
}

void AddTopValue(lua_State* pLua, Trace& trace)
{
    switch (lua_type(pLua, -1)) {
    case LUA_TNIL: trace.Add("nil\n"); break;
    case LUA_TNUMBER: trace.Add("%f\n", lua_tonumber(pLua, -1)); break;
    case LUA_TBOOLEAN: trace.Add("%s\n", lua_toboolean(pLua, -1) ? "true" : "false"); break;
    case LUA_TSTRING: trace.Add("'%s'\n", lua_tostring(pLua, -1)); break;
    case LUA_TTABLE: trace.Add("{} [length=%zu]\n", lua_rawlen(pLua, -1)); break;
    case LUA_TLIGHTUSERDATA: trace.Add("(light userdata)\n"); break;
    default: trace.Add("(%s)\n", luaL_typename(pLua, -1)); break;
    }
}

void AddLevel(lua_State* pLua, const lua_Debug& level, Trace& trace)
{
    trace.Add("%s @ %s [line %d]\n", OrElse(level.source, "<undefined source>"),
              OrElse(level.name, "<anonymous>"), level.currentline);
    for (int i = 1; const char* pszLocal = lua_getlocal(pLua, &level, i); ++i) {
        trace.Add("  - %s = ", pszLocal);
        AddTopValue(pLua, trace);
        lua_pop(pLua, 1);
    }
}

} // namespace

void SCScriptMgr::GetStackTrace(void* pEnv, void (*pfnPrint)(const char*))
{
    lua_State* pLua = LuaHelper::ToState(pEnv);
    if (!pLua || !lua_checkstack(pLua, 1))
        return;

    Trace trace;
    trace.Add("===== LUA stack begin =====\n");
    lua_Debug level;
    for (int i = 0; lua_getstack(pLua, i, &level) && lua_getinfo(pLua, "nSl", &level); ++i)
        AddLevel(pLua, level, trace);
    trace.Add("===== LUA stack end =====\n");
    pfnPrint(trace.GetText());
}
