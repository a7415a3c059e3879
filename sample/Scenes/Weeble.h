#pragma once

class DWPackage;

/// A round-bellied toy with a little box of a hat, weighted low so that it rights itself, which its
/// logic knocks over every few seconds.
void AddWeeble(DWPackage& package);
