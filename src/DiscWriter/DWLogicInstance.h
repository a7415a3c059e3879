#pragma once

#include "API/APILogicTypes.h"
#include "API/APIUpdateFrequency.h"
#include "DiscWriter/DWParamBlock.h"

#include <optional>
#include <string>

/// One logic class on a game object.
struct DWLogic {
    std::string sClass; ///< Its DWLogicCode must be in this package or in one that is loaded.
    std::optional<DWParamBlock> args = {};
    LogicUpdateFlags_e uiUpdateFlags = kLogicUpdate_None;
    u16 uiJobGroup = 255;
    u16 uiJobGroupMask = 0;
    std::optional<UpdateFrequencyParams> frequency = {};
};

DWChunk DWLogicInstance(const DWLogic& logic);
