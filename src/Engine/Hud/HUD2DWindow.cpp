/*
 * Keeps the images of one HUD window: three reference-counted textures with their coordinates and
 * flag word, and layers of sprites in a single heap block. The constructor and SetWndParams take a
 * parameter record in, and GetWndParams gives the same state back as handles. Sprites are set up
 * apart from that record: SetupSprites must size the layers before CreateSprite can hand out
 * handles, which GetSprite and DeleteSprite then decode. Another SetupSprites call frees the
 * block, so sprite pointers taken before it dangle.
 */
#include "Engine/Hud/HUD2DWindow.h"

#include "Engine/Memory/MMMemoryMgr.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"

#include <cstring>

namespace {

// The word starts from zero, so a setting that is false in the record is cleared rather than kept
// from before. Wrapping plus a V flip of the texture gives 0x1 | 0x20 = 0x21.
HUD2DFlags_e FlagsOf(const HUD2dWndParam& param)
{
    u32 uiFlags = 0;
    uiFlags |= param.bWrapTexture ? kHUD2DFlag_Wrap : 0u;
    uiFlags |= param.bTexPointFiltering ? kHUD2DFlag_PointFiltering : 0u;
    uiFlags |= param.bAdditive ? kHUD2DFlag_Additive : 0u;
    uiFlags |= param.bFlipTexU ? kHUD2DFlag_FlipTexU : 0u;
    uiFlags |= param.bFlipTexV ? kHUD2DFlag_FlipTexV : 0u;
    uiFlags |= param.bFlipMaskU ? kHUD2DFlag_FlipMaskU : 0u;
    uiFlags |= param.bFlipMaskV ? kHUD2DFlag_FlipMaskV : 0u;
    return HUD2DFlags_e(uiFlags);
}

ResourceHandle HandleOf(const RZTexture* pTexture)
{
    // An empty slot reads back as kResourceHandleInvalid, even when the record that emptied it
    // held 0.
    return pTexture ? pTexture->GetHandle() : kResourceHandleInvalid;
}

} // namespace

RZTexture* HUD2DWindowBC::TakeTexture(ResourceHandle hTexture)
{
    if (hTexture == 0 || hTexture == kResourceHandleInvalid)
        return nullptr;
    // A handle of another kind of resource names no texture.
    RZTexture* pTexture = RZFromHandle<RZTexture>(hTexture);
    // This reference is the one that SetTexture or ReleaseTextures later gives back.
    if (pTexture)
        pTexture->Get();
    return pTexture;
}

void HUD2DWindowBC::SetTexture(RZTexture*& pSlot, ResourceHandle hTexture)
{
    RZSafeRelease(pSlot);
    pSlot = TakeTexture(hTexture);
}

HUD2DWindowBC::HUD2DWindowBC(const HUD2dWndParam& param, HUDWindow* pOwner)
    : mpHudWindow(pOwner), mpTexture(TakeTexture(param.hResBkgTex)),
      mpMaskTexture(TakeTexture(param.hResMaskTex)), mui2DFlags(FlagsOf(param)),
      mpSpriteTexture(TakeTexture(param.hResSpriteTex))
{
    std::copy(std::begin(param.texCoords), std::end(param.texCoords), mTexCoords);
    std::copy(std::begin(param.maskTexCoords), std::end(param.maskTexCoords), mMaskTexCoords);
}

HUD2DWindowBC::~HUD2DWindowBC()
{
    ReleaseTextures();
    FreeSprites();
}

void HUD2DWindowBC::ReleaseTextures()
{
    RZSafeRelease(mpTexture);
    RZSafeRelease(mpMaskTexture);
    RZSafeRelease(mpSpriteTexture);
}

// Layers and sprites are left alone, so existing sprites keep their texels and go on with the new
// sprite texture.
bool HUD2DWindowBC::SetWndParams(const HUD2dWndParam* pParam)
{
    if (!pParam)
        return false;
    SetTexture(mpMaskTexture, pParam->hResMaskTex);
    SetTexture(mpTexture, pParam->hResBkgTex);
    SetTexture(mpSpriteTexture, pParam->hResSpriteTex);
    std::copy(std::begin(pParam->texCoords), std::end(pParam->texCoords), mTexCoords);
    std::copy(std::begin(pParam->maskTexCoords), std::end(pParam->maskTexCoords), mMaskTexCoords);
    mui2DFlags = FlagsOf(*pParam);
    return true;
}

bool HUD2DWindowBC::GetWndParams(HUD2dWndParam* pParam) const
{
    if (!pParam)
        return false;
    pParam->hResBkgTex = HandleOf(mpTexture);
    pParam->hResMaskTex = HandleOf(mpMaskTexture);
    pParam->hResSpriteTex = HandleOf(mpSpriteTexture);
    std::copy(std::begin(mTexCoords), std::end(mTexCoords), pParam->texCoords);
    std::copy(std::begin(mMaskTexCoords), std::end(mMaskTexCoords), pParam->maskTexCoords);
    pParam->bWrapTexture = mui2DFlags & kHUD2DFlag_Wrap;
    pParam->bTexPointFiltering = mui2DFlags & kHUD2DFlag_PointFiltering;
    pParam->bAdditive = mui2DFlags & kHUD2DFlag_Additive;
    pParam->bFlipTexU = mui2DFlags & kHUD2DFlag_FlipTexU;
    pParam->bFlipTexV = mui2DFlags & kHUD2DFlag_FlipTexV;
    pParam->bFlipMaskU = mui2DFlags & kHUD2DFlag_FlipMaskU;
    pParam->bFlipMaskV = mui2DFlags & kHUD2DFlag_FlipMaskV;
    return true;
}

