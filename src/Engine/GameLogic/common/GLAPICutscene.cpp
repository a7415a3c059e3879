/*
 * Starts, stops and queries cutscenes for game logic. Two kinds of handle are in play: a
 * CutsceneHandle names a playback and goes straight to gpCutsceneMgrPtr, while a ResourceHandle
 * names the cutscene's data and is opened here through ResourceUse, which holds a reference for
 * the scope. The first-frame queries combine such a resource with a game object and need the
 * resource to be loaded.
 */
#include "Engine/GameLogic/common/GLAPICutscene.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/Cutscene/ANCutScene.h"
#include "Engine/Animation/Cutscene/ANCutSceneObject.h"
#include "Engine/Animation/Cutscene/ANCutsceneMgr.h"
#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/Resources/RZCutScene.h"
#include "Engine/Resources/RZHierarchy.h"
#include "Engine/Resources/RZResourceMgr.h"

GL_DEFINE_API(APICutscene);

namespace {

/// A usage of the cutscene resource that a handle names, given back at the end of the scope.
class ResourceUse {
public:
    explicit ResourceUse(ResourceHandle hResource)
    {
        RZResource* pResource = RZResourceMgrBC::sHandles.GetObj(hResource);
        // The use stays empty when the handle resolves to nothing or As gives null, so users of
        // Get must test the pointer.
        mpCutscene = pResource ? pResource->As<RZCutScene>() : nullptr;
        if (mpCutscene)
            mpCutscene->Get();
    }
    // Each use owns one reference, and a copy would give it back twice.
    ResourceUse(const ResourceUse&) = delete;
    ResourceUse& operator=(const ResourceUse&) = delete;
    ~ResourceUse() { RZSafeRelease(mpCutscene); }

    [[nodiscard]] RZCutScene* Get() const { return mpCutscene; }
    // Stricter than a test of Get, which may return a resource whose data is not loaded yet.
    [[nodiscard]] bool IsLoaded() const { return mpCutscene && mpCutscene->IsResLoaded(true); }

private:
    RZCutScene* mpCutscene = nullptr;
};

} // namespace

CutsceneHandle GLAPICutscene::Prepare(const CutscenePlayParams& params)
{
    // First step of a start in two parts: the handle returned is what IsPrepared asks about, and
    // PlayPrepared then sets it going. Play takes the same parameters and does it in one call.
    return gpCutsceneMgrPtr->Prepare(&params);
}

bool GLAPICutscene::IsPrepared(CutsceneHandle hHandle)
{
    return gpCutsceneMgrPtr->IsPrepared(hHandle);
}

bool GLAPICutscene::PlayPrepared(const CutscenePlayPreparedParams& params)
{
    return gpCutsceneMgrPtr->PlayPrepared(&params);
}

CutsceneHandle GLAPICutscene::Play(const CutscenePlayParams& params)
{
    return gpCutsceneMgrPtr->Play(&params);
}

void GLAPICutscene::Stop(CutsceneHandle hHandle)
{
    CutsceneStopParams params;
    params.hCutsceneHandle = hHandle;
    // Audio is left running, and the other fields keep their defaults. A caller who wants the
    // audio stopped as well uses StopNew with parameters of its own.
    params.bStopAudio = false;
    gpCutsceneMgrPtr->Stop(params);
}

void GLAPICutscene::Skip(const CutsceneSkipParams& params)
{
    gpCutsceneMgrPtr->Skip(&params);
}

float GLAPICutscene::GetTime(CutsceneHandle hHandle)
{
    return gpCutsceneMgrPtr->GetTime(hHandle);
}

float GLAPICutscene::GetDuration(ResourceHandle hResource)
{
    const ResourceUse use(hResource);
    // Only the resource is needed, not a playback. A handle that names no cutscene gives a
    // duration of 0.
    return use.Get() ? use.Get()->mfCutSceneDuration : 0.0f;
}

void GLAPICutscene::SetSpeed(CutsceneHandle hHandle, float fSpeed)
{
    gpCutsceneMgrPtr->SetSpeed(hHandle, fSpeed);
}

