/*
 * Turns the motion of a few bone points into a ribbon of timed frames kept in a ring. Update
 * drives it: it decides whether a sample is due, puts the head at the object's present position,
 * ages the ring, then measures box and length. In-between frames can precede a sampled one, and
 * their points and lives are refitted along a curve as the real frames beside them move. A frame
 * and its points share one slot index. Sampling reads the object matrix of the previous update,
 * which is why Update stores the present one last.
 */
#include "Engine/Graphics/FX/GRTrailSystem.h"

#include "Engine/Resources/RZMotionTrail.h"

#include <algorithm>
#include <cmath>

namespace {

// Floor, in seconds, for the life of a frame just added, so that a frame flagged alive starts with
// some life left.
constexpr float kfShortestLife = 0.00001f;
constexpr float kfTinySqrDistance = 0.00001f;
// Legs shorter than this count as having no direction, which keeps the curve fitting from dividing
// by almost nothing.
constexpr float kfTinyLength = 0.0001f;

/// The point on the Hermite segment from P1 to P2 at t, with the given tangents.
BUVector3 Hermite(const BUVector3& vP1, const BUVector3& vM0, const BUVector3& vM1,
                  const BUVector3& vP2, float fT)
{
    // The four weights at t = 0.5 are 0.5, 0.125, -0.125 and 0.5; at 0 and 1 only P1 or P2 is
    // left, so the curve passes through both ends.
    const float fT2 = fT * fT, fT3 = fT2 * fT;
    return vP1 * (2 * fT3 - 3 * fT2 + 1) + vM0 * (fT3 - 2 * fT2 + fT) + vM1 * (fT3 - fT2) +
           vP2 * (-2 * fT3 + 3 * fT2);
}

} // namespace

// A life of exactly 0 counts as dead. Kill clears all the flags, and the ring's count of live
// frames is left to the caller to lower.
bool GRMotionTrailFrame::Update(float fDeltaT)
{
    mfTime -= fDeltaT;
    if (mfTime > 0.0f)
        return true;
    Kill();
    return false;
}

// The ring

void MTFrameBuffer::AllocFrames(u32 uiCount)
{
    // A ring that already has frames is left as it is; only the noted capacity changes. The walks
    // in this file take their size from the array, not from that capacity.
    if (!HasFrames() && uiCount > 0) {
        mpFrames.Allocate(uiCount, kMemoryHeap_All, 32);
        // Linked as if slot 0 were the newest and slot 1 the oldest.
        for (u32 i = 0; i < uiCount; ++i) {
            // With 4 slots the chain from oldest to newest reads 1, 2, 3, 0. The two null links
            // set after the loop cut the circle open between slots 0 and 1.
            mpFrames[i].mpNext = &mpFrames[(i + 1) % uiCount];
            mpFrames[i].mpPrevious = &mpFrames[(i + uiCount - 1) % uiCount];
        }
        mpFrames[0].mpNext = nullptr;
        // The modulo keeps a ring of one slot in bounds: slot 0 is then both newest and oldest.
        mpFrames[1 % uiCount].mpPrevious = nullptr;
        muiStartIndex = 0;
        muiNbFramesAlive = 0;
    }
    muiNbMaxFrames = uiCount;
}

void MTFrameBuffer::FreeFrames()
{
    mpFrames = {};
    muiStartIndex = 0;
    muiNbFramesAlive = 0;
}

// Needs allocated frames, as the slot count is a divisor here. With 4 slots and slot 0 the newest,
// slot 1 becomes the newest and slot 2 the oldest. The slot keeps its old contents, so the caller
// has to fill it in and flag it alive to match the count.
GRMotionTrailFrame* MTFrameBuffer::AddFrame(u32& uiVertexCount, u32 uiPerFrame)
{
    const u32 uiCount = mpFrames.GetCount();
    GRMotionTrailFrame& oldNewest = mpFrames[muiStartIndex];
    muiStartIndex = (muiStartIndex + 1) % uiCount;
    GRMotionTrailFrame& frame = mpFrames[muiStartIndex];

    // In this order, so that rings of one or two slots end up linked soundly as well.
    oldNewest.mpNext = &frame;
    frame.mpNext = nullptr;
    frame.mpPrevious = &frame != &oldNewest ? &oldNewest : nullptr;
    mpFrames[(muiStartIndex + 1) % uiCount].mpPrevious = nullptr;

    // A full ring overwrites its oldest live frame, which was counted already, so the counts grow
    // only when the slot was dead.
    if (!frame.IsAlive()) {
        ++muiNbFramesAlive;
        uiVertexCount += uiPerFrame;
    }
    return &frame;
}

