#pragma once

class DWPackage;

/// A glowing lantern on a post, whose logic turns on the camera's bloom and halos.
void AddLantern(DWPackage& package);