void HUD2DWindowBC::FreeSprites()
{
    BUFree(mpLayers);
    // The sprites lived in the block just freed, so both pointers and both counts are cleared
    // together; with no layers, CreateSprite and GetSprite refuse any layer number.
    mpLayers = nullptr;
    mpSprites = nullptr;
    muiLayerCount = muiSpriteCount = 0;
}

void HUD2DWindowBC::SetupSprites(u32 uiLayerCount, const u32* pSpriteCount)
{
    FreeSprites();
    if (uiLayerCount == 0 || !pSpriteCount)
        return;

    u64 uiSprites = 0;
    for (u32 i = 0; i < uiLayerCount; ++i)
        uiSprites += pSpriteCount[i];
    // Layers and sprites share one block, the sprites after the layers.
    const size_t uiSize = uiLayerCount * sizeof(HUD2dLayer) + uiSprites * sizeof(HUD2dSprite);
    void* pBlock = BUAlloc(uiSize, alignof(HUD2dSprite), kMemoryHeap_Custom);
    // Zeroed flags lack the in-use bit, which is how CreateSprite recognises a free sprite.
    std::memset(pBlock, 0, uiSize);
    mpLayers = static_cast<HUD2dLayer*>(pBlock);
    mpSprites = reinterpret_cast<HUD2dSprite*>(mpLayers + uiLayerCount);
    muiLayerCount = uiLayerCount;
    muiSpriteCount = static_cast<u32>(uiSprites);

    HUD2dSprite* pNext = mpSprites;
    // Each layer gets the next run of the shared sprite array: with counts 2 and 3, layer 0 starts
    // at sprite 0 and layer 1 at sprite 2.
    for (u32 i = 0; i < uiLayerCount; ++i) {
        mpLayers[i] = {pSpriteCount[i], pNext};
        pNext += pSpriteCount[i];
    }
}

SpriteHandle HUD2DWindowBC::CreateSprite(u32 uiLayer)
{
    // A handle holds the layer in 8 bits and the index in 24: a sprite beyond them could only be
    // named by a handle of another sprite.
    if (uiLayer >= muiLayerCount || uiLayer > kSpriteLayerMax)
        return kSpriteHandleInvalid;
    const HUD2dLayer& layer = mpLayers[uiLayer];
    for (u32 i = 0; i < layer.uiSpriteCount && i <= kSpriteIndexMax; ++i) {
        HUD2dSprite& sprite = layer.pSpriteList[i];
        if (!(sprite.muiFlags & kHUDSpriteFlag_InUse)) {
            // The slot may still hold the data of a deleted sprite, so it is reset before it is
            // marked.
            sprite = {};
            sprite.muiFlags = kHUDSpriteFlag_InUse | kHUDSpriteFlag_Shown;
            // Layer 2 and index 5 give 0x02000005, which GetSprite splits with the same shift and
            // mask.
            return uiLayer << 24 | i;
        }
    }
    return kSpriteHandleInvalid;
}

// Clears just the in-use bit: the slot keeps its other data, and GetSprite still returns it. A
// handle kept after this names whichever sprite CreateSprite next puts in the slot.
void HUD2DWindowBC::DeleteSprite(SpriteHandle hSprite)
{
    if (HUD2dSprite* pSprite = GetSprite(hSprite))
        pSprite->muiFlags &= ~kHUDSpriteFlag_InUse;
}

HUD2dSprite* HUD2DWindowBC::GetSprite(u32 uiLayer, u32 uiIndex) const
{
    // The index is checked against its own layer's count, not the total, because the runs adjoin:
    // one too high would reach the next layer's first sprite.
    if (uiLayer >= muiLayerCount || uiIndex >= mpLayers[uiLayer].uiSpriteCount)
        return nullptr;
    return &mpLayers[uiLayer].pSpriteList[uiIndex];
}

void HUD2DWindowBC::Copy(HUD2DWindowBC* pDest) const
{
    MMAutoWorkBuffer<u32> counts(BUMax(muiLayerCount, 1u));
    for (u32 i = 0; i < muiLayerCount; ++i)
        counts[i] = mpLayers[i].uiSpriteCount;
    // The destination must be another object, since its old sprites are freed before the copy. It
    // builds its own layer pointers from the counts; copied ones would point into this object's
    // block. In-use bits come along with the sprites, so a handle valid here names the matching
    // sprite there.
    pDest->SetupSprites(muiLayerCount, counts.data());
    std::copy(mpSprites, mpSprites + muiSpriteCount, pDest->mpSprites);
}
