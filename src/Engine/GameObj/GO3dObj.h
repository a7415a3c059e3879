#pragma once

#include "Engine/GameObj/GO3dObjBC.h"

class GO3dObj : public GO3dObjBC {
public:
    static constexpr u32 kNoBone = kBoneIDNone;
};
