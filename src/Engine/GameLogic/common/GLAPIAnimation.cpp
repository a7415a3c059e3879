/*
 * Carries out the game logic's animation calls on objects: a handle and search parameters become
 * 3D objects, and the request goes on to the global animation manager or into the object's own
 * settings. Calls that change a cue, blender or setting run on every match, whereas those that
 * start a cue or read something back use one object or cue. Cue getters share two lookups, one
 * ending at the cue and one at its current slot. Blender calls report success as a bool, and their
 * getters leave the output alone on failure.
 */
#include "Engine/GameLogic/common/GLAPIAnimation.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANAnimationMgr.h"
#include "Engine/Animation/AnimType/ANAnimSlot.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/Animation/TreeStruct/ANBlender.h"
#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Resources/RZAnimTree.h"

#include <cmath>

GL_DEFINE_API(APIAnimation);

namespace {

constexpr u32 k3dObjFlag_AnimClipByFrustum = 0x20;

ANAnimationMgr& Mgr()
{
    return *gpAnimationMgrPtr;
}

// PlayingSlot passes true for bCheckAnim and the getters that read the cue itself pass false, so
// the two groups need not agree on whether there is a cue.
ANAnimCue* Cue(GameObjHandle hObj, GetObjParams* pParams, const AnimCueGetParams& get,
               bool bCheckAnim)
{
    return Mgr().AnimCueGet(hObj, pParams, get, bCheckAnim);
}

// Null covers two cases that callers can't tell apart: no cue was found, or the cue has no current
// animation. Each caller turns it into its own default.
ANAnimSlot* PlayingSlot(GameObjHandle hObj, GetObjParams* pParams, const AnimCueGetParams& get)
{
    const ANAnimCue* pCue = Cue(hObj, pParams, get, true);
    return pCue ? pCue->GetCurrentAnim() : nullptr;
}

/// Every match's result, true when any succeeded.
template <class Call>
bool OnEach(GameObjHandle hObj, GetObjParams* pParams, Call call)
{
    bool bAny = false;
    // The |= runs call(obj) for each object whatever bAny already holds; written as bAny ||
    // call(obj), it would stop applying the change after the first success. Results of false,
    // true, false give true, and no match at all gives false.
    GLAPIForEachObj<GO3dObjBC>(hObj, pParams, [&](GO3dObjBC& obj) { bAny |= call(obj); });
    return bAny;
}

/// Settings of the model itself: an instance shares its source's, which it may not change.
GO3dObjSourceInfo* OwnInfo(GO3dObjBC& obj)
{
    // Null tells the caller to skip the object, so that a write meant for one instance can't reach
    // the source and its other instances.
    return obj.IsInstance() ? nullptr : &obj.GetSourceInfo();
}

// Null stands for a missing handler as well as for a handler without a tree; the callers turn it
// into 0 leaves or a CRC of 0xFFFFFFFF.
const RZAnimTree* TreeOf(GameObjHandle hObj, GetObjParams* pParams)
{
    auto* pObj = GLAPIResolveObj<GO3dObjBC>(hObj, pParams);
    const ANAnimationHandler* pHandler = ANAnimationMgr::ValidateAnimHandler(pObj, true, true);
    return pHandler ? pHandler->GetResource() : nullptr;
}

} // namespace

// Trees and cues

void GLAPIAnimation::TreeInitializeFromResourceID(GameObjHandle hObj, GetObjParams* pParams,
                                                  ResourceHandle hTree)
{
    GLAPIForEachObj<GO3dObjBC>(
        hObj, pParams, [&](GO3dObjBC& obj) { Mgr().TreeInitializeFromResourceID(&obj, hTree); });
}

u32 GLAPIAnimation::AnimationGetCount(GameObjHandle hObj, GetObjParams* pParams)
{
    const RZAnimTree* pTree = TreeOf(hObj, pParams);
    return pTree ? pTree->mHeader.uiLeavesCount : 0;
}

u32 GLAPIAnimation::BlendTreeGetCRC(GameObjHandle hObj, GetObjParams* pParams)
{
    const RZAnimTree* pTree = TreeOf(hObj, pParams);
    return pTree ? pTree->GetCRC() : 0xFFFFFFFF;
}

