#include "BaseUtils/BUFailure.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

thread_local char tszReason[384];
thread_local bool tbWaiting = false;

} // namespace

bool BUFail(const char* pszFormat, ...)
{
    if (std::exchange(tbWaiting, true))
        return false;

    // An argument may be the reason that the caller has just taken, to put its own words around it.
    char szReason[sizeof(tszReason)];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(szReason, sizeof(szReason), pszFormat, args);
    va_end(args);
    std::strcpy(tszReason, szReason);
    return false;
}

bool BUHasFailure()
{
    return tbWaiting;
}

const char* BUTakeFailure()
{
    return std::exchange(tbWaiting, false) ? tszReason : "";
}
