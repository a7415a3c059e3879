#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Resources/wii/RZParticleType_wii.h"

class BUByteReader;

/// One kind of particle that emitters spawn. Owned by the resource manager.
class RZParticleType final : public RZParticleTypeImp {
public:
    BU_POOLED(RZParticleType, 16, 512, 64, kMemoryHeap_Custom);

    using RZParticleTypeImp::RZParticleTypeImp;

    /// The texture is looked up at once, so its library has to come first.
    bool Load(LDChunk& chunk, BUStream& stream) override;
    void Unload() override;

    void SetDesc(const ParticleTypeDesc* pDesc);

private:
    /// The layouts differ only in how many sets of key colours they have.
    [[nodiscard]] bool LoadRecord(BUByteReader& in, u32 uiColorSets, u32& uiTextureCRC);
    [[nodiscard]] bool LoadAnimFrames(BUByteReader& in);
};
