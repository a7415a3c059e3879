/*
 * Lets game logic create, fade and destroy decals through the decal manager that the graphics
 * manager owns. A group comes first, made from a texture; its number is then passed with every
 * instance call, and an instance is addressed by group and instance number together. The second
 * half answers the projected decal entries with fixed values and changes nothing, so callers can
 * run the same code and simply get no decal.
 */
#include "Engine/GameLogic/common/GLAPIDecal.h"

#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"

GL_DEFINE_API(APIDecal);

namespace {

// Fetched anew on each call, so the graphics manager must exist before any group or instance entry
// is used.
GRDecalsMgr& Decals()
{
    return gpGraphicsMgrPtr->mDecalsMgr;
}

} // namespace

u32 GLAPIDecal::CreateGroup(ResourceHandle hTexture, u16 uiMaxInstances, float fFadeDistance,
                            float fClipDistance, bool bAdditive)
{
    // A group draws with its texture, so a resource of any other kind gives none.
    RZTexture* pTexture = RZFromHandle<RZTexture>(hTexture);
    // RZFromHandle gives null for a handle that is no texture; the caller then gets kDecalInvalid
    // and the manager is not called.
    if (!pTexture)
        return kDecalInvalid;
    // This reference keeps the texture alive during the call below and is given back whether or
    // not a group was made. It does not cover the group's later life.
    pTexture->Get();
    const u32 uiGroup =
        Decals().CreateGroup(pTexture, uiMaxInstances, fFadeDistance, fClipDistance, bAdditive);
    pTexture->Release();
    return uiGroup;
}

u32 GLAPIDecal::CreateInstance(u32 uiGroup, const BUVector3& vFrom, const BUVector3& vTo,
                               float fRadius)
{
    return Decals().CreateInstance(uiGroup, vFrom, vTo, fRadius);
}

// Differs from CreateInstance in that the caller supplies the up direction as well as the line
// from vFrom to vTo.
u32 GLAPIDecal::CreateInstanceWithUp(u32 uiGroup, const BUVector3& vFrom, const BUVector3& vTo,
                                     const BUVector3& vUp, float fRadius)
{
    return Decals().CreateInstanceWithUp(uiGroup, vFrom, vTo, vUp, fRadius);
}

void GLAPIDecal::SetGroupOpacity(u32 uiGroup, float fOpacity)
{
    Decals().SetGroupOpacity(uiGroup, fOpacity);
}

void GLAPIDecal::SetInstanceOpacity(u32 uiGroup, u32 uiInstance, float fOpacity)
{
    Decals().SetInstanceOpacity(uiGroup, uiInstance, fOpacity);
}

void GLAPIDecal::DestroyGroup(u32 uiGroup)
{
    Decals().DestroyGroup(uiGroup);
}

void GLAPIDecal::DestroyInstance(u32 uiGroup, u32 uiInstance)
{
    Decals().DestroyInstance(uiGroup, uiInstance);
}

// Projected decals take no orders from the logic on this console.

ProjectedDecalHandle GLAPIDecal::ProjCreate(u32)
{
    // The invalid handle tells the caller that nothing was created, so there is nothing to destroy
    // either.
    return kProjectedDecalHandle_Invalid;
}
void GLAPIDecal::ProjDestroy(ProjectedDecalHandle) {}
void GLAPIDecal::ProjSetTransformWithUp(ProjectedDecalHandle, const BUVector3&, const BUVector3&,
                                        const BUVector3&, float, const BXMatrix4&)
{
}
void GLAPIDecal::ProjSetTransform(ProjectedDecalHandle, const BXMatrix4&, const BXMatrix4&) {}
void GLAPIDecal::ProjSetPriority(ProjectedDecalHandle, u32) {}
void GLAPIDecal::ProjSetRenderCamMask(ProjectedDecalHandle, u32) {}
void GLAPIDecal::ProjSetOpacity(ProjectedDecalHandle, float) {}
ProjectedDecalHandle GLAPIDecal::ProjInstanceGetHandle(u32, u32)
{
    return kProjectedDecalHandle_Invalid;
}
MaterialAnimHandle GLAPIDecal::ProjMaterialAnimFindHandleFromCRC(ProjectedDecalHandle, u32)
{
    // Matches the count of 0 below: no animation can be found by CRC or by index.
    return kMaterialAnimHandleInvalid;
}
MaterialAnimHandle GLAPIDecal::ProjMaterialAnimGetHandle(ProjectedDecalHandle, u32)
{
    return kMaterialAnimHandleInvalid;
}
u32 GLAPIDecal::ProjMaterialAnimGetCount(ProjectedDecalHandle)
{
    return 0;
}
void GLAPIDecal::ProjMaterialAnimPlay(ProjectedDecalHandle, MaterialAnimHandle, u32, GameObjHandle,
                                      GetObjParams*)
{
}
void GLAPIDecal::ProjMaterialAnimPause(ProjectedDecalHandle, bool) {}
void GLAPIDecal::ProjMaterialAnimStop(ProjectedDecalHandle) {}
float GLAPIDecal::ProjMaterialAnimGetDuration(ProjectedDecalHandle)
{
    return 0.0f;
}
void GLAPIDecal::ProjMaterialAnimSetTime(ProjectedDecalHandle, float) {}
float GLAPIDecal::ProjMaterialAnimGetTime(ProjectedDecalHandle)
{
    return 0.0f;
}
void GLAPIDecal::ProjMaterialAnimSetSpeedScale(ProjectedDecalHandle, float) {}
float GLAPIDecal::ProjMaterialAnimGetSpeedScale(ProjectedDecalHandle)
{
    // Reads 0 whatever was set before, so a caller must not save this value and expect to restore
    // a real speed from it.
    return 0.0f;
}
void GLAPIDecal::ProjectedDecalSetColor(ProjectedDecalHandle, const BUVector3&) {}
void GLAPIDecal::ProjMaterialAnimPauseAll(bool) {}
// The matrix is left as the caller passed it, so it needs a value beforehand.
void GLAPIDecal::ProjGetTransform(ProjectedDecalHandle, BXMatrix4&) {}
u32 GLAPIDecal::ProjGetPriority(ProjectedDecalHandle)
{
    return 0;
}
u32 GLAPIDecal::ProjGetRenderCamMask(ProjectedDecalHandle)
{
    return 0;
}
float GLAPIDecal::ProjGetOpacity(ProjectedDecalHandle)
{
    return 0.0f;
}