// Only for a dead frame: a live one would be counted twice. The caller gives it its life.
void MTFrameBuffer::ReviveFrame(GRMotionTrailFrame& frame)
{
    frame.muiFlags |= kMTFrameFlag_Alive;
    ++muiNbFramesAlive;
}

// Positions

void GRTrailSystem::ReadFramePosition(const GRMotionTrailUpdateParams& params, BUVector3& out,
                                      u32 b) const
{
    // The offset goes through the bone into the object's space, and from there through the object
    // matrix into the world.
    out = (params.mSamplingSourceBones[b] * params.mCurrentGOMatrix)
              .TransformPoint(mLoadingInfo.BoneOffset[b]);
}

void GRTrailSystem::ReadLastFramePosition(const BUMatrix* pBones, BUVector3& out, u32 b) const
{
    // Pairs the bones passed in with the object matrix stored at the end of the previous update,
    // so the result lags behind the object until the head is moved.
    out = (pBones[b] * mLastFrameMat).TransformPoint(mLoadingInfo.BoneOffset[b]);
}

// Sampling

void GRTrailSystem::AddFrame(const RZMotionTrailData& data, bool bPausedByDistance,
                             const BUMatrix* pBones, float /*fDuration*/, bool bSuperSample,
                             float fDeltaT)
{
    // A super-sample is dropped until some frame has been added.
    if ((bSuperSample && !mbFrameAdded) || !mMTFrameBuffer.HasFrames() || !HasPositions())
        return;

    const u32 uiPoints = GetPointCount();
    const float fDuration = data.mfDuration;
    // The old head's points and flags are copied before the ring moves on, since in a short ring
    // the slots written below can wrap round onto it.
    GRMotionTrailFrame* pPrev = mMTFrameBuffer.GetNewest();
    BUVector3 vPrevPoints[GRMotionTrailLoadInfo::kMaxBones];
    std::copy_n(GetPos(pPrev), uiPoints, vPrevPoints);
    const bool bPrevAlive = pPrev->IsAlive();
    const bool bPrevPaused = pPrev->muiFlags & kMTFrameFlag_Paused;
    // A trail that starts from nothing begins its V coordinate at the full duration and counts
    // down from there.
    if (mMTFrameBuffer.muiNbFramesAlive == 0)
        mfAccumulatedUVTime = fDuration;

    GRMotionTrailFrame* pNew = mMTFrameBuffer.AddFrame(muiVertexCount, GetVerticesPerFrame());
    // In-between frames need a live frame to start from, so the first sample of a trail gets none.
    // With 3 extra frames fStep is 0.25, and a fDeltaT of 0.1 s gives each frame 0.025 s more life
    // than the one before it.
    const u32 uiExtra = bPrevAlive ? data.muiInterpolationSampleCount : 0;
    const float fStep = 1.0f / static_cast<float>(uiExtra + 1);
    const float fBase = bPrevAlive ? pPrev->mfTime : fDuration;
    const float fStepT = bPrevAlive ? fDeltaT * fStep : 0.0f;
    // A resource without a repeat length does not move its V along.
    const float fUVStep =
        data.mfUVRepeatFrequency != 0.0f ? fStepT / data.mfUVRepeatFrequency : 0.0f;

    pNew->mfTime = BUMax(fBase + fStepT, kfShortestLife);
    // Flagged as interpolated for now; the flag is taken off whichever frame ends up newest.
    pNew->muiFlags = kMTFrameFlag_Alive | kMTFrameFlag_Interpolated;
    pNew->mfDistance = 0.0f;
    const bool bPaused = mbPaused || bPausedByDistance;
    // A regular frame is paused whenever the trail is. A super-sample also needs the frame before
    // it to have been paused.
    if (bSuperSample ? bPaused && bPrevPaused : bPaused)
        pNew->muiFlags |= kMTFrameFlag_Paused;
    if (bSuperSample)
        pNew->muiFlags |= kMTFrameFlag_SuperSample;
    pNew->mfVCoordinate = mfAccumulatedUVTime;
    mfAccumulatedUVTime -= fUVStep;

    BUVector3* pNewPoints = GetPos(pNew);
    for (u32 b = 0; b < uiPoints; ++b)
        ReadLastFramePosition(pBones, pNewPoints[b], b);

    // The new slot holds the true sample just long enough to measure the step, then moves back to
    // the first step, and the last extra frame lands on the sample. From 0 to 8 with 3 extra
    // frames, the step is 2 and the four frames lie at 2, 4, 6 and 8.
    if (uiExtra > 0) {
        BUVector3 vDelta[GRMotionTrailLoadInfo::kMaxBones];
        for (u32 b = 0; b < uiPoints; ++b) {
            vDelta[b] = (pNewPoints[b] - vPrevPoints[b]) * fStep;
            pNewPoints[b] = vPrevPoints[b] + vDelta[b];
        }
        const u32 uiFlags = pNew->muiFlags;
        const float fDistance = pNew->mfDistance;
        for (u32 i = 0; i < uiExtra; ++i) {
            GRMotionTrailFrame* pFrame =
                mMTFrameBuffer.AddFrame(muiVertexCount, GetVerticesPerFrame());
            pFrame->muiFlags = uiFlags | kMTFrameFlag_Alive;
            pFrame->mfDistance = fDistance;
            pFrame->mfTime = BUMax(fBase + fStepT * static_cast<float>(i + 2), kfShortestLife);
            pFrame->mfVCoordinate = mfAccumulatedUVTime;
            mfAccumulatedUVTime -= fUVStep;
            BUVector3* pPoints = GetPos(pFrame);
            for (u32 b = 0; b < uiPoints; ++b)
                pPoints[b] = vPrevPoints[b] + vDelta[b] * static_cast<float>(i + 2);
        }
    }

    GRMotionTrailFrame* pNewest = mMTFrameBuffer.GetNewest();
    // Remembered so that DistributeLatestSuperSamples can shift it later. Once the list is full,
    // further super-samples still get frames but no shift.
    if (bSuperSample && muiSSFrameCount < kMaxSuperSamples)
        mpSSFrames[muiSSFrameCount++] = pNewest;
    pNewest->muiFlags &= ~kMTFrameFlag_Interpolated;
    mbFrameAdded = true;
}

