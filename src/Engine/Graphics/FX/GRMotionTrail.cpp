/*
 * Records where a game object's bones pass and keeps the trail that they leave. PreUpdate()
 * decides whether the trail is sampled in this frame and corrects the time step; Update() then
 * gathers the bones and boxes for mSystem, and SuperSample() adds poses in between. Trails of the
 * logic take single positions through AddGLPosition() and UpdateGLTrail() instead. A copy takes no
 * samples in PreUpdate() but places its parent's trail by a relative matrix, and the questions of
 * the drawing go to the parent through GetDrawnTrail(). The buffers in mSystem follow the
 * resource's frame count, and Disable() frees them.
 */
#include "Engine/Graphics/FX/GRMotionTrail.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/GameObj/GOCamera.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Resources/RZMotionTrail.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/Assert.h"

namespace {

/// Active, allowed to run, neither paused nor paused with its package.
constexpr u32 kRunningMask =
    kGOFlag_Active | kGOFlag_Paused | kGOFlag_PackagePaused | kGOFlag_AutoActive;
constexpr u32 kRunning = kGOFlag_Active | kGOFlag_AutoActive;

u32 FrameCount()
{
    return gpEngineMgrPtr ? gpEngineMgrPtr->GetFrameCount() : 0;
}

bool IsRunning(const GO3dObjBC& obj)
{
    // One comparison tests set and clear bits together: a pause flag survives the mask and breaks
    // the equality.
    return (obj.GetGOFlags() & kRunningMask) == kRunning;
}

/// Whether the object's animation has written its pose in this frame: a trail that follows the
/// animation samples only poses that were evaluated.
bool WasAnimationEvaluated(const GO3dObjBC& obj)
{
    const ANAnimationHandler* pHandler = obj.GetAnimHandler();
    // Also false without a handler, so a caller that must tell the two cases apart has to look at
    // the handler itself.
    return pHandler && pHandler->muiLastUpdateFrameCount == FrameCount();
}

bool IsInCutscene(const GO3dObjBC& obj)
{
    const ANAnimationHandler* pHandler = obj.GetAnimHandler();
    return pHandler && pHandler->CutSceneIsPlaying();
}

BUMatrix WorldMatOf(const GO3dObjBC& obj)
{
    return obj.GetFrame().ComputeWorldMat();
}

// True only for a camera that belongs to a main camera which is both active and registered.
// Without a manager or a camera the answer is no, and GetOpacity() then leaves out the distance
// fade.
bool IsMainCamera(const GRCamera* pCam)
{
    if (!gpCameraMgrPtr || !pCam)
        return false;
    for (const GOCamera* pMain : gpCameraMgrPtr->mpMainCams) {
        if (pMain && pMain->HasAllFlags(kGOFlag_Active | kGOFlag_Registered) &&
            gpCameraMgrPtr->FindGRCamera(pMain) == pCam)
            return true;
    }
    return false;
}

} // namespace

GRMotionTrail::~GRMotionTrail()
{
    // Takes back what SetParent() counted. The parent is written to here, so it must outlive its
    // copies.
    if (mpParentMotionTrail) {
        BUAssert(mpParentMotionTrail->miChildCount > 0);
        --mpParentMotionTrail->miChildCount;
    }
    Unregister();
    RZSafeRelease(mpMTResource);
}

void GRMotionTrail::SetParent(GRMotionTrail* pParent)
{
    mpParentMotionTrail = pParent;
    // A parent with children is never paused by distance, as IsPausedByDistance() looks at this
    // count.
    if (pParent)
        pParent->IncrementChildCount();
}