AnimTreeHandle GLAPIAnimation::AnimationGetAnimTreeHandle(GameObjHandle hObj, GetObjParams* pParams,
                                                          const AnimCueGetParams& get)
{
    auto* pObj = GLAPIResolveObj<GO3dObjBC>(hObj, pParams);
    return pObj ? Mgr().GetAnimTreeHandle(pObj, get) : kAnimTreeHandleInvalid;
}

AnimTreeHandle GLAPIAnimation::AnimCuePlay(GameObjHandle hObj, GetObjParams* pParams,
                                           const AnimCueGetParams& get,
                                           const AnimCuePlayParams* pPlay)
{
    if (!pPlay)
        return kAnimTreeHandleInvalid;
    // A static member, shared by all cues and written before the object is looked up, so a call
    // that finds no object still changes it. It is in place by the time the manager starts the
    // cue. AnimCuePlayProc leaves it as it is.
    ANAnimCue::msuiAnimCueMsgEndVersion = pPlay->uiAnimCueEndVersion;
    auto* pObj = GLAPIResolveObj<GO3dObjBC>(hObj, pParams);
    // The cue may adjust the record, and the logic's stays as it gave it.
    AnimCuePlayParams play = *pPlay;
    // The copy holds just sizeof(play) bytes and would cut off the tail of a larger record. The
    // caller states the size in uiSizeof: anything above goes through the const_cast, where the
    // manager may write into the logic's own record, and an equal or smaller value uses the copy.
    if (pPlay->uiSizeof > sizeof(play)) {
        // A longer record (a synchronised play) travels whole.
        return pObj ? Mgr().AnimCuePlay(pObj, get, const_cast<AnimCuePlayParams*>(pPlay))
                    : kAnimTreeHandleInvalid;
    }
    return pObj ? Mgr().AnimCuePlay(pObj, get, &play) : kAnimTreeHandleInvalid;
}

// No copy is made here, whatever uiSizeof says, so the manager works on the caller's own records,
// and uiCount has to match what pPlay points to. A null pPlay or an unresolved object gives the
// invalid handle.
AnimTreeHandle GLAPIAnimation::AnimCuePlayProc(GameObjHandle hObj, GetObjParams* pParams,
                                               const AnimCueGetParams& get,
                                               const AnimCuePlayParams* pPlay, u32 uiCount)
{
    auto* pObj = GLAPIResolveObj<GO3dObjBC>(hObj, pParams);
    return pObj && pPlay
               ? Mgr().AnimCuePlayProc(pObj, get, const_cast<AnimCuePlayParams*>(pPlay), uiCount)
               : kAnimTreeHandleInvalid;
}

void GLAPIAnimation::AnimCueUpdateTargetProc(GameObjHandle hObj, GetObjParams* pParams,
                                             const AnimCueGetParams& get,
                                             const AnimCuePlayParams* pPlay, u32 uiCount)
{
    if (!pPlay)
        return;
    // Every match is handed the same records, not a copy per object, so anything the manager wrote
    // into them for one object would be seen by the next.
    GLAPIForEachObj<GO3dObjBC>(hObj, pParams, [&](GO3dObjBC& obj) {
        Mgr().AnimCueUpdateTarget(&obj, get, const_cast<AnimCuePlayParams*>(pPlay), uiCount);
    });
}

void GLAPIAnimation::AnimCueUpdateTarget(GameObjHandle hObj, GetObjParams* pParams,
                                         const AnimCueGetParams& get,
                                         const AnimCuePlayParams* pPlay)
{
    AnimCueUpdateTargetProc(hObj, pParams, get, pPlay, 1);
}

void GLAPIAnimation::AnimCueStop(GameObjHandle hObj, GetObjParams* pParams,
                                 const AnimCueGetParams& get)
{
    GLAPIForEachObj<GO3dObjBC>(hObj, pParams,
                               [&](GO3dObjBC& obj) { Mgr().AnimCueStop(&obj, get); });
}

void GLAPIAnimation::AnimCuePause(GameObjHandle hObj, GetObjParams* pParams,
                                  const AnimCueGetParams& get, bool bPause)
{
    GLAPIForEachObj<GO3dObjBC>(hObj, pParams,
                               [&](GO3dObjBC& obj) { Mgr().AnimCuePause(&obj, get, bPause); });
}