// Averages, over the points, how far the head's stored points are from where the object puts them
// now. Needs frames and positions, which Update checks before it calls.
float GRTrailSystem::MeanDistanceMoved(const GRMotionTrailUpdateParams& params)
{
    const BUVector3* pHead = GetPos(mMTFrameBuffer.GetNewest());
    float fSum = 0.0f;
    for (u32 b = 0; b < GetPointCount(); ++b) {
        BUVector3 vNow;
        ReadFramePosition(params, vNow, b);
        const float fSqr = SqrDistance(vNow, pHead[b]);
        // For tiny moves the square stands in for the root: the sum gains at most 0.00001 in place
        // of about 0.003.
        fSum += fSqr <= kfTinySqrDistance ? fSqr : BUFastSqrtf(fSqr);
    }
    return fSum / static_cast<float>(BUMax(1u, GetPointCount()));
}

void GRTrailSystem::AddRegularFrame(const RZMotionTrailData& data,
                                    const GRMotionTrailUpdateParams& params)
{
    // The regular frame spans only the part of the step that mfSSTotalDeltaT does not cover. The
    // super-sample list is cleared afterwards, so whatever needs it has to run before this.
    AddFrame(data, params.bPausedByDistance, params.mSamplingSourceBones, data.mfDuration, false,
             params.fDeltaT - mfSSTotalDeltaT);
    ResetSuperSamples();
}