// May be called again until the resource is there: it does nothing once one is held, and nothing
// for a copy, which uses its parent's.
void GRMotionTrail::InitFromRez()
{
    const ResourceHandle hRez = mSystem.mLoadingInfo.uiRefMotionTrailRezID;
    if (IsCopy() || hRez == kResourceHandleInvalid || mpMTResource || !gpResourceMgrPtr)
        return;
    RZResource* pRez = gpResourceMgrPtr->GetRes(hRez);
    if (!pRez)
        return;
    mpMTResource = pRez->As<RZMotionTrail>();
    if (!mpMTResource) {
        // GetRes() gave a usage, which must be returned when the resource is of another type.
        // Otherwise the destructor returns it.
        pRez->Release();
        return;
    }
    AllocArrays(mpMTResource->GetNbMaxFrames(), false);
}

// Sizes the frames and positions for uiMaxFrames. With bRealloc, all that was recorded is dropped
// first, because it was laid out for another count; without it, positions that exist are kept.
void GRMotionTrail::AllocArrays(u32 uiMaxFrames, bool bRealloc)
{
    if (bRealloc) {
        mSystem.mMTFrameBuffer.FreeFrames();
        mSystem.mfCumDeltaT = 0.0f;
        mSystem.muiLastFrameFlags = 0;
        mSystem.ResetSuperSamples();
    }
    mSystem.mMTFrameBuffer.AllocFrames(uiMaxFrames);
    if (bRealloc)
        mSystem.mpPos = {};
    const u32 uiPoints = mSystem.GetPointCount();
    // One position for each point of each frame: 20 frames of 2 points take 40. A product of 0
    // leaves the array empty.
    if (mSystem.mpPos.IsEmpty() && uiMaxFrames * uiPoints > 0)
        mSystem.mpPos.Allocate(uiMaxFrames * uiPoints, kMemoryHeap_Custom, 32);
    UpdateLastFrameMat();
}

void GRMotionTrail::UpdateLastFrameMat()
{
    if (mpSamplingSource && !IsCopy())
        mSystem.mLastFrameMat = WorldMatOf(*mpSamplingSource);
}

// States

void GRMotionTrail::Enable()
{
    if (IsEnabled())
        return;
    // Disable() has freed the buffers, so they are made anew. If the resource is not loaded yet,
    // PreUpdate() fetches it and the buffers follow then.
    if (mpMTResource) {
        AllocArrays(mpMTResource->GetNbMaxFrames(), false);
        UpdateLastFrameMat();
    }
    mSystem.mMTFrameBuffer.muiNbFramesAlive = 0;
    // Old frames must not show up again, so the trail starts with none alive.
    for (GRMotionTrailFrame& frame : mSystem.mMTFrameBuffer.mpFrames)
        frame.Kill();
    mSystem.mbFrameAdded = false;
    mSystem.mLoadingInfo.uiFlags |= kMTLoadFlag_Enabled;
}

void GRMotionTrail::Disable()
{
    mSystem.mLoadingInfo.uiFlags &= ~kMTLoadFlag_Enabled;
    mSystem.muiVertexCount = 0;
    mSystem.ResetSuperSamples();
    mSystem.mpPos = {};
    mSystem.mMTFrameBuffer.FreeFrames();
}

void GRMotionTrail::SetPause(bool bPause)
{
    mSystem.mbPaused = bPause;
    // The object may have moved during the pause, so its present matrix becomes the last one.
    if (!bPause && !IsCopy())
        UpdateLastFrameMat();
    mSystem.ResetSuperSamples();
    mSystem.mbFrameAdded = false;
}

// Sampling

void GRMotionTrail::SyncClipEntry()
{
    if (IsEnabled())
        Register(GRClipObjType_MotionTrails);
    else
        Unregister();
}

