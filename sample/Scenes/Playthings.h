#pragma once

class DWPackage;

/// A ball to steer, a camera that follows it, and a pile of crates to knock over.
void AddPlaythings(DWPackage& package);
