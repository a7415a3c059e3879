#pragma once

// The engine root's list of managers. Both orders are fixed: a manager may use those that are
// created before it, and those that are destroyed after it.

void GECreateManagers();
void GEDestroyManagers();