void GRTrailSystem::Update(GRMotionTrailUpdateParams& params, const RZMotionTrailData& data)
{
    mfCumDeltaT += params.fDeltaT;
    const bool bStopped = mbPaused || params.bPausedByDistance;
    const bool bCanSample = mMTFrameBuffer.HasFrames() && HasPositions();

    // By distance, an empty trail samples at once; after that the mean move has to exceed 1 /
    // mfSampleFreq, so 0.25 units at a frequency of 4.
    if (data.muiFlags & kMTRezFlag_ByDistance) {
        if (!bStopped && bCanSample &&
            (mMTFrameBuffer.muiNbFramesAlive == 0 ||
             MeanDistanceMoved(params) > 1.0f / data.mfSampleFreq))
            AddRegularFrame(data, params);
    } else if (data.mfSampleFreq > 0.0f) {
        const float fInterval = 1.0f / data.mfSampleFreq;
        // However many intervals have gone by, one update adds one regular frame: at 10 samples a
        // second, 0.35 s leaves 0.05 s and a single frame. The time is used up even while the
        // trail is stopped.
        if (mfCumDeltaT >= fInterval) {
            // What is left over after whole intervals; subtracting them one by one would never
            // end once an interval is below the rounding step of the time accumulated.
            mfCumDeltaT = std::fmod(mfCumDeltaT, fInterval);
            if (!bStopped && bCanSample) {
                // Has to come first, because AddRegularFrame empties the list of super-samples.
                DistributeLatestSuperSamples(data, params);
                AddRegularFrame(data, params);
            }
        }
    }

    // Counted afresh by UpdateFrames, which replaces what AddFrame added along the way.
    muiVertexCount = 0;
    if (mMTFrameBuffer.muiNbFramesAlive > 0 && HasPositions()) {
        GRMotionTrailFrame* pNewest = mMTFrameBuffer.GetNewest();
        if (!mbPaused) {
            // The head follows the object between samples.
            BUVector3* pHead = GetPos(pNewest);
            for (u32 b = 0; b < GetPointCount(); ++b)
                ReadFramePosition(params, pHead[b], b);
        }
        // Set before the ageing, which lets the head lose life only when it carries this flag.
        if (bStopped)
            pNewest->muiFlags |= kMTFrameFlag_Paused;
        UpdateFrames(data, params.fDeltaT);
    }

    WrapUV(data);
    const BUVector3 vPos = params.mCurrentGOMatrix.Trans();
    // Fills in each live frame's distance and the total length, both of which LimitLength reads
    // next.
    UpdateClippingBBoxAndMotionTrailLength(params.bBox, vPos, params.mfParentMTLength,
                                           &params.mParentBBox);
    LimitLength(data, params.bBox, vPos);
    // Kept until last, since the sampling above still needs the flags and the matrix of the
    // previous update.
    muiLastFrameFlags = mLoadingInfo.uiFlags;
    mLastFrameMat = params.mCurrentGOMatrix;
}

void GRTrailSystem::WrapUV(const RZMotionTrailData& data)
{
    if (data.mfUVRepeatFrequency <= 0.0f || mfAccumulatedUVTime >= 0.0f)
        return;
    // The counter and the live frames all rise by the same amount, so the V steps between
    // neighbours stay as they were. With a duration of 2, a counter of -0.1 becomes 1.9.
    mfAccumulatedUVTime += data.mfDuration;
    for (GRMotionTrailFrame& frame : mMTFrameBuffer.mpFrames) {
        if (frame.IsAlive())
            frame.mfVCoordinate += data.mfDuration;
    }
}

void GRTrailSystem::LimitLength(const RZMotionTrailData& data, BUBox& box, const BUVector3& vPos)
{
    const float fMax = data.mfMaxDistance;
    // A limit of 0 means no limit. A copy is left out, as it takes its length from its parent.
    if (fMax == 0.0f || mfMotionTrailLength <= fMax || (mLoadingInfo.uiFlags & kMTLoadFlag_Copy))
        return;

    u32 uiKept = 0;
    for (GRMotionTrailFrame* pFrame = mMTFrameBuffer.GetNewest(); pFrame;
         pFrame = pFrame->mpPrevious) {
        if (!pFrame->IsAlive())
            continue;
        if (pFrame->mfDistance >= fMax) {
            pFrame->Kill();
            continue;
        }
        // Life now follows distance instead of age: with a limit of 10 and a duration of 2 s, a
        // frame 2.5 along gets 1.5 s.
        pFrame->mfTime = (1.0f - pFrame->mfDistance / fMax) * data.mfDuration;
        pFrame->muiFlags |= kMTFrameFlag_Alive;
        ++uiKept;
    }
    mMTFrameBuffer.muiNbFramesAlive = uiKept;
    // The tail may have gone, so box, distances and length are measured again.
    UpdateClippingBBoxAndMotionTrailLength(box, vPos, 0.0f, nullptr);
}