float GLAPICutscene::GetSpeed(CutsceneHandle hHandle)
{
    return gpCutsceneMgrPtr->GetSpeed(hHandle);
}

ResourceHandle GLAPICutscene::GetPlayingOnObj(GameObjHandle hObj, GetObjParams* pParams)
{
    // Follows a chain from object to animation handler to cutscene actor. Any link may be missing,
    // and the null then travels down to the invalid handle at the end.
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    const ANAnimationHandler* pHandler = pObj ? pObj->GetAnimHandler() : nullptr;
    const ANCutSceneObject* pActor = pHandler ? pHandler->CutSceneGetObject() : nullptr;
    return pActor ? pActor->GetPlayingID() : kResourceHandleInvalid;
}

u32 GLAPICutscene::GetObjCount(ResourceHandle hResource)
{
    const ResourceUse use(hResource);
    return use.Get() ? static_cast<u32>(use.Get()->mpCutSceneObj.GetCount()) : 0;
}

GameObjHandle GLAPICutscene::GetObjByIndex(ResourceHandle hResource, u32 uiObjIdx)
{
    const ResourceUse use(hResource);
    // With three objects 2 is the last index accepted. A missing resource and an index past the
    // end give the same invalid handle.
    if (!use.Get() || uiObjIdx >= use.Get()->mpCutSceneObj.GetCount())
        return kGameObjHandleInvalid;
    return use.Get()->mpCutSceneObj[uiObjIdx].uiObjHandle;
}

bool GLAPICutscene::GetBoneFirstFramePosition(GameObjHandle hObj, GetObjParams* pParams,
                                              BoneID uiBoneID, ResourceHandle hResCutscene,
                                              BUVector3* pRight, BUVector3* pUp, BUVector3* pAt,
                                              BUVector3* pTrans)
{
    GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    if (!pObj)
        return false;
    // The bone is checked against the skeleton of the object, not against the cutscene: with 30
    // nodes, 29 is the highest ID allowed.
    const RZHierarchy* pHierarchy = pObj->GetInstanceInfo().pHierarchy;
    if (!pHierarchy || uiBoneID >= pHierarchy->GetNbNodes())
        return false;
    // Opened only once the object and bone have passed, and held until the return, so the resource
    // keeps its reference while the call below reads it.
    const ResourceUse use(hResCutscene);
    // The && keeps ANCutScene away from a resource that is missing or not loaded. The answer is
    // then false and the output vectors are not written.
    return use.IsLoaded() && ANCutScene::GetBoneFirstFramePosition(pObj, use.Get(), uiBoneID,
                                                                   pRight, pUp, pAt, pTrans);
}

void GLAPICutscene::StopAll()
{
    gpCutsceneMgrPtr->StopAll();
}

void GLAPICutscene::StopNew(const CutsceneStopParams& params)
{
    gpCutsceneMgrPtr->Stop(params);
}

void GLAPICutscene::Pause(CutsceneHandle hHandle, bool bPause, u32 uiMask)
{
    gpCutsceneMgrPtr->Pause(hHandle, bPause, uiMask);
}

void GLAPICutscene::PauseAll(bool bPause, u32 uiMask)
{
    gpCutsceneMgrPtr->PauseAll(bPause, uiMask);
}

bool GLAPICutscene::ExecuteSkipData(const CutscenePlayParams& params)
{
    return gpCutsceneMgrPtr->ExecuteSkipData(&params);
}

bool GLAPICutscene::GetFirstFrameFOV(GameObjHandle hObj, GetObjParams* pParams,
                                     ResourceHandle hResCutscene, float& fFOV)
{
    GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    if (!pObj)
        return false;
    const ResourceUse use(hResCutscene);
    // No bone is involved, so the skeleton check of GetBoneFirstFramePosition is not needed. If
    // the resource is not loaded, fFOV keeps the caller's value.
    return use.IsLoaded() && ANCutScene::GetFirstFrameFOV(pObj, use.Get(), fFOV);
}
