#pragma once

#include "DiscWriter/DWDisc.h"

/// The sample's packages besides the main one.
enum SamplePackages_e : u16 {
    kSamplePackage_Common = 2, ///< What every level uses.
    kSamplePackage_Courtyard = 3,
    kSamplePackage_Materials = 4,
    kSamplePackage_Effects = 5,
    kSamplePackage_Physics = 6,
    kSamplePackage_Garden = 9, ///< Beyond the courtyard's far gate.
};

[[nodiscard]] DWDisc MakeSampleDisc();
