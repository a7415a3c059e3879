#pragma once

#include "DiscWriter/DWLogicInstance.h"

/// A package that "-Scene NAME" can ask for.
struct SampleScene {
    std::string name;
    u32 uiPackageID;
};

/// The logic that loads one of the scenes; without the option, the first.
[[nodiscard]] DWLogic DirectorLogic(const std::vector<SampleScene>& scenes);
