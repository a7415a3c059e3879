// The 3D-object entries on the motion trails that objects leave, and on the resources that give
// those trails their look.

#include "Engine/GameLogic/common/GLAPI3dObj.h"

#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/Graphics/FX/GRMotionTrail.h"
#include "Engine/Graphics/FX/GRMotionTrailMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Resources/RZMotionTrail.h"
#include "Engine/Resources/RZResourceMgr.h"

namespace {

// Fetched from the graphics manager at each call, so no reference is stored here.
GRMotionTrailMgr& Trails()
{
    return gpGraphicsMgrPtr->mMotionTrailMgr;
}

// The manager files trails by slot and not by object, so the entries below convert first.
int SlotOf(const GO3dObj& obj)
{
    return GRMotionTrailMgr::GetSlotOf(obj);
}

/// A motion-trail resource, with a usage for as long as the entry runs.
class TrailResource {
public:
    explicit TrailResource(ResourceHandle hRez)
    {
        RZResource* pRez =
            hRez != kResourceHandleInvalid ? gpResourceMgrPtr->GetRes(hRez) : nullptr;
        mpRez = pRez ? pRez->As<RZMotionTrail>() : nullptr;
        // The destructor knows only mpRez, so a resource of another kind has to give its usage
        // back here or it would be held for good.
        if (pRez && !mpRez)
            pRez->Release();
    }
    ~TrailResource()
    {
        if (mpRez)
            mpRez->Release();
    }
    // A copy would release the same usage a second time in its destructor.
    TrailResource(const TrailResource&) = delete;
    TrailResource& operator=(const TrailResource&) = delete;

    // Valid only after the bool test. It returns a non-const pointer from a const object, which is
    // how the setter below can write through a const TrailResource.
    [[nodiscard]] RZMotionTrailData* operator->() const { return &mpRez->mMTData; }
    explicit operator bool() const { return mpRez != nullptr; }

private:
    RZMotionTrail* mpRez = nullptr;
};

} // namespace

u32 GLAPI3dObj::FindMotionTrailIndexFromCRC(GameObjHandle hObj, GetObjParams* pParams, u32 uiCRC)
{
    constexpr u32 kNotFound = 0xFFFFFFFF;
    // The value doubles as the not-found answer, so it is turned away before any lookup.
    if (uiCRC == kNotFound)
        return kNotFound;
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    if (!pObj)
        return kNotFound;
    const int iSlot = SlotOf(*pObj);
    // The index stays below the slot's count, so the trail is used without a null test. If two
    // trails share a CRC, the lower index is returned.
    for (u32 i = 0; i < Trails().GetMotionTrailCount(iSlot); ++i) {
        if (Trails().GetMotionTrail(iSlot, i)->mSystem.mLoadingInfo.uiCRC == uiCRC)
            return i;
    }
    return kNotFound;
}

u32 GLAPI3dObj::MotionTrailGetCount(GameObjHandle hObj, GetObjParams* pParams)
{
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    // No object counts as no trails, so a caller can loop up to the result without checking the
    // handle first.
    return pObj ? Trails().GetMotionTrailCount(SlotOf(*pObj)) : 0;
}

void GLAPI3dObj::MotionTrailSetEnable(GameObjHandle hObj, GetObjParams* pParams, bool bEnable,
                                      u32 uiIdx)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        Trails().SetMotionTrailEnable(SlotOf(obj), bEnable, uiIdx);
    });
}

void GLAPI3dObj::MotionTrailSetPause(GameObjHandle hObj, GetObjParams* pParams, bool bPause,
                                     u32 uiIdx)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        Trails().SetMotionTrailPause(SlotOf(obj), bPause, uiIdx);
    });
}

void GLAPI3dObj::MotionTrailSetFollowAnimation(GameObjHandle hObj, GetObjParams* pParams,
                                               bool bFollow, u32 uiIdx)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        Trails().SetMotionTrailFollowAnim(SlotOf(obj), bFollow, uiIdx);
    });
}

// Takes no index: the scale is kept for the slot, not for a single trail.
void GLAPI3dObj::MotionTrailSetTimeScale(GameObjHandle hObj, GetObjParams* pParams,
                                         float fTimeScale)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        Trails().SetMotionTrailsTimeScale(SlotOf(obj), fTimeScale);
    });
}

float GLAPI3dObj::MotionTrailGetTimeScale(GameObjHandle hObj, GetObjParams* pParams)
{
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    // An object that is not found also gives 0, so the result alone does not tell it from a scale
    // of 0.
    return pObj ? Trails().GetMotionTrailsTimeScale(SlotOf(*pObj)) : 0.0f;
}

ResourceHandle GLAPI3dObj::MotionTrailGetResourceHandle(GameObjHandle hObj, GetObjParams* pParams,
                                                        u32 uiIdx)
{
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    // Here the index comes from the caller, unlike in the CRC search, so the trail may be null and
    // is tested.
    const GRMotionTrail* pTrail = pObj ? Trails().GetMotionTrail(SlotOf(*pObj), uiIdx) : nullptr;
    return pTrail ? pTrail->mSystem.mLoadingInfo.uiRefMotionTrailRezID : kResourceHandleInvalid;
}

// Both values keep what the caller put in them if the handle does not name a motion-trail
// resource.
void GLAPI3dObj::MotionTrailGetFadeLength(ResourceHandle hRez, float& fMinLength,
                                          float& fStartFadeLength)
{
    if (const TrailResource rez{hRez}) {
        fMinLength = rez->mfLengthMinimum;
        fStartFadeLength = rez->mfLengthStartTransparency;
    }
}

// Writes to the data of the resource itself, not to the trail of one object, which is why the
// entry takes no object handle. The two lengths are stored as given, without being compared.
void GLAPI3dObj::MotionTrailSetFadeLength(ResourceHandle hRez, float fMinLength,
                                          float fStartFadeLength)
{
    if (const TrailResource rez{hRez}) {
        rez->mfLengthMinimum = fMinLength;
        rez->mfLengthStartTransparency = fStartFadeLength;
    }
}

float GLAPI3dObj::MotionTrailGetDuration(ResourceHandle hRez)
{
    const TrailResource rez{hRez};
    // The value is read before rez goes out of scope and releases its usage.
    return rez ? rez->mfDuration : 0.0f;
}
