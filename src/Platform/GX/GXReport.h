#pragma once

#include "Platform/GX/GXInspect.h"

inline constinit GXCounters gGXCounters = {};

/// Counts something that was not drawn, and warns of it once for each reason.
void GXRefuse(const char* pszReason);
