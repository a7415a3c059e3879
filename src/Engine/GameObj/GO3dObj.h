#pragma once

#include "Engine/GameObj/wii/GO3dObj_wii.h"

/// A game object that is drawn: a rigid prop, or a figure whose mesh follows its bones.
class GO3dObj final : public GO3dObjImp {
public:
    BU_POOLED(GO3dObj, 32, 256, 16, kMemoryHeap_Main);

    GO3dObj() = default;
    ~GO3dObj() override;

    [[nodiscard]] GOGameObj* Clone() const override { return new GO3dObj(*this); }

    GO3dObj* mpNextDistortionList = nullptr;

protected:
    /// The halo pass sees only what is registered, whenever its halo settings were made.
    void Register(u32 uiFlags) override;
    void Unregister(u32 uiFlags) override;

private:
    GO3dObj(const GO3dObj& source) : GO3dObjImp(source) {}
};
