#pragma once

/// Chooses the clock and makes the caller the main engine thread. Before this, locks and threads
/// already work, under the real clock, so static initialisers may use them.
void OSInit(bool bVirtualClock);
