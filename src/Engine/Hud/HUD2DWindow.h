#pragma once

#include "API/APIHUDTypes.h"
#include "BaseUtils/Containers/BUPool.h"

class HUDWindow;
class RZTexture;

/// The bits of a 2D attribute's flag word.
enum HUD2DFlags_e : u32 {
    kHUD2DFlag_Wrap = 0x1,
    kHUD2DFlag_PointFiltering = 0x2, ///< Kept and reported; the drawing filters anyway.
    kHUD2DFlag_Additive = 0x4,
    kHUD2DFlag_FlipTexU = 0x10,
    kHUD2DFlag_FlipTexV = 0x20,
    kHUD2DFlag_FlipMaskU = 0x40,
    kHUD2DFlag_FlipMaskV = 0x80,
};

/// A corner of a sprite: a place in fractions of the window, a colour 0xRRGGBBAA and texels.
struct HUDSpriteVertex {
    float x = 0.0f, y = 0.0f;
    u32 color = 0;
    float u = 0.0f, v = 0.0f;
};

struct HUD2dSprite {
    HUDSpriteVertex mpPoints[4]; ///< Top-left, top-right, bottom-right, bottom-left.
    HUDSpriteFlags_e muiFlags = kHUDSpriteFlag_None; ///< The logic may keep its own bits here.
};

struct HUD2dLayer {
    u32 uiSpriteCount = 0;
    HUD2dSprite* pSpriteList = nullptr;
};

/// The portable part of a window's images: a background texture, a mask whose alpha cuts the
/// window's content (its own or an ancestor's), and layers of sprites from one texture. Owned by
/// its window; main thread only. It holds one reference on each texture.
class HUD2DWindowBC {
public:
    /// The largest layer and index that a sprite handle can hold.
    static constexpr u32 kSpriteLayerMax = 0xFF;
    static constexpr u32 kSpriteIndexMax = 0xFFFFFF;

    HUD2DWindowBC(const HUD2dWndParam& param, HUDWindow* pOwner);
    HUD2DWindowBC(const HUD2DWindowBC&) = delete;
    HUD2DWindowBC& operator=(const HUD2DWindowBC&) = delete;
    virtual ~HUD2DWindowBC();

    [[nodiscard]] virtual RZTexture* GetMaskTexture() const { return mpMaskTexture; }
    [[nodiscard]] virtual const BUVector2* GetMaskCoord() const { return mMaskTexCoords; }

    /// False for null; the textures of the record replace the ones held.
    bool SetWndParams(const HUD2dWndParam* pParam);
    bool GetWndParams(HUD2dWndParam* pParam) const;

    /// Frees the old sprites; with both arguments given, makes the layers, all sprites cleared.
    void SetupSprites(u32 uiLayerCount, const u32* pSpriteCount);
    /// The first free sprite of the layer, marked in use and shown; invalid if there is none.
    SpriteHandle CreateSprite(u32 uiLayer);
    void DeleteSprite(SpriteHandle hSprite);
    [[nodiscard]] HUD2dSprite* GetSprite(u32 uiLayer, u32 uiIndex) const;
    [[nodiscard]] HUD2dSprite* GetSprite(SpriteHandle hSprite) const
    {
        return GetSprite(hSprite >> 24, hSprite & kSpriteIndexMax);
    }
    /// Gives the other attribute this one's layers and sprites.
    void Copy(HUD2DWindowBC* pDest) const;

    /// Takes a texture by handle with a reference; null for none.
    static RZTexture* TakeTexture(ResourceHandle hTexture);
    static void SetTexture(RZTexture*& pSlot, ResourceHandle hTexture);

    static float ComputeMaskTexCoord(float t, float a, float b) { return a + t * (b - a); }

    HUDWindow* mpHudWindow;
    RZTexture* mpTexture = nullptr;
    BUVector2 mTexCoords[4];
    RZTexture* mpMaskTexture = nullptr;
    BUVector2 mMaskTexCoords[4];
    HUD2DFlags_e mui2DFlags{};
    u32 muiLayerCount = 0;
    u32 muiSpriteCount = 0;
    HUD2dSprite* mpSprites = nullptr;
    HUD2dLayer* mpLayers = nullptr; ///< One block with the sprites, which follow the layers.
    RZTexture* mpSpriteTexture = nullptr;

private:
    void ReleaseTextures();
    void FreeSprites();
};

/// The part of a 2D attribute that draws it on the GPU.
class HUD2DWindowImp : public HUD2DWindowBC {
public:
    using HUD2DWindowBC::HUD2DWindowBC;
    /// Inside its window's scissor; the arguments are the 3D layers, which images do not use.
    void SpecificRender(u32 uiNbLayers, u32& uiCurLayer);
};

class HUD2DWindow final : public HUD2DWindowImp {
public:
    BU_POOLED(HUD2DWindow, 16, 896, 128, kMemoryHeap_Main);
    using HUD2DWindowImp::HUD2DWindowImp;
};
