#pragma once

#include "Engine/GameObj/wii/GO3dObj_wii.h"

/// A game object that is drawn: a rigid prop, or a figure whose mesh follows its bones.
class GO3dObj final : public GO3dObjImp {
public:
    BU_POOLED(GO3dObj, 16, 256, 64, kMemoryHeap_Main);

    GO3dObj() = default;
    ~GO3dObj() override;

    [[nodiscard]] GOGameObj* Clone() const override { return new GO3dObj(*this); }

    GO3dObj* mpNextDistortionList = nullptr;

private:
    GO3dObj(const GO3dObj& source) : GO3dObjImp(source) {}
};
