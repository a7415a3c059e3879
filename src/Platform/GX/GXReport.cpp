/*
 * Counts each refusal, and warns when a reason's text is new to a set; the set holds views, so
 * texts must stay valid for good.
 */
#include "Platform/GX/GXReport.h"

#include "Platform/Host/HostExit.h"
#include "Platform/OS/OSHostCall.h"

#include <set>
#include <string_view>

void GXRefuse(const char* pszReason)
{
    const OSPlatformCall platformCall;
    static auto* const spReported = new std::set<std::string_view>;

    ++gGXCounters.uiRefusals;
    if (spReported->insert(pszReason).second)
        HostWarn("graphics: %s; it is skipped", pszReason);
}

GXCounters GXGetCounters()
{
    return gGXCounters;
}
