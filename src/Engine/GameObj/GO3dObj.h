#pragma once

#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Graphics/Clipping/GRClippable.h"

class GRCamera;

/// The bits of GO3dObj::mui3dObjFlags.
enum GO3dObjFlags_e : u32 {
    k3dObjFlag_Dome = 0x4000,
    k3dObjFlag_NotRendered = 0x20000,
    k3dObjFlag_Haloed = 0x80000, ///< In the graphics manager's list.
    k3dObjFlag_HaloHiddenByOccluders = 0x2000000,
};

/// A game object with a shape and bones. It is not drawn yet.
class GO3dObj : public GO3dObjBC, public GRClippableObjSphere {
public:
    BU_POOLED(GO3dObj, 16, 256, 64, kMemoryHeap_Main);
    static constexpr GameObjectTypes_e kType = kGameObjectType_3dObj;
    static constexpr u32 kNoBone = kBoneIDNone;

    void Render(u32 /*uiLOD*/, GRCamera*, float /*fOpacityFactor*/, u32 /*uiRenderFlags*/,
                float /*fOutlineOpacity*/)
    {
    }

    u32 mui3dObjFlags = 0;
    float mfClipDistance = 0.0f;
    GO3dObj* mpNextDistortionList = nullptr;
};