// Ageing and interpolation

void GRTrailSystem::UpdateFrames(const RZMotionTrailData& data, float fDeltaT)
{
    MTFrameBuffer& ring = mMTFrameBuffer;
    // A lone frame makes no ribbon: it is neither aged nor counted, and the vertex count stays at
    // 0.
    if (ring.muiNbFramesAlive == 1 || !ring.HasFrames())
        return;

    const u32 uiCount = ring.mpFrames.GetCount();
    const bool bInterpolates = data.muiInterpolationSampleCount > 0;
    Window window = {};
    // Runs from the oldest slot to the newest: with 4 slots and slot 2 the newest, it visits 3, 0,
    // 1, 2.
    for (u32 i = 1; i <= uiCount; ++i) {
        GRMotionTrailFrame& frame = ring.mpFrames[(ring.muiStartIndex + i) % uiCount];
        const bool bNewest = i == uiCount;
        if (!frame.IsAlive()) {
            // A dead frame is a gap, and emptying the window keeps a curve from being fitted
            // across it.
            std::fill(std::begin(window), std::end(window), nullptr);
            continue;
        }
        if (!bNewest) {
            if (!frame.Update(fDeltaT)) {
                --ring.muiNbFramesAlive;
                std::fill(std::begin(window), std::end(window), nullptr);
                continue;
            }
        } else if (frame.muiFlags & kMTFrameFlag_Paused) {
            if (!frame.Update(fDeltaT))
                --ring.muiNbFramesAlive;
        } else {
            // The head of the trail never fades.
            frame.mfTime = data.mfDuration;
        }

        muiVertexCount += GetVerticesPerFrame();
        // In-between frames are aged and counted but never serve as control points, so the window
        // holds real frames alone.
        if ((frame.muiFlags & kMTFrameFlag_Interpolated) || !bInterpolates)
            continue;
        std::shift_left(std::begin(window), std::end(window), 1);
        window[3] = &frame;
        // Only the segments by the head are refitted, since the head is the control point that
        // moves between samples.
        if (bNewest && window[2])
            AdjustInterpolation(data, window);
    }
}

// Super-samples were placed with the previous object matrix. This spreads the object's movement
// since then evenly over them: with 3 samples and a move of 8 they shift by 2, 4 and 6, and the
// head takes the full 8 when Update moves it.
void GRTrailSystem::DistributeLatestSuperSamples(const RZMotionTrailData& data,
                                                 const GRMotionTrailUpdateParams& params)
{
    const u32 uiSamples = muiSSFrameCount;
    if (uiSamples == 0 || !(muiLastFrameFlags & kMTLoadFlag_Enabled))
        return;
    // One paused sample leaves them all where they are, so this is settled before any is shifted.
    for (u32 j = 0; j < uiSamples; ++j) {
        if (mpSSFrames[j]->muiFlags & kMTFrameFlag_Paused)
            return;
    }

    const u32 uiPoints = GetPointCount();
    BUVector3 vDrift[GRMotionTrailLoadInfo::kMaxBones];
    for (u32 b = 0; b < uiPoints; ++b) {
        // Both positions use the same bones, so the drift holds the object's movement and none of
        // the bones' own.
        BUVector3 vNow, vThen;
        ReadFramePosition(params, vNow, b);
        ReadLastFramePosition(params.mSamplingSourceBones, vThen, b);
        vDrift[b] = (vNow - vThen) / static_cast<float>(uiSamples + 1);
    }

    const u32 uiCount = mMTFrameBuffer.mpFrames.GetCount();
    for (u32 j = 0; j < uiSamples; ++j) {
        GRMotionTrailFrame* pTarget = mpSSFrames[j];
        BUVector3* pPoints = GetPos(pTarget);
        for (u32 b = 0; b < uiPoints; ++b)
            pPoints[b] += vDrift[b] * static_cast<float>(j + 1);
        // The shift moved an end of the curve, so the in-between frames have to be refitted.
        // Samples go oldest first, so those behind this one are already in place.
        if (data.muiInterpolationSampleCount == 0)
            continue;

        // The same walk as the ageing one, which stops at the super-sample.
        Window window = {};
        for (u32 i = 1; i <= uiCount; ++i) {
            GRMotionTrailFrame& frame =
                mMTFrameBuffer.mpFrames[(mMTFrameBuffer.muiStartIndex + i) % uiCount];
            if (!frame.IsAlive()) {
                std::fill(std::begin(window), std::end(window), nullptr);
                continue;
            }
            if (frame.muiFlags & kMTFrameFlag_Interpolated)
                continue;
            std::shift_left(std::begin(window), std::end(window), 1);
            window[3] = &frame;
            if (&frame == pTarget) {
                if (window[2])
                    AdjustInterpolation(data, window);
                break;
            }
        }
    }
}

