/*
 * Rebuilds a web's curve from its base points when it has been marked as changed, with detail that
 * falls with distance from the main cameras. Update picks the level of detail, interpolates the
 * curve, lays the strings along it and refreshes the clip box, in that order, since each step
 * reads what the one before it wrote. A string is itself a web, whose points come from its
 * parent's curve and are used without further interpolation. Changes to points, detail or the
 * number of strings only set the mark, and the curve waits for the next Update.
 */
#include "Engine/Graphics/FX/GRWeb.h"

#include "Engine/GameObj/GOCamera.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Memory/MMWorkBuffer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

/// How finely a web is drawn from some way off.
struct LODStep {
    float fMinSqrDistance; ///< Chosen beyond this.
    GRWebLOD_e eLOD;
    int iSamples;
    float fStringDensity;
};
// Ordered from far to near, as the search stops at the first step whose distance is exceeded.
// Squared distances are never negative, so the -1 of the last step always ends it. A squared
// distance of 500 passes over 4000 and 1000 and stops at 100, which is medium.
constexpr LODStep kLODSteps[] = {
    {4000.0f, kGRWebLOD_VeryLow, 2, 0.05f}, {1000.0f, kGRWebLOD_Low, 5, 0.15f},
    {100.0f, kGRWebLOD_Medium, 10, 0.5f},   {10.0f, kGRWebLOD_High, 15, 0.75f},
    {-1.0f, kGRWebLOD_VeryHigh, 20, 1.0f},
};

// One full turn in equal steps, built on the first call. The last entry stops one step short of
// the full turn, so an index that wraps round repeats no angle.
const std::array<float, GRWebUtils::kCosTableSize>& CosTable()
{
    static const auto sTable = [] {
        std::array<float, GRWebUtils::kCosTableSize> table{};
        for (u32 i = 0; i < table.size(); ++i)
            table[i] = static_cast<float>(std::cos(2.0 * std::numbers::pi * i / table.size()));
        return table;
    }();
    return sTable;
}

/// The nearest that any base point comes to a main camera, squared.
float SqrDistanceToMainCameras(std::span<const BUVector3> points)
{
    // Stays at the largest float when no active, registered main camera is found, which leads to
    // the coarsest step.
    float fBest = kfFloatMax;
    if (!gpCameraMgrPtr)
        return fBest;
    for (const GOCamera* pMain : gpCameraMgrPtr->mpMainCams) {
        const GRCamera* pCam = pMain && pMain->HasAllFlags(kGOFlag_Active | kGOFlag_Registered)
                                   ? gpCameraMgrPtr->FindGRCamera(pMain)
                                   : nullptr;
        if (!pCam)
            continue;
        for (const BUVector3& vPoint : points)
            fBest = BUMin(fBest, SqrDistance(vPoint, pCam->mViewMatrix.Trans()));
    }
    return fBest;
}

/// Whole blocks of 16 bytes, as the curve arrays are read in such steps.
u32 RoundedCount(int iCount)
{
    return static_cast<u32>(BUAlignUp(iCount * sizeof(BUVector3), 16) / sizeof(BUVector3));
}

} // namespace

GRWeb::~GRWeb()
{
    Reset();
    Unregister();
}

void GRWeb::MarkForUpdate()
{
    // Update returns at once without this mark; the manager is told separately, by slot.
    mbUpdate = true;
    if (gpGraphicsMgrPtr)
        gpGraphicsMgrPtr->mWebMgr.SetNeedUpdate(muiSlot);
}

void GRWeb::FreeArrays()
{
    // The counts go with the arrays, so that nothing reads what is gone.
    mpBasePositions = {};
    mpPositions = {};
    miNbBasePositions = 0;
    miNbPositions = 0;
    miNbInterpolatedPositions = 0;
}

void GRWeb::AllocPositions(int iCount)
{
    // A curve needs two points at least. A count out of range allocates nothing, so a web emptied
    // beforehand stays empty.
    if (iCount < 2 || iCount > kMaxBasePositions)
        return;
    mpBasePositions.Allocate(RoundedCount(iCount));
    miNbBasePositions = iCount;
    AllocLODPositions(iCount);
}