// True when the trail is to be sampled in this frame. fDeltaT may come back changed: freed from
// the time scale, and with the time of skipped frames added.
bool GRMotionTrail::PreUpdate(float& fDeltaT)
{
    if (!mpSamplingSource || !mpSamplingSource->IsGORegistered()) {
        Unregister();
        return false;
    }
    SyncClipEntry();

    if (IsCopy()) {
        const GRMotionTrail* pParent = mpParentMotionTrail;
        // A copy follows only a parent updated at most two frames ago; otherwise it keeps its last
        // matrix and box. The subtraction is unsigned, so it also holds when the frame counter
        // wraps.
        if (pParent && pParent->mpSamplingSource &&
            FrameCount() - pParent->mSystem.muiLastUpdatedFrame <= 2) {
            // Undoes the parent object's placement and applies the copy's. With the parent at x =
            // 10 and the copy at x = 25, both unrotated, the trail shifts by 15.
            mSystem.mTransformMat =
                WorldMatOf(*pParent->mpSamplingSource).Inverted() * WorldMatOf(*mpSamplingSource);
            BUBox box;
            const BUBox parentBox = pParent->GetBoundingVolume();
            mSystem.UpdateClippingBBoxAndMotionTrailLength(box, mpSamplingSource->GetWorldPos(),
                                                           pParent->mSystem.mfMotionTrailLength,
                                                           &parentBox);
            SetBoundingVolume(box);
        }
        return false;
    }

    // A time scale of 0 stops the world, not a trail that runs in real time.
    if ((GetFlags() & kMTLoadFlag_RealTime) && gpEngineMgrPtr && gpEngineMgrPtr->mfTimeScale > 0.0f)
        fDeltaT /= gpEngineMgrPtr->mfTimeScale;

    if ((GetFlags() & kMTLoadFlag_FollowAnim) && mpSamplingSource->mpAnimationHandler &&
        !WasAnimationEvaluated(*mpSamplingSource)) {
        // The time waits here until the animation writes a pose, and is then added to the step
        // below. Two skipped frames of 0.02 and a third of 0.02 give one step of 0.06.
        mSystem.mfAccumulatedPausedData += fDeltaT;
        return false;
    }
    if (!IsEnabled()) {
        mSystem.muiLastFrameFlags = GetFlags();
        return false;
    }
    if (!mpMTResource) {
        InitFromRez();
        if (!mpMTResource)
            return false;
    }

    fDeltaT += mSystem.mfAccumulatedPausedData;
    mSystem.mfAccumulatedPausedData = 0.0f;
    // The frame count of the resource has changed, so the buffers no longer fit; the trail
    // recorded so far is lost.
    if (mpMTResource->GetNbMaxFrames() != mSystem.mMTFrameBuffer.muiNbMaxFrames)
        AllocArrays(mpMTResource->GetNbMaxFrames(), true);
    // A cutscene keeps the trail running even when the object's flags say that it is paused or
    // inactive.
    if (IsRunning(*mpSamplingSource) || IsInCutscene(*mpSamplingSource))
        return true;

    // It stands still with its object, and keeps what it shows.
    mSystem.mfSSTotalDeltaT = 0.0f;
    // Counted again from the living frames, so that the trail is still drawn: 10 frames of 4
    // vertices give 40.
    mSystem.muiVertexCount =
        mSystem.GetVerticesPerFrame() * mSystem.mMTFrameBuffer.muiNbFramesAlive;
    return false;
}

// pBones needs room for GetPointCount() matrices; the callers pass arrays of fixed size.
void GRMotionTrail::ReadBones(BUMatrix* pBones) const
{
    const GO3dObjSourceInfo& info = mpSamplingSource->GetSourceInfo();
    const std::span<const BUFrame> frames(info.pFrames.data(), info.pFrames.GetCount());
    for (u32 b = 0; b < mSystem.GetPointCount(); ++b) {
        // A bone that the hierarchy does not have stands at the object's origin.
        const u32 uiBone = info.pHierarchy ? mSystem.mLoadingInfo.uiBonesId[b] : 0;
        pBones[b] =
            uiBone < frames.size() ? BUMatrix(frames[uiBone].mWorldMat) : BUMatrix::Identity();
    }
}

