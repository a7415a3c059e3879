#pragma once

#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Graphics/Clipping/GRClippable.h"

class GRCamera;

/// A mesh that the logic builds. It has no vertices yet.
class GOProcMesh : public GOGameObj, public GRClippableBox {
public:
    BU_POOLED(GOProcMesh, 16, 16, 16, kMemoryHeap_Main);

    /// Whether its material distorts what lies behind it.
    [[nodiscard]] bool IsDistorting() const { return false; }
    void Render(GRCamera*) {}

    GOProcMesh* mpNextDistortionList = nullptr;
};