void GRWeb::AllocLODPositions(int iCount)
{
    if (iCount < 2 || iCount > kMaxBasePositions)
        return;
    // Every gap between base points gets miCurNbSamplePoints more: 4 base points with 10 samples
    // make 4 + 3 * 10 = 34. The sample count therefore has to be set before this runs.
    miNbPositions = iCount + (iCount - 1) * miCurNbSamplePoints;
    mpPositions.Allocate(RoundedCount(miNbPositions));
}

// Drops the curve but keeps the base points, from which the next Update fills it again.
void GRWeb::RefreshLODPositions(int iCount)
{
    mpPositions = {};
    miNbPositions = 0;
    miNbInterpolatedPositions = 0;
    AllocLODPositions(iCount);
    MarkForUpdate();
}

// Works only on a web that already has base points. A new count frees the arrays before the copy,
// so pPositions must not point into them in that case.
void GRWeb::RefreshBasePositions(int iCount, const BUVector3* pPositions)
{
    if (!HasBasePositions())
        return;
    if (iCount != miNbBasePositions) {
        FreeArrays();
        AllocPositions(iCount);
    }
    if (HasBasePositions() && pPositions)
        std::copy_n(pPositions, miNbBasePositions, mpBasePositions.data());
    MarkForUpdate();
}

// For strings: the points serve as the curve just as they are. A count out of range leaves the web
// empty.
void GRWeb::RefreshWebStringPositions(int iCount, const BUVector3* pPositions)
{
    if (iCount != miNbBasePositions || !HasBasePositions()) {
        BUHeapArray<BUVector3> base, curve;
        if (iCount >= 2 && iCount <= kMaxBasePositions) {
            base.Allocate(RoundedCount(iCount));
            curve.Allocate(RoundedCount(iCount));
            std::copy_n(pPositions, iCount, base.data());
        }
        // The points may come from the old arrays, so these go only now.
        mpBasePositions = std::move(base);
        mpPositions = std::move(curve);
        miNbBasePositions = miNbPositions = HasBasePositions() ? iCount : 0;
    } else if (pPositions != mpBasePositions.data()) {
        std::copy_n(pPositions, iCount, mpBasePositions.data());
    }
    if (HasBasePositions())
        std::copy_n(mpBasePositions.data(), miNbBasePositions, mpPositions.data());
    miNbInterpolatedPositions = miNbBasePositions;
    MarkForUpdate();
}

void GRWeb::SetLOD(GRWebLOD_e eLOD)
{
    // Passing the present level does nothing, so no rebuild is set off.
    if (eLOD == miLOD || eLOD >= kGRWebLOD_Count)
        return;
    miLOD = miCurrentLOD = eLOD;
    for (GRWebStringData& string : GetStrings())
        string.mWebOffset.SetLOD(eLOD);
    MarkForUpdate();
}

void GRWeb::SetNbWebStrings(u32 uiCount)
{
    if (uiCount == muiNbWebStrings)
        return;
    // A new count replaces all the strings, and anything set on the old ones goes with them.
    mpWebStrings = {};
    muiNbWebStrings = uiCount;
    AllocWebStrings();
    MarkForUpdate();
}

void GRWeb::AllocWebStrings()
{
    if (muiNbWebStrings == 0)
        return;
    mpWebStrings.Allocate(muiNbWebStrings);
    for (GRWebStringData& string : GetStrings()) {
        GRWeb& web = string.mWebOffset;
        // A string takes its look from its parent at this moment, at half the width, and is
        // registered once that is filled in.
        web.mfWidth = 0.5f * mfWidth;
        web.mpTexture = mpTexture;
        web.miLOD = web.miCurrentLOD = kGRWebLOD_VeryLow;
        web.mWebColor = mWebColor;
        web.SetRenderCamMask(GetRenderCamMask());
        web.Register(GRClipObjType_Web);
    }
}

void GRWeb::Reset()
{
    FreeArrays();
    // Each string leaves the clip tree as it ends.
    mpWebStrings = {};
    muiNbWebStrings = 0;
}

// Rebuilding

