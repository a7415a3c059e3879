#pragma once

#include "DiscWriter/DWLogicInstance.h"

class DWDisc;

/// The bytes that the director's arguments give each scene's name, with its terminating zero.
inline constexpr size_t kSceneNameSize = 16;

/// A package that "-Scene NAME" can ask for.
struct SampleScene {
    std::string name;
    u32 uiPackageID;
};

/// The logic that loads one of the scenes; without the option, the first.
[[nodiscard]] DWLogic DirectorLogic(const std::vector<SampleScene>& scenes);

/// Declares the scenes' names on the disc as the only values of "-Scene".
void AddSceneChoices(DWDisc& disc, const std::vector<SampleScene>& scenes);
