#pragma once

#include "BaseUtils/Containers/BUOwned.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Resources/RZResource.h"

class GRTexture;
class RZTexture;

/// A picture for the GPU. The first stage has its description and the second its texels. Another
/// texture resource, or any texture object, can be made to stand in for it; that is main thread
/// only.
class RZTextureBC : public RZResourceDiscardable {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_Texture;

    RZTextureBC(u32 uiCRC, bool bRegister);
    ~RZTextureBC() override;

    bool Load(LDChunk& chunk, BUStream& stream) override;
    void Unload() override;
    [[nodiscard]] bool IsSpecificSubResourcesLoaded(bool bRecursive) const override;
    bool LoadDiscardableData(LDChunk& chunk, BUStream& stream, u64 uiDataOffset) override;
    bool UnloadDiscardableData() override;
    void RefreshData(STIOStream& stream, u64 uiDataOffset, u32 uiPackageId) override;
    void CancelRefresh() override;

    /// What to draw with, following all replacements. Null while that has no texels.
    [[nodiscard]] GRTexture* GetTexture(bool = false);

    /// Its own picture, likewise. If that can be had in a better quality, this asks for it.
    [[nodiscard]] GRTexture* GetBaseTexture();

    /// Null ends a replacement. A resource goes before an object, and is refused if it would come
    /// to stand in for itself.
    void TextureReplace(RZTexture* pReplacement);
    void ReplaceTextureData(GRTexture* pReplacement) { mpReplaceTextureData = pReplacement; }

    BUOwned<GRTexture> mpBaseTexture;
    GRTexture* mpTexture = nullptr;            ///< The base texture, while it has texels.
    GRTexture* mpReplaceTextureData = nullptr; ///< Not owned.
    RZTexture* mpReplaceTexture = nullptr;     ///< Holds a usage.

private:
    enum Quality_e : u8 { kQuality_None, kQuality_Full };
    enum Flags_e : u16 { kFlag_RefreshWanted = 0x2, kFlag_HighQualityRead = 0x10 };

    Quality_e muiCurrentQuality = kQuality_None;
    Quality_e muiWantedQuality = kQuality_None;
    u16 muiFlags = 0;
};

class RZTextureImp : public RZTextureBC {
public:
    RZTextureImp(u32 uiCRC, bool bRegister) : RZTextureBC(uiCRC, bRegister)
    {
        miDeleteDelay = kRZGPUDeleteDelay;
    }
};

class RZTexture final : public RZTextureImp {
public:
    BU_POOLED(RZTexture, 16, 256, 128, kMemoryHeap_Custom);
    using RZTextureImp::RZTextureImp;
};
