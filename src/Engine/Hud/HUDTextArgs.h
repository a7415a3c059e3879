#pragma once

#include "Platform/Types.h"

#include <cstdarg>

/// Where the placeholders of a text take their arguments from: a caller's argument list, or none.
/// With none, numbers are 0, characters are spaces and strings are empty, so a text that is fetched
/// again after a language change never reads past what its caller passed.
///
/// It walks a list that the caller made (va_start or va_copy) and still owns; integers and doubles
/// are taken with their own types, as the calling convention passes them apart.
class HUDTextArgs {
public:
    HUDTextArgs() = default;
    explicit HUDTextArgs(va_list* pList) : mpList(pList) {}

    [[nodiscard]] bool IsEmpty() const { return mpList == nullptr; }

    [[nodiscard]] s32 Int() { return mpList ? va_arg(*mpList, s32) : 0; }
    [[nodiscard]] u32 UInt() { return mpList ? va_arg(*mpList, u32) : 0; }
    [[nodiscard]] long long Long() { return mpList ? va_arg(*mpList, long long) : 0; }
    [[nodiscard]] double Double() { return mpList ? va_arg(*mpList, double) : 0.0; }
    [[nodiscard]] const void* Pointer() { return mpList ? va_arg(*mpList, const void*) : nullptr; }

private:
    va_list* mpList = nullptr;
};

/// Runs `use(HUDTextArgs&)` over a copy of `args`, so that the caller's list is left where it was
/// and can serve again.
template <class Use>
auto HUDWithArgs(va_list args, Use use)
{
    va_list copy;
    va_copy(copy, args);
    HUDTextArgs source(&copy);
    struct End {
        va_list& list;
        ~End() { va_end(list); }
    } end{copy};
    return use(source);
}