void GRTrailSystem::AdjustInterpolation(const RZMotionTrailData& data, Window& w)
{
    const u32 uiPoints = GetPointCount();
    // Two real frames give no bend to follow, so the frames between them go on a straight line.
    if (!w[1]) {
        ProcessInterpolationSamples(data, w[2], nullptr, nullptr, GetPos(w[2]), GetPos(w[3]));
    } else {
        BUVector3 vP0[GRMotionTrailLoadInfo::kMaxBones], vP4[GRMotionTrailLoadInfo::kMaxBones];
        const BUVector3* pP1 = GetPos(w[1]);
        const BUVector3* pP2 = GetPos(w[2]);
        const BUVector3* pP3 = GetPos(w[3]);
        for (u32 b = 0; b < uiPoints; ++b) {
            // A missing neighbour is mirrored from the two nearest points: with P1 at 4 and P2 at
            // 6, P0 becomes 2. Nothing is newer than w[3], so the far end is mirrored every time.
            vP0[b] = w[0] ? GetPos(w[0])[b] : pP1[b] * 2.0f - pP2[b];
            vP4[b] = pP3[b] * 2.0f - pP2[b];
        }
        // Moving w[3] also changes the tangent at w[2], which is why the segment before it is
        // refitted too.
        ProcessInterpolationSamples(data, w[1], vP0, pP1, pP2, pP3);
        ProcessInterpolationSamples(data, w[2], pP1, pP2, pP3, vP4);
        InterpolateLifeTime(data, w[1], w[2]);
    }
    InterpolateLifeTime(data, w[2], w[3]);
}

void GRTrailSystem::ProcessInterpolationSamples(const RZMotionTrailData& data,
                                                GRMotionTrailFrame* pFrom, const BUVector3* pP0,
                                                const BUVector3* pP1, const BUVector3* pP2,
                                                const BUVector3* pP3)
{
    const u32 uiExtra = data.muiInterpolationSampleCount;
    const u32 uiPoints = GetPointCount();
    GRMotionTrailFrame* pFrame = pFrom->mpNext;
    // Relies on AddFrame's layout, where the in-between frames directly follow pFrom in the chain.
    // With 3 of them fT is 0.25, 0.5 and 0.75.
    for (u32 i = 1; i <= uiExtra && pFrame; ++i, pFrame = pFrame->mpNext) {
        const float fT = static_cast<float>(i) / static_cast<float>(uiExtra + 1);
        BUVector3* pOut = GetPos(pFrame);
        for (u32 b = 0; b < uiPoints; ++b) {
            // Without P0 there is no P1 either, and the line runs from P2 to P3.
            if (!pP0) {
                pOut[b] = pP3[b] * fT + pP2[b] * (1.0f - fT);
                continue;
            }
            // Every leg is made as long as the first, then the curve is scaled back onto P2.
            const BUVector3 v01 = pP1[b] - pP0[b], v12 = pP2[b] - pP1[b], v23 = pP3[b] - pP2[b];
            const float fLen01 = Length(v01), fLen12 = Length(v12), fLen23 = Length(v23);
            const BUVector3 vDir12 = fLen12 < kfTinyLength ? kvZero : v12 / fLen12;
            const BUVector3 vDir23 = fLen23 < kfTinyLength ? kvZero : v23 / fLen23;
            // With a first leg of 2 and a second of 6 the ratio is 3: the curve is built 2 long
            // and stretched by 3 to end on P2. A first leg of almost no length gives 0, and the
            // frames sit on P1.
            const float fRatio = fLen01 < kfTinyLength ? 0.0f : fLen12 / fLen01;
            const BUVector3 vA = pP1[b] + vDir12 * fLen01;
            const BUVector3 vB = vA + vDir23 * fLen01;
            // Each tangent is the mean of two legs of equal length, so uneven spacing of the
            // samples does not skew it.
            const BUVector3 vM0 = v01 * 0.5f + (vA - pP1[b]) * 0.5f;
            const BUVector3 vM1 = (vA - pP1[b]) * 0.5f + (vB - vA) * 0.5f;
            const BUVector3 vH = Hermite(pP1[b], vM0, vM1, vA, fT);
            pOut[b] = pP1[b] + (vH - pP1[b]) * fRatio;
        }
    }
}

