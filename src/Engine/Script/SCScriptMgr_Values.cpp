// Values on their way between the logic and an environment.

#include "Engine/Script/SCLuaHelper.h"
#include "Engine/Script/SCScriptMgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

using namespace LuaHelper;

namespace {

using Elements = std::span<const ScriptTableElement>;

// Values outside the s32 range are clamped before the cast, because casting an out-of-range
// floating-point value to an integer is undefined in C++: 3000000000 gives 2147483647, and -2.7 is
// cut to -2. NaN passes through std::clamp unchanged, so it has to be caught first.
s32 ToInt32(lua_Number fValue)
{
    return std::isnan(fValue) ? INT32_MIN
                              : static_cast<s32>(std::clamp<double>(fValue, INT32_MIN, INT32_MAX));
}

/// The parameter's index in the stack; 0 if it is absent or of another type.
int FindParam(void* pEnv, u32 uiIndex, int iType)
{
    // Parameters are counted from the top of the stack: with three values, index 0 is slot 3 and
    // index 2 is slot 1. The comparison comes first so that the unsigned subtraction cannot wrap,
    // and the slot is then at least 1, which leaves 0 free to mean "absent". A null environment
    // has size 0 and so stops here as well.
    const u32 uiSize = SCScriptMgr::GetStackSize(pEnv);
    return uiIndex < uiSize && lua_type(ToState(pEnv), uiSize - uiIndex) == iType ? uiSize - uiIndex
                                                                                  : 0;
}

// Convert would also turn a boolean into a number, but FindParam has by then insisted on
// LUA_TNUMBER, so a boolean or a numeric string gives the empty result here.
ScriptReturnValue GetNumberParam(void* pEnv, u32 uiIndex)
{
    const int iIndex = FindParam(pEnv, uiIndex, LUA_TNUMBER);
    return iIndex ? Convert(ToState(pEnv), iIndex) : ScriptReturnValue{};
}

bool CanPush(void* pEnv)
{
    // Pushing without room would write past the end of the Lua stack, so the push functions drop
    // their value when the stack cannot grow.
    return pEnv && lua_checkstack(ToState(pEnv), 1);
}

void PushNumber(void* pEnv, lua_Number fValue)
{
    if (CanPush(pEnv))
        lua_pushnumber(ToState(pEnv), fValue);
}

// A bool becomes the number 1 or 0 in the table, not a Lua boolean. Lua counts 0 as true, so a
// script has to compare the value instead of testing it.
lua_Number GetValue(const ScriptTableElement& element)
{
    switch (element.type) {
    case kScriptTableElementType_Int32: return element.i32;
    case kScriptTableElementType_UInt32: return element.u32;
    case kScriptTableElementType_Float: return element.f;
    case kScriptTableElementType_Bool: return element.b;
    default: return 0;
    }
}

// Builds one table from a flat list and leaves it on the stack. A sub-array element is followed by
// its contents, and its i32 tells how many of the following elements belong to it, nested ones
// included. The list {sub-array "a" of 2, 5, 6, 7} becomes a table with a = {5, 6} and 7 at index
// 1.
void MakeTable(lua_State* pLua, Elements elements)
{
    // Each level of nesting keeps its unfinished table on the stack while the inner one is built,
    // so every call reserves room of its own. A failure here raises a Lua error, which is why
    // callers run this inside Protect.
    luaL_checkstack(pLua, 3, nullptr);
    lua_newtable(pLua);
    for (int iLastIndex = 0; !elements.empty();) {
        const ScriptTableElement& element = elements.front();
        elements = elements.subspan(1);
        if (element.type == kScriptTableElementType_SubArray) {
            // The count comes from the data, so it is held between 0 and what is left of the list;
            // a larger one takes the rest.
            const size_t uiInner = std::clamp<s64>(element.i32, 0, elements.size());
            MakeTable(pLua, elements.first(uiInner));
            elements = elements.subspan(uiInner);
        } else {
            lua_pushnumber(pLua, GetValue(element));
        }
        // Unnamed elements alone advance the index, so named ones in between leave no gaps in the
        // array part.
        if (element.szName)
            lua_setfield(pLua, -2, element.szName);
        else
            lua_rawseti(pLua, -2, ++iLastIndex);
    }
}

// The callback must leave exactly one value on the stack, which lua_setglobal then pops. Both
// steps can raise a Lua error, so both run inside Protect.
template <class PushValue>
void SetGlobal(void* pEnv, const char* pszName, PushValue pushValue)
{
    if (!pszName)
        return;
    Protect(pEnv, 0, [&](lua_State* pLua) {
        pushValue(pLua);
        lua_setglobal(pLua, pszName);
    });
}

// The stride is in bytes, so one member can be gathered from an array of structures: with a stride
// of 12, the value at index i + 1 is read i * 12 bytes after the first. A count of 0 sets an empty
// table, even with a null pointer.
template <class T>
void SetArray(void* pEnv, const T* pFirst, u32 uiCount, size_t uiStride, const char* pszName)
{
    if (!pFirst && uiCount != 0)
        return;
    SetGlobal(pEnv, pszName, [=](lua_State* pLua) {
        lua_createtable(pLua, uiCount, 0);
        for (u32 i = 0; i < uiCount; ++i) {
            T value;
            // Copying the bytes puts no demand on the alignment that a stride leads to.
            std::memcpy(&value, reinterpret_cast<const u8*>(pFirst) + i * uiStride, sizeof(value));
            lua_pushnumber(pLua, value);
            lua_rawseti(pLua, -2, i + 1);
        }
    });
}

} // namespace