void GLAPIAnimation::AnimCueSetAddFade(GameObjHandle hObj, GetObjParams* pParams,
                                       const AnimCueGetParams& get, const AnimFade& fade)
{
    GLAPIForEachObj<GO3dObjBC>(hObj, pParams,
                               [&](GO3dObjBC& obj) { Mgr().AnimCueSetAddFade(&obj, get, &fade); });
}

void GLAPIAnimation::AnimCueSetAddFactor(GameObjHandle hObj, GetObjParams* pParams,
                                         const AnimCueGetParams& get, float fFactor)
{
    GLAPIForEachObj<GO3dObjBC>(
        hObj, pParams, [&](GO3dObjBC& obj) { Mgr().AnimCueSetAddFactor(&obj, get, fFactor); });
}

void GLAPIAnimation::AnimCueSetTime(GameObjHandle hObj, GetObjParams* pParams,
                                    const AnimCueGetParams& get, float fTime)
{
    GLAPIForEachObj<GO3dObjBC>(hObj, pParams,
                               [&](GO3dObjBC& obj) { Mgr().AnimCueSetTime(&obj, get, fTime); });
}

void GLAPIAnimation::AnimCueSetSpeed(GameObjHandle hObj, GetObjParams* pParams,
                                     const AnimCueGetParams& get, float fSpeed)
{
    // The finite test comes first, which matters for infinities: -2.0 becomes 0.0, but minus
    // infinity becomes 1.0, as do NaN and plus infinity.
    if (!std::isfinite(fSpeed))
        fSpeed = 1.0f;
    else if (!(fSpeed >= 0.0f))
        fSpeed = 0.0f;
    GLAPIForEachObj<GO3dObjBC>(hObj, pParams,
                               [&](GO3dObjBC& obj) { Mgr().AnimCueSetSpeed(&obj, get, fSpeed); });
}

void GLAPIAnimation::AnimCueChangeFlags(GameObjHandle hObj, GetObjParams* pParams,
                                        const AnimCueGetParams& get, AnimCueFlags_e uiFlags)
{
    GLAPIForEachObj<GO3dObjBC>(
        hObj, pParams, [&](GO3dObjBC& obj) { Mgr().AnimCueChangeFlags(&obj, get, uiFlags); });
}

void GLAPIAnimation::AnimCueAllStop(GameObjHandle hObj, GetObjParams* pParams,
                                    const AnimCueGetParams& get)
{
    GLAPIForEachObj<GO3dObjBC>(hObj, pParams,
                               [&](GO3dObjBC& obj) { Mgr().AnimCueAllStop(&obj, get); });
}

void GLAPIAnimation::AnimCueAllSetSpeed(GameObjHandle hObj, GetObjParams* pParams,
                                        const AnimCueGetParams& get, float fSpeed)
{
    GLAPIForEachObj<GO3dObjBC>(
        hObj, pParams, [&](GO3dObjBC& obj) { Mgr().AnimCueAllSetSpeed(&obj, get, fSpeed); });
}

void GLAPIAnimation::RagdollExitWithAnim(GameObjHandle, GetObjParams*, const AnimCueGetParams&,
                                         const AnimCuePlayParams*)
{
    // Ragdolls hand back to animation by themselves on this console.
}

// Cue getters

AnimationStatus_e GLAPIAnimation::AnimCueGetStatus(GameObjHandle hObj, GetObjParams* pParams,
                                                   const AnimCueGetParams& get)
{
    const ANAnimSlot* pSlot = PlayingSlot(hObj, pParams, get);
    if (!pSlot)
        return kAnimationStatus_Stopped;
    // A slot in transition is reported as interpolating whatever muiStatus holds. Stopped is also
    // the answer above when there is no cue or slot, so it does not prove that a cue exists.
    return pSlot->IsTransition() ? kAnimationStatus_Interpolating : pSlot->muiStatus;
}