void GRWeb::Update()
{
    if (!HasBasePositions() || !mbUpdate)
        return;
    // Goes first, as it may reallocate the curve array and change the number of samples used
    // below.
    UpdateCurrentLOD();
    {
        // One entry at least, even for a web that has no sample points.
        MMAutoWorkBuffer<HermiteInterpolateFactors> factors(BUMax(miNbSamplePoints, 1));
        miNbInterpolatedPositions = GRWebUtils::InterpolateSamplePositions(
            miNbBasePositions, BUMin(miCurNbSamplePoints, miNbSamplePoints), mpBasePositions.data(),
            mpPositions.data(), factors.data());
    }
    RefreshWebStrings();
    UpdateClippingBBox();
    // Cleared at the end, because a change of detail above sets the mark again.
    mbUpdate = false;
}

void GRWeb::UpdateCurrentLOD()
{
    const float fSqrDistance =
        SqrDistanceToMainCameras({mpBasePositions.data(), static_cast<size_t>(miNbBasePositions)});
    const LODStep* pStep = std::begin(kLODSteps);
    while (fSqrDistance <= pStep->fMinSqrDistance)
        ++pStep;

    // The web's own settings cap what the distance asks for, so being near never draws it finer
    // than they allow.
    const GRWebLOD_e eLOD = BUMin(pStep->eLOD, miLOD);
    const int iSamples = BUMin(pStep->iSamples, miNbSamplePoints);
    if (eLOD == miCurrentLOD && iSamples == miCurNbSamplePoints)
        return;
    miCurrentLOD = eLOD;
    miCurNbSamplePoints = iSamples;
    // Sizes the new array by the sample count stored just above.
    RefreshLODPositions(miNbBasePositions);
    for (GRWebStringData& string : GetStrings()) {
        string.mWebOffset.SetLOD(miCurrentLOD);
        // Thinned with distance to no less than 1 a metre, unless the string's own density is
        // lower still: 8 at 0.05 gives 0.4 and becomes 1, while 0.5 stays 0.5.
        string.mfCurrentNumberOfSPPM =
            BUMin(BUMax(pStep->fStringDensity * string.mfNumberOfSamplePointsPerMeter, 1.0f),
                  string.mfNumberOfSamplePointsPerMeter);
    }
}

void GRWeb::RefreshWebStrings()
{
    if (muiNbWebStrings == 0 || miNbInterpolatedPositions < 1)
        return;
    // Running length at each curve point: points 3 and then 4 apart give 0, 3, 7, and the last
    // entry is the whole length.
    MMAutoWorkBuffer<float> lengths(static_cast<u32>(miNbInterpolatedPositions));
    lengths[0] = 0.0f;
    for (int i = 1; i < miNbInterpolatedPositions; ++i)
        lengths[i] = lengths[i - 1] + Distance(mpPositions[i], mpPositions[i - 1]);
    const float fLength = lengths[miNbInterpolatedPositions - 1];

    for (GRWebStringData& string : GetStrings()) {
        GRWeb& web = string.mWebOffset;
        web.miNbSamplePoints = web.miCurNbSamplePoints = 0;
        // Rounded down: a length of 7.5 at 2 a metre makes 15 points. Fewer than 2 are refused by
        // AllocPositions, and the string is then skipped as empty.
        const int iCount = static_cast<int>(fLength * string.mfCurrentNumberOfSPPM);
        if (web.miNbBasePositions != iCount) {
            web.Reset();
            web.AllocPositions(iCount);
        }
        if (!web.HasBasePositions())
            continue;
        const int iWritten = GRWebUtils::RefreshWebSubString(
            CosTable().data(), lengths.data(), fLength, string.mfCurrentNumberOfSPPM, mfWidth,
            string.mfStartAngle, string.mfOffsetDistance, string.mfOffsetAngleCurvePerMeter,
            miNbInterpolatedPositions, mpPositions.data(), web.mpBasePositions.data());
        // A string that the curve cut short keeps only the points that it was given.
        web.RefreshWebStringPositions(iWritten, web.mpBasePositions.data());
        web.UpdateClippingBBox();
    }
}

void GRWeb::UpdateClippingBBox()
{
    BUBox box;
    // Measured on the interpolated curve, so it has to follow whatever rewrites those points.
    GRWebUtils::CalculateClippingBox(box, mpPositions.data(), miNbInterpolatedPositions, mfWidth);
    SetBoundingVolume(box);
}
