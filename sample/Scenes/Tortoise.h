#pragma once

class DWPackage;

/// A square of walkable ground in the front on the right, with a low hedge in its middle that is
/// no part of it, and a tortoise that finds its way over the ground from one corner to the far
/// one and back, round the hedge.
void AddTortoise(DWPackage& package);