float GLAPIAnimation::AnimCueGetAddFactor(GameObjHandle hObj, GetObjParams* pParams,
                                          const AnimCueGetParams& get)
{
    const ANAnimSlot* pSlot = PlayingSlot(hObj, pParams, get);
    // The neutral 1.0 for nothing playing can be multiplied in without a test, but it can't be
    // told from a slot that really holds 1.0. AnimCueGetSpeed answers in the same way.
    return pSlot ? pSlot->mfAddFactor : 1.0f;
}

float GLAPIAnimation::AnimCueGetTime(GameObjHandle hObj, GetObjParams* pParams,
                                     const AnimCueGetParams& get)
{
    const ANAnimSlot* pSlot = PlayingSlot(hObj, pParams, get);
    return pSlot ? pSlot->mfTime : 0.0f;
}

float GLAPIAnimation::AnimCueGetSpeed(GameObjHandle hObj, GetObjParams* pParams,
                                      const AnimCueGetParams& get)
{
    const ANAnimSlot* pSlot = PlayingSlot(hObj, pParams, get);
    return pSlot ? pSlot->mfSpeed : 1.0f;
}

ResourceHandle GLAPIAnimation::AnimCueGetPlaying(GameObjHandle hObj, GetObjParams* pParams,
                                                 const AnimCueGetParams& get)
{
    const ANAnimCue* pCue = Cue(hObj, pParams, get, false);
    return pCue ? pCue->GetPlayingCue() : kResourceHandleInvalid;
}

ResourceHandle GLAPIAnimation::AnimCueGetPlayingAnim(GameObjHandle hObj, GetObjParams* pParams,
                                                     const AnimCueGetParams& get)
{
    const ANAnimCue* pCue = Cue(hObj, pParams, get, false);
    return pCue ? pCue->GetPlayingAnim() : kResourceHandleInvalid;
}

u32 GLAPIAnimation::AnimCueGetPlayingAnimCRC(GameObjHandle hObj, GetObjParams* pParams,
                                             const AnimCueGetParams& get, CMResourceTypes_e eType)
{
    const ANAnimCue* pCue = Cue(hObj, pParams, get, false);
    const RZResource* pResource = pCue ? pCue->GetPlayingAnimRes() : nullptr;
    // kCMResourceType_Invalid works as a wildcard here, while any other eType has to equal the
    // type of the playing resource. A mismatch gives the same 0xFFFFFFFF as nothing playing.
    if (!pResource || (eType != kCMResourceType_Invalid && pResource->GetType() != eType))
        return 0xFFFFFFFF;
    return pResource->GetCRC();
}

float GLAPIAnimation::AnimCueGetDuration(GameObjHandle hObj, GetObjParams* pParams,
                                         const AnimCueGetParams& get, CMResourceTypes_e eType)
{
    const ANAnimCue* pCue = Cue(hObj, pParams, get, false);
    const RZResource* pResource = pCue ? pCue->GetPlayingAnimRes() : nullptr;
    // There is no wildcard here, unlike in AnimCueGetPlayingAnimCRC: the type has to match
    // exactly. The slot needs its own test because the duration comes from the slot, not from the
    // resource, and the lookup with false does not promise one.
    if (!pResource || pResource->GetType() != eType || !pCue->GetCurrentAnim())
        return 0.0f;
    return pCue->GetCurrentAnim()->GetDuration();
}

bool GLAPIAnimation::AnimCueGetPlayParams(GameObjHandle hObj, GetObjParams* pParams,
                                          const AnimCueGetParams& get, AnimCueParams& out)
{
    const ANAnimCue* pCue = Cue(hObj, pParams, get, false);
    // Without a cue, out keeps what the caller put there, so check the result before reading it.
    return pCue && pCue->GetParams(out);
}

float GLAPIAnimation::AnimCueInTransitionGetTime(GameObjHandle hObj, GetObjParams* pParams,
                                                 const AnimCueGetParams& get)
{
    const ANAnimCue* pCue = Cue(hObj, pParams, get, false);
    return pCue ? pCue->InTransitionGetTime() : 0.0f;
}

// Blenders

bool GLAPIAnimation::BlenderSetUpdateChildren(GameObjHandle hObj, GetObjParams* pParams,
                                              const BlenderGetParams& get, u32 uiFlags)
{
    // True means that at least one matching object accepted the change, not that all did. The
    // other blender setters answer in the same way.
    return OnEach(hObj, pParams, [&](GO3dObjBC& obj) {
        return Mgr().BlenderSetUpdateChildren(&obj, get, uiFlags);
    });
}