// Without pParams the trail gathers its own state. Given ones are used as they are, and their box
// is changed in place.
void GRMotionTrail::Update(float fDeltaT, GRMotionTrailUpdateParams* pParams)
{
    if (!mpMTResource)
        return;
    GRMotionTrailUpdateParams params;
    if (!pParams) {
        params.bBox = GetBoundingVolume();
        params.fDeltaT = fDeltaT;
        params.bPausedByDistance = IsPausedByDistance();
        if (mpSamplingSource) {
            params.mCurrentGOMatrix = WorldMatOf(*mpSamplingSource);
            ReadBones(params.mSamplingSourceBones);
        }
        if (mpParentMotionTrail) {
            params.mParentBBox = mpParentMotionTrail->GetBoundingVolume();
            params.mfParentMTLength = mpParentMotionTrail->mSystem.mfMotionTrailLength;
        }
        pParams = &params;
    }
    // Tells the copies that this trail is fresh; PreUpdate() of a copy compares it with the frame
    // count.
    mSystem.muiLastUpdatedFrame = FrameCount();
    mSystem.Update(*pParams, mpMTResource->mMTData);
    SetBoundingVolume(pParams->bBox);
}

// Adds one pose between two updates. It obeys the same conditions as the update, and stops when
// the frame's store of samples is full. Trails that sample by distance take none, as these steps
// go by time.
void GRMotionTrail::SuperSample(float /*fDeltaT*/, u32 /*uiSample*/, float fSampleTime)
{
    if (!IsEnabled() || mSystem.mbPaused || !mpMTResource || !mSystem.mMTFrameBuffer.HasFrames() ||
        !mpSamplingSource || !IsRunning(*mpSamplingSource) ||
        mSystem.muiSSFrameCount >= GRTrailSystem::kMaxSuperSamples || IsPausedByDistance() ||
        (mpMTResource->mMTData.muiFlags & kMTRezFlag_ByDistance))
        return;
    // Without a handler there is no animation to follow, and so nothing between its steps.
    if ((GetFlags() & kMTLoadFlag_FollowAnim) &&
        (!mpSamplingSource->mpAnimationHandler || !WasAnimationEvaluated(*mpSamplingSource)))
        return;

    mSystem.mfSSTotalDeltaT += fSampleTime;
    BUMatrix bones[GRMotionTrailLoadInfo::kMaxBones];
    ReadBones(bones);
    mSystem.AddFrame(mpMTResource->mMTData, false, bones, mpMTResource->mMTData.mfDuration, true,
                     fSampleTime);
}

float GRMotionTrail::GetSampleFreqForSS() const
{
    return mpMTResource && IsEnabled() ? mpMTResource->mMTData.mfSampleFreq : 0.0f;
}

bool GRMotionTrail::IsPausedByDistance() const
{
    // A parent goes on even when far away, since a copy of it may be near. A pause distance of 0
    // means no limit. Without a source the distance is the largest float, so any ordinary limit
    // pauses the trail.
    if (!mpMTResource || miChildCount > 0 || mpMTResource->mMTData.mfPauseDistance == 0.0f)
        return false;
    const float fDistance = mpSamplingSource ? mpSamplingSource->GetDist() : kfFloatMax;
    return fDistance > mpMTResource->mMTData.mfPauseDistance;
}

// Trails of the logic

void GRMotionTrail::UpdateGLTrail(float fDeltaT)
{
    if (!mpMTResource)
        return;
    const RZMotionTrailData& data = mpMTResource->mMTData;
    if (data.muiNbMaxFrames != mSystem.mMTFrameBuffer.muiNbMaxFrames)
        AllocArrays(data.muiNbMaxFrames, true);

    // One position makes one frame, and the flag is cleared at the end of each update. A second
    // position before the update replaces the first, and one given during a pause is dropped.
    if (!mSystem.mbPaused && (GetFlags() & kMTLoadFlag_GLNewPosition)) {
        const BUMatrix bone = BUMatrix::Translation(mGLNewFramePos);
        mSystem.AddFrame(data, false, &bone, data.mfDuration, false, fDeltaT);
    }
    // Cleared first, so that the count of the last update does not remain when no frame is alive.
    mSystem.muiVertexCount = 0;
    if (mSystem.mMTFrameBuffer.muiNbFramesAlive > 0 && mSystem.HasPositions())
        mSystem.UpdateFrames(data, fDeltaT);
    mSystem.WrapUV(data);

    BUBox box;
    mSystem.UpdateClippingBBoxAndMotionTrailLength(box, kvZero, 0.0f, nullptr);
    SetBoundingVolume(box);
    mSystem.muiLastFrameFlags = GetFlags();
    mSystem.mLoadingInfo.uiFlags &= ~kMTLoadFlag_GLNewPosition;
}