void GRTrailSystem::InterpolateLifeTime(const RZMotionTrailData& data, GRMotionTrailFrame* pA,
                                        const GRMotionTrailFrame* pB)
{
    const u32 uiExtra = data.muiInterpolationSampleCount;
    GRMotionTrailFrame* pFrame = pA->mpNext;
    for (u32 i = 1; i <= uiExtra && pFrame; ++i, pFrame = pFrame->mpNext) {
        // Lives of 1 s and 2 s with 3 frames between give 1.25, 1.5 and 1.75 s.
        const float fLife = pA->mfTime + (pB->mfTime - pA->mfTime) * static_cast<float>(i) /
                                             static_cast<float>(uiExtra + 1);
        if (fLife <= 0.0f)
            continue;
        // A frame between may have died before its neighbours; it comes back once the blend gives
        // it life, and the ring's count has to follow.
        if (!pFrame->IsAlive())
            mMTFrameBuffer.ReviveFrame(*pFrame);
        pFrame->mfTime = fLife;
    }
}

// Bounds

void GRTrailSystem::UpdateClippingBBoxAndMotionTrailLength(BUBox& box, const BUVector3& vPos,
                                                           float fParentLength,
                                                           const BUBox* pParentBox)
{
    if ((mLoadingInfo.uiFlags & kMTLoadFlag_Copy) && pParentBox) {
        // A turned box needs the absolute axes, or its extent could come out negative.
        box = mTransformMat.TransformBox(*pParentBox);
        mfMotionTrailLength = fParentLength;
        return;
    }

    GRMotionTrailFrame* pNewest = mMTFrameBuffer.GetNewest();
    if (!pNewest || !pNewest->IsAlive() || !HasPositions()) {
        // With nothing to enclose, the box shrinks to a point at the object.
        box = {vPos, kvZero};
        return;
    }

    const u32 uiPoints = GetPointCount();
    BUAABB bounds = BUAABB::Empty();
    // Each point has its own running length, and the longest so far becomes the frame's distance,
    // so distances never fall from head to tail. If one edge has covered 3 and the other 5, the
    // frame is at 5.
    float fRunning[GRMotionTrailLoadInfo::kMaxBones] = {};
    const BUVector3* pLast = nullptr;
    float fLongest = 0.0f;
    for (GRMotionTrailFrame* pFrame = pNewest; pFrame; pFrame = pFrame->mpPrevious) {
        if (!pFrame->IsAlive())
            continue;
        const BUVector3* pPoints = GetPos(pFrame);
        for (u32 b = 0; b < uiPoints; ++b) {
            bounds.mMin = Min(bounds.mMin, pPoints[b]);
            bounds.mMax = Max(bounds.mMax, pPoints[b]);
            // The head has no newer neighbour, so its distance is 0. Dead frames are skipped, and
            // the next live one is measured from the last live one.
            if (pLast) {
                fRunning[b] += Distance(pPoints[b], pLast[b]);
                fLongest = BUMax(fLongest, fRunning[b]);
            }
        }
        pFrame->mfDistance = fLongest;
        pLast = pPoints;
    }
    mfMotionTrailLength = fLongest;
    box = {bounds.GetCenter(), bounds.GetSize() * 0.5f};
}