bool GLAPIAnimation::BlenderSetMoveChildren(GameObjHandle hObj, GetObjParams* pParams,
                                            const BlenderGetParams& get, u32 uiFlags)
{
    return OnEach(hObj, pParams,
                  [&](GO3dObjBC& obj) { return Mgr().BlenderSetMoveChildren(&obj, get, uiFlags); });
}

bool GLAPIAnimation::BlenderSetBlendMode(GameObjHandle hObj, GetObjParams* pParams,
                                         const BlenderGetParams& get, AnimBlenderFlags_e eFlags)
{
    // Only the mode bits go on, so other bits left in eFlags have no effect. The mode is checked
    // before the objects are looked up: a value outside the three modes changes nothing and
    // returns false, just like a missing blender.
    const AnimBlenderFlags_e eMode = eFlags & kAnimBlender_ModeMask;
    if (eMode != kAnimBlender_ModeLayer && eMode != kAnimBlender_ModePair &&
        eMode != kAnimBlender_ModeLayer4)
        return false;
    return OnEach(hObj, pParams,
                  [&](GO3dObjBC& obj) { return Mgr().BlenderSetBlendMode(&obj, get, eMode); });
}

bool GLAPIAnimation::BlenderSetFade(GameObjHandle hObj, GetObjParams* pParams,
                                    const BlenderGetParams& get, const BlenderFadeParams& fade)
{
    return OnEach(hObj, pParams,
                  [&](GO3dObjBC& obj) { return Mgr().BlenderSetFade(&obj, get, &fade); });
}

namespace {

// Runs read only when the manager finds a blender. The getters below write their output inside
// that callback, so on false it keeps its old content.
template <class Read>
bool ReadBlender(GameObjHandle hObj, GetObjParams* pParams, const BlenderGetParams& get, Read read)
{
    const ANBlender* pBlender = Mgr().BlenderGet(hObj, pParams, get);
    if (!pBlender)
        return false;
    read(*pBlender);
    return true;
}

} // namespace

bool GLAPIAnimation::BlenderGetUpdateChildren(GameObjHandle hObj, GetObjParams* pParams,
                                              const BlenderGetParams& get, u32& uiOut)
{
    return ReadBlender(hObj, pParams, get, [&](const ANBlender& b) {
        // One flags word holds the update, move and fade bits together, and the mask keeps the
        // others out of the answer.
        uiOut = b.muiParamsBlenderFlags & kAnimBlender_UpdateMask;
    });
}

bool GLAPIAnimation::BlenderGetMoveChildren(GameObjHandle hObj, GetObjParams* pParams,
                                            const BlenderGetParams& get, u32& uiOut)
{
    return ReadBlender(hObj, pParams, get, [&](const ANBlender& b) {
        uiOut = b.muiParamsBlenderFlags & kAnimBlender_MoveMask;
    });
}

bool GLAPIAnimation::BlenderGetBlendMode(GameObjHandle hObj, GetObjParams* pParams,
                                         const BlenderGetParams& get, AnimBlenderFlags_e& eOut)
{
    return ReadBlender(hObj, pParams, get, [&](const ANBlender& b) { eOut = b.GetBlendMode(); });
}

bool GLAPIAnimation::BlenderGetFadeState(GameObjHandle hObj, GetObjParams* pParams,
                                         const BlenderGetParams& get, BlenderFadeState& out)
{
    return ReadBlender(hObj, pParams, get, [&](const ANBlender& b) {
        out.uiFadeFlags = BlenderFadeFlags_e(b.muiParamsBlenderFlags) & kBlenderFade_Mask;
        out.fFadeTarget = b.mFadeInfo.fFadeTarget;
        out.fFadeDuration = b.mFadeInfo.fFadeDuration;
        out.fFadeTime = b.mFadeInfo.fFadeTime;
        out.fFadeBase = b.mfFadeBase;
        // Worked out at the moment of the call from the fade state and its base. The linear bit
        // picks the curve; without it the cubic one is used, even when no fade bit is set.
        out.fFadeValue = b.muiParamsBlenderFlags & kBlenderFade_Linear
                             ? b.mFadeInfo.GetLinearFadeFactor(b.mfFadeBase)
                             : b.mFadeInfo.GetCubicFadeFactor(b.mfFadeBase);
    });
}

