#pragma once

#include "Platform/Storage/NAND.h"

// What bad luck can do to the storage. For tests; the engine never calls these. Only asynchronous
// calls are counted, from 1.

/// Makes the Nth call from now on fail. A write stores half of its bytes first; a move renames
/// the file first.
void NANDFailCall(u32 uiNth, NANDResult_e eResult = kNANDResult_Unknown);

/// As NANDFailCall, and no later call reaches the storage either.
void NANDLosePower(u32 uiNth);

/// Ends or calls off either of the above. True if it had struck.
bool NANDEndFault();

/// Every flush of a file or folder fails from now on, as on worn storage, or none does.
void NANDFailFlushes(bool bFail);

void NANDSetQuota(NANDArea quota);
[[nodiscard]] u32 NANDGetOpenFileCount();