// Gives one Lua value in three forms. The unsigned form is taken from Lua itself and not from the
// clamped integer, so 3000000000 stays whole there while the signed form stops at 2147483647.
ScriptReturnValue LuaHelper::Convert(lua_State* pLua, int iIndex)
{
    if (lua_type(pLua, iIndex) == LUA_TNUMBER) {
        const lua_Number fValue = lua_tonumber(pLua, iIndex);
        return {ToInt32(fValue), lua_tounsigned(pLua, iIndex), static_cast<float>(fValue)};
    }
    // False shares the empty result with nil, strings and every other type.
    if (lua_isboolean(pLua, iIndex) && lua_toboolean(pLua, iIndex))
        return {1, 1, 1.0f};
    return {};
}

u32 SCScriptMgr::GetStackSize(void* pEnv)
{
    return pEnv ? lua_gettop(ToState(pEnv)) : 0;
}

s32 SCScriptMgr::ParamsGetInt32(void* pEnv, u32 uiIndex)
{
    return GetNumberParam(pEnv, uiIndex).i32;
}

u32 SCScriptMgr::ParamsGetUInt32(void* pEnv, u32 uiIndex)
{
    return GetNumberParam(pEnv, uiIndex).u32;
}

float SCScriptMgr::ParamsGetFloat(void* pEnv, u32 uiIndex)
{
    return GetNumberParam(pEnv, uiIndex).f;
}

// The text belongs to Lua and may be collected once the value is no longer referenced, so a caller
// that needs it for longer must copy it.
const char* SCScriptMgr::ParamsGetString(void* pEnv, u32 uiIndex)
{
    const int iIndex = FindParam(pEnv, uiIndex, LUA_TSTRING);
    return iIndex ? lua_tostring(ToState(pEnv), iIndex) : kDefaultString;
}

// A Lua boolean is required: the number 1 gives false, although Lua itself would count it as true.
bool SCScriptMgr::ParamsGetBool(void* pEnv, u32 uiIndex)
{
    const int iIndex = FindParam(pEnv, uiIndex, LUA_TBOOLEAN);
    return iIndex && lua_toboolean(ToState(pEnv), iIndex);
}

void SCScriptMgr::ParamsPushInt32(void* pEnv, s32 iValue)
{
    PushNumber(pEnv, iValue);
}

void SCScriptMgr::ParamsPushUInt32(void* pEnv, u32 uiValue)
{
    PushNumber(pEnv, uiValue);
}

void SCScriptMgr::ParamsPushFloat(void* pEnv, float fValue)
{
    PushNumber(pEnv, fValue);
}

void SCScriptMgr::ParamsPushBool(void* pEnv, bool bValue)
{
    if (CanPush(pEnv))
        lua_pushboolean(ToState(pEnv), bValue);
}

void SCScriptMgr::ParamsPushNil(void* pEnv)
{
    if (CanPush(pEnv))
        lua_pushnil(ToState(pEnv));
}

void SCScriptMgr::ParamsPushTable(void* pEnv, const ScriptTableElement* pElements, u32 uiCount)
{
    // A null list with a count above 0 pushes nothing, whereas a count of 0 pushes an empty table.
    if (pElements || uiCount == 0)
        Protect(pEnv, 1, [=](lua_State* pLua) { MakeTable(pLua, {pElements, uiCount}); });
}

s32 SCScriptMgr::GlobalsGetInteger(void* pEnv, const char* pszName, const char* pszField)
{
    s32 iValue = 0;
    if (pszName) {
        // Indexing a global that is nil raises a Lua error before iValue is assigned, so the
        // result stays 0.
        Protect(pEnv, 0, [&](lua_State* pLua) {
            lua_getglobal(pLua, pszName);
            if (pszField)
                lua_getfield(pLua, -1, pszField);
            // Unlike ParamsGetInt32, this accepts a numeric string, because lua_tonumber converts
            // it; whatever it cannot convert counts as 0.
            iValue = ToInt32(lua_tonumber(pLua, -1));
        });
    }
    return iValue;
}

float SCScriptMgr::GlobalsGetFloat(void* pEnv, const char* pszName)
{
    float fValue = 0.0f;
    if (pszName) {
        Protect(pEnv, 0, [&](lua_State* pLua) {
            lua_getglobal(pLua, pszName);
            // Index 0 is the top of the stack, where lua_getglobal has just put the value.
            fValue = ParamsGetFloat(pLua, 0);
        });
    }
    return fValue;
}

void SCScriptMgr::GlobalsSetTable(void* pEnv, const ScriptTableElement* pElements, u32 uiCount,
                                  const char* pszName)
{
    if (pElements || uiCount == 0)
        SetGlobal(pEnv, pszName, [=](lua_State* pLua) { MakeTable(pLua, {pElements, uiCount}); });
}

void SCScriptMgr::GlobalsDelete(void* pEnv, const char* pszName)
{
    // Assigning nil is how Lua removes a global.
    SetGlobal(pEnv, pszName, lua_pushnil);
}

void SCScriptMgr::GobalsSetInt32Table(void* pEnv, const s32* pFirst, u32 uiCount, u32 uiStride,
                                      const char* pszName)
{
    SetArray(pEnv, pFirst, uiCount, uiStride, pszName);
}

void SCScriptMgr::GobalsSetUInt32Table(void* pEnv, const u32* pFirst, u32 uiCount, u32 uiStride,
                                       const char* pszName)
{
    SetArray(pEnv, pFirst, uiCount, uiStride, pszName);
}

void SCScriptMgr::GobalsSetFloatTable(void* pEnv, const float* pFirst, u32 uiCount, u32 uiStride,
                                      const char* pszName)
{
    SetArray(pEnv, pFirst, uiCount, uiStride, pszName);
}