// Object settings

void GLAPIAnimation::UpdateFrequencySetParams(GameObjHandle hObj, GetObjParams* pParams,
                                              const UpdateFrequencyParams& params)
{
    CMUpdateFrequencyParams converted;
    GEUpdateFrequencyData::ConvertToEngineUpdateFreq(params, converted);
    GLAPIForEachObj<GO3dObjBC>(hObj, pParams, [&](GO3dObjBC& obj) {
        if (GO3dObjSourceInfo* pInfo = OwnInfo(obj)) {
            GEUpdateFrequencyData& data = pInfo->AnimUpdateFrequencyData;
            data.params = converted;
            data.Validate();
            // Validate and Reset act on the record as it stands, so they have to follow the
            // assignment. Passing back the record's own fResetDistance means that this call brings
            // no new distance; UpdateFrequencySetInitDelays is the one that takes it as an
            // argument.
            data.Reset(data.fResetDistance, true);
        }
    });
}

void GLAPIAnimation::UpdateFrequencyGetParams(GameObjHandle hObj, GetObjParams* pParams,
                                              UpdateFrequencyParams& out)
{
    // Reads the instance info, where the setters write the source info, so an instance can be
    // asked although it can't be changed. Without an object, out stays as it was.
    if (auto* pObj = GLAPIResolveObj<GO3dObjBC>(hObj, pParams))
        GEUpdateFrequencyData::ConvertToAPIUpdateFreq(
            pObj->GetInstanceInfo().AnimUpdateFrequencyData.params, out);
}

void GLAPIAnimation::UpdateFrequencySetInitDelays(GameObjHandle hObj, GetObjParams* pParams,
                                                  float fVisible, float fHidden, float fResetDist)
{
    GLAPIForEachObj<GO3dObjBC>(hObj, pParams, [&](GO3dObjBC& obj) {
        if (GO3dObjSourceInfo* pInfo = OwnInfo(obj))
            pInfo->AnimUpdateFrequencyData.SetInitDelays(fVisible, fHidden, fResetDist);
    });
}

void GLAPIAnimation::DebugSetParams(GameObjHandle, GetObjParams*, const AnimationDebugParams&) {}

void GLAPIAnimation::SetAllAnimSpeedScale(GameObjHandle hObj, GetObjParams* pParams, float fScale)
{
    // An instance plays its source's handler, whose speed it may not change for the others.
    GLAPIForEachObj<GO3dObjBC>(hObj, pParams, [&](GO3dObjBC& obj) {
        // Objects without a handler are passed over too, and the scale is not kept for a handler
        // they may get later.
        if (ANAnimationHandler* pHandler = obj.IsInstance() ? nullptr : obj.GetAnimHandler())
            pHandler->mfSpeedScale = fScale;
    });
}

void GLAPIAnimation::SetAnimClippingParams(GameObjHandle hObj, GetObjParams* pParams,
                                           float fDistance, u32 uiClipByFrustum)
{
    GLAPIForEachObj<GO3dObjBC>(hObj, pParams, [&](GO3dObjBC& obj) {
        // The distance lies in the source info, so this step is skipped for an instance, while the
        // frustum bit lies in the object itself and is set for instances too.
        if (GO3dObjSourceInfo* pInfo = OwnInfo(obj))
            pInfo->fAnimClipDistance = fDistance;
        // Clearing first leaves the other bits alone: flags of 0x21 become 0x01 and stay so for
        // uiClipByFrustum 0, while any nonzero value, say 4, brings them back to 0x21.
        obj.mui3dObjFlags &= ~k3dObjFlag_AnimClipByFrustum;
        if (uiClipByFrustum)
            obj.mui3dObjFlags |= k3dObjFlag_AnimClipByFrustum;
    });
}

void GLAPIAnimation::MorphsReset(GameObjHandle hObj, GetObjParams* pParams)
{
    GLAPIForEachObj<GO3dObjBC>(hObj, pParams, [](GO3dObjBC& obj) { obj.MorphsReset(); });
}
