#pragma once

/// Why an operation on this thread failed.
///
/// Code that finds a fault says so with `return BUFail("geometry has %u LODs", uiCount);`, its
/// callers pass the `false` up, and whoever knows the file's name takes the reason and reports it.

/// Records a reason unless one is already waiting, as the first is the cause. Returns false.
[[gnu::cold, gnu::format(printf, 1, 2)]] bool BUFail(const char* pszFormat, ...);

[[nodiscard]] bool BUHasFailure();

/// Returns the waiting reason, or an empty text, and forgets it. Valid until the next BUFail.
const char* BUTakeFailure();
