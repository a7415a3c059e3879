/*
 * Hands out numbered slots for webs and draws those that a camera sees. A slot either holds a web
 * or is a link in the free list, so adding and removing need no search. Marking a web widens one
 * range of slots, which the next update visits whole and empties. Drawing marks each web it draws,
 * which brings that web into the next update.
 */
#include "Engine/Graphics/FX/GRWebMgr.h"

#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/Clipping/GRClippingMgr.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "Platform/Assert.h"

GRWebMgr::GRWebMgr()
{
    for (int i = 0; i < kMaxWebs; ++i)
        mpWebs[i].iNextFreeWeb = i + 1 < kMaxWebs ? i + 1 : kNoWeb;
}

int GRWebMgr::AddWeb(int iCount, const BUVector3* pPoints, float fWidth, ResourceHandle hTexture)
{
    // Refused before a slot is taken, so that a failed call changes nothing.
    if (iCount < 2 || !pPoints || miNextFreeWebId == kNoWeb)
        return kNoWeb;
    const int iId = miNextFreeWebId;
    miNextFreeWebId = mpWebs[iId].iNextFreeWeb;
    ++miWebCount;

    auto* pWeb = new GRWeb;
    pWeb->muiSlot = static_cast<u32>(iId);
    pWeb->mfWidth = fWidth;
    mpWebs[iId].mpWeb = pWeb;
    if (hTexture != 0 && hTexture != kResourceHandleInvalid && gpResourceMgrPtr) {
        // Only a texture is taken as one.
        if (RZResource* pRez = gpResourceMgrPtr->GetRes(hTexture)) {
            pWeb->mpTexture = pRez->As<RZTexture>();
            // A resource that is no texture gives its usage back here, since DeleteWeb releases
            // only what mpTexture holds.
            if (!pWeb->mpTexture)
                pRez->Release();
        }
    }
    pWeb->AllocPositions(iCount);
    pWeb->AllocWebStrings();
    pWeb->RefreshBasePositions(iCount, pPoints);
    pWeb->Register(GRClipObjType_Web);
    pWeb->UpdateClippingBBox();
    return iId;
}

// Leaves the slot alone: the caller has to clear it, or GetWeb would hand out a deleted web.
void GRWebMgr::DeleteWeb(GRWeb* pWeb)
{
    RZSafeRelease(pWeb->mpTexture);
    pWeb->Unregister();
    delete pWeb;
}

void GRWebMgr::RemoveWeb(int iId)
{
    GRWeb* pWeb = GetWeb(iId);
    if (!pWeb)
        return;
    DeleteWeb(pWeb);
    // The freed slot becomes the head of the list: with 12 at the head, removing web 7 links 7 to
    // 12, and the next AddWeb returns 7 again.
    mpWebs[iId] = {nullptr, miNextFreeWebId};
    miNextFreeWebId = iId;
    BUAssert(miWebCount > 0);
    --miWebCount;
}

GRWeb* GRWebMgr::GetWeb(int iId) const
{
    return iId >= 0 && iId < kMaxWebs ? mpWebs[iId].mpWeb : nullptr;
}

void GRWebMgr::SetNeedUpdate(u32 uiSlot)
{
    if (uiSlot >= static_cast<u32>(kMaxWebs))
        return;
    if (muiFirstWebNeedUpdate == kNoUpdate) {
        muiFirstWebNeedUpdate = muiLastWebNeedUpdate = uiSlot;
        return;
    }
    // Marks on 5 and 9 give the range 5 to 9, so Update also calls the webs in 6 to 8.
    muiFirstWebNeedUpdate = BUMin(muiFirstWebNeedUpdate, uiSlot);
    muiLastWebNeedUpdate = BUMax(muiLastWebNeedUpdate, uiSlot);
}

void GRWebMgr::Update(float)
{
    if (muiFirstWebNeedUpdate != kNoUpdate) {
        const u32 uiFirst = muiFirstWebNeedUpdate, uiLast = muiLastWebNeedUpdate;
        // What the rebuild marks again waits for the next frame.
        muiFirstWebNeedUpdate = kNoUpdate;
        muiLastWebNeedUpdate = 0;
        for (u32 i = uiFirst; i <= uiLast; ++i) {
            // A slot in the range may be empty, for instance when its web was removed after the
            // mark.
            if (GRWeb* pWeb = mpWebs[i].mpWeb)
                pWeb->Update();
        }
    }
}

void GRWebMgr::RenderWebs(GRCamera* pCam)
{
    const auto visible =
        gpClippingMgrPtr->GetVisibleClippableObjs(GRClipObjType_Web, pCam->muiClipCamHandle);
    if (visible.empty())
        return;

    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetCullMode(GX_CULL_FRONT);
    state.SetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    state.SetWorldMatrix(BUMatrix::Identity(), false);
    state.SetZMode(true, GX_LEQUAL, true);
    for (const auto [pClippable, fDistance] : visible) {
        auto* pWeb = static_cast<GRWeb*>(pClippable);
        pWeb->Render(pCam, fDistance);
        SetNeedUpdate(pWeb->muiSlot);
    }
    state.SetCullMode(GX_CULL_BACK);
}

void GRWebMgr::Terminate()
{
    for (GRWebData& slot : mpWebs) {
        if (slot.mpWeb)
            DeleteWeb(std::exchange(slot.mpWeb, nullptr));
    }
}
