#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Resources/RZResource.h"

class GRMaterial;

struct ProjectedDecalData {
    float fClipDistance;
    float fNormalAttenuationStart; ///< Always above the end, so that their difference can divide.
    float fNormalAttenuationEnd;
};

/// A kind of picture that is projected onto the world. Acquiring it loads its material's textures.
class RZProjectedDecal final : public RZResource {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_ProjectedDecal;
    BU_POOLED(RZProjectedDecal, 32, 384, 32, kMemoryHeap_Main);

    RZProjectedDecal(u32 uiCRC, bool bRegister);

    bool Load(LDChunk& chunk, BUStream& stream) override;
    void Unload() override;
    void RequestSpecificSubResourcesLoad(RZResDiscardablePriority_e ePriority) override;
    void RequestSpecificSubResourcesUnload() override;
    [[nodiscard]] bool IsSpecificSubResourcesLoaded(bool bRecursive) const override;
    void UnloadMaterials_HACK_UNTIL_RZMaterial() override;

    GRMaterial* mpMaterial = nullptr;
    ProjectedDecalData mData = {};
};