void GRMotionTrail::AddGLPosition(const BUVector3& vPosition)
{
    mGLNewFramePos = vPosition;
    mSystem.mLoadingInfo.uiFlags |= kMTLoadFlag_GLNewPosition;
}

// What the drawing asks

float GRMotionTrail::GetOpacity(const RZMotionTrail* pResource, const GRCamera* pCam,
                                float fDistance) const
{
    // An opacity set by the logic replaces the fades by distance and by length altogether.
    if (mfGLOpacity != kNoGLOpacity)
        return mfGLOpacity;

    const RZMotionTrailData& data = pResource->mMTData;
    float fOpacity = 1.0f;
    // Fades between the two distances: with a fade distance of 20 and a cull distance of 30, a
    // trail at 25 gets 0.5. The conditions also imply that the cull distance is the greater, so
    // the divisor is above 0.
    if (IsMainCamera(pCam) && data.mfCullDistance > 0.0f && data.mfFadeDistance > 0.0f &&
        data.mfFadeDistance < fDistance && fDistance <= data.mfCullDistance)
        fOpacity = (data.mfCullDistance - fDistance) / (data.mfCullDistance - data.mfFadeDistance);

    const float fLength = GetDrawnTrail()->mSystem.mfMotionTrailLength;
    // Short trails fade as well, on top of the distance. With a minimum of 1 and a start of 3, a
    // length of 2 halves the opacity, so 0.5 becomes 0.25; at the minimum or below nothing is
    // left.
    if (fLength <= data.mfLengthStartTransparency) {
        if (fLength <= data.mfLengthMinimum)
            fOpacity = 0.0f;
        else if (data.mfLengthStartTransparency != data.mfLengthMinimum)
            fOpacity *= (fLength - data.mfLengthMinimum) /
                        (data.mfLengthStartTransparency - data.mfLengthMinimum);
    }
    return fOpacity;
}

// Finds which of three color sections an age falls in, and how far through it. With end times 0.2,
// 0.5 and 1.0, an age of 0.35 lies in section 1 at a factor of 0.5. The times must rise, and the
// drawn trail must have its resource.
void GRMotionTrail::GetColorFactorAndSection(float fAge, float& fFactor, u32& uiSection) const
{
    const RZMotionTrail* pRez = GetDrawnTrail()->mpMTResource;
    const float* pfTimes = pRez->mMTData.mfTime;
    uiSection = 0;
    while (uiSection < 3 && pfTimes[uiSection] < fAge)
        ++uiSection;
    // Older than the last end time: it keeps the final color of the last section.
    if (uiSection == 3) {
        uiSection = 2;
        fFactor = 1.0f;
        return;
    }
    const float fStart = uiSection == 0 ? 0.0f : pfTimes[uiSection - 1];
    const float fEnd = pfTimes[uiSection];
    // A section without length counts as finished, which avoids a division by 0: with a first end
    // time of 0, an age of 0 gives factor 1.
    fFactor = fEnd > fStart ? (fAge - fStart) / (fEnd - fStart) : 1.0f;
}

const GRMotionTrail* GRMotionTrail::GetDrawnTrail() const
{
    // A copy without a parent falls back on itself, so the result is never null.
    return IsCopy() && mpParentMotionTrail ? mpParentMotionTrail : this;
}
