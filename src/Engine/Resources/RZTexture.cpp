/*
 * Keeps a texture in two stages: Load prepares the base texture, and LoadDiscardableData reads its
 * texels and makes it visible through mpTexture. Asking for the texture follows any replacements
 * and may queue a refresh to full quality, which RefreshData carries out later.
 */
#include "Engine/Resources/RZTexture.h"

#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Streaming/STIOStream.h"

RZTextureBC::RZTextureBC(u32 uiCRC, bool bRegister) : RZResourceDiscardable(kType, uiCRC, bRegister)
{
}

RZTextureBC::~RZTextureBC()
{
    TextureReplace(nullptr);
    if (mpReplaceTextureData && gpGraphicsMgrPtr)
        gpGraphicsMgrPtr->DynamicTextureOnHidden(mpReplaceTextureData);
}

bool RZTextureBC::Load(LDChunk& chunk, BUStream& stream)
{
    if (!mpBaseTexture)
        mpBaseTexture = BUMakeOwned<GRTexture>();
    return mpBaseTexture->PreLoad(chunk, stream);
}

void RZTextureBC::Unload()
{
    // Points at the object owned by mpBaseTexture, so it is cleared first.
    mpTexture = nullptr;
    mpBaseTexture.Reset();
}

bool RZTextureBC::IsSpecificSubResourcesLoaded(bool bRecursive) const
{
    return mpReplaceTexture ? mpReplaceTexture->IsResLoaded(bRecursive)
                            : RZResourceDiscardable::IsSpecificSubResourcesLoaded(bRecursive);
}

bool RZTextureBC::LoadDiscardableData(LDChunk& chunk, BUStream& stream, u64 uiDataOffset)
{
    LDChunk texels;
    bool bLowRes = true;
    if (!chunk.RequireSub(texels, stream) ||
        !mpBaseTexture->Load(texels, stream, uiDataOffset, bLowRes))
        return false;
    mpTexture = mpBaseTexture.Get();
    muiCurrentQuality = muiWantedQuality = kQuality_Full;
    return true;
}

bool RZTextureBC::UnloadDiscardableData()
{
    mpTexture = nullptr;
    muiCurrentQuality = muiWantedQuality = kQuality_None;
    muiFlags &= ~kFlag_HighQualityRead;
    if (mpBaseTexture)
        mpBaseTexture->Unload();
    return true;
}

void RZTextureBC::RefreshData(STIOStream& stream, u64 uiDataOffset, u32 uiPackageId)
{
    // The request may have been cancelled, or the texels unloaded, since it was queued.
    if (!(muiFlags & kFlag_RefreshWanted) || !mpTexture)
        return;
    muiFlags &= ~kFlag_RefreshWanted;
    mpTexture->LoadHighQualityTexture(stream, uiDataOffset, uiPackageId);
    muiCurrentQuality = kQuality_Full;
    muiFlags |= kFlag_HighQualityRead;
}

void RZTextureBC::CancelRefresh()
{
    // With both at none, the next GetBaseTexture call can ask for a refresh again.
    muiCurrentQuality = muiWantedQuality = kQuality_None;
    muiFlags &= ~kFlag_RefreshWanted;
}

GRTexture* RZTextureBC::GetTexture(bool)
{
    RZTextureBC* pShown = this;
    // Replacements can be chained, and the last one is shown. The loop ends because TextureReplace
    // refuses rings.
    while (pShown->mpReplaceTexture)
        pShown = pShown->mpReplaceTexture;
    return pShown->mpReplaceTextureData ? pShown->mpReplaceTextureData : pShown->GetBaseTexture();
}

GRTexture* RZTextureBC::GetBaseTexture()
{
    if (muiCurrentQuality == kQuality_None && muiWantedQuality == kQuality_None && mpBaseTexture &&
        mpBaseTexture->IsDownresable()) {
        // Raising the wanted quality keeps later calls from queueing the same refresh again.
        muiWantedQuality = kQuality_Full;
        muiFlags |= kFlag_RefreshWanted;
        gpResourceMgrPtr->AddResToRefresh(this, kResDiscardablePriority_Background);
    }
    return mpTexture;
}

void RZTextureBC::TextureReplace(RZTexture* pReplacement)
{
    // If A is replaced by B and B by C, then replacing C by A would close a ring, so the call
    // changes nothing.
    for (const RZTextureBC* pLink = pReplacement; pLink; pLink = pLink->mpReplaceTexture) {
        if (pLink == this)
            return;
    }
    // Taken before the old one is released, so that setting the same replacement again cannot drop
    // its last usage.
    if (pReplacement)
        pReplacement->Get();
    RZSafeRelease(mpReplaceTexture);
    mpReplaceTexture = pReplacement;
}
