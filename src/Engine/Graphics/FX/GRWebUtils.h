#pragma once

#include "BaseUtils/Math/BUShapes.h"
#include "BaseUtils/Math/BUVector2.h"

/// The Hermite weights of one parameter t: of the start point, the two tangents, the end point.
struct HermiteInterpolateFactors {
    float fA0, fA1, fA2, fA3;
};

/// One vertex of a web's tube: its place and its texture coordinates.
struct WebVertex {
    BUVector3 vPos;
    float fU, fV;
};
static_assert(sizeof(WebVertex) == 20);

/// The geometry of webs: a smooth curve through the base points, the helices that strings wind
/// along it, the tube around a curve and the box that holds one. Pure functions over the caller's
/// arrays; main thread.
namespace GRWebUtils {

inline constexpr u32 kCosTableSize = 64;
inline constexpr u32 kMinRingSize = 3;
inline constexpr u32 kMaxRingSize = 32;

/// Writes the curve through the base points with that many samples between two of them, leaving
/// out samples that only continue a straight, even run. Returns the points written; the output
/// holds nBase + (nBase - 1) * samples.
int InterpolateSamplePositions(int iNbBase, int iCurNbSamplePoints, const BUVector3* pBase,
                               BUVector3* pPositions, HermiteInterpolateFactors* pFactors);

/// Whether the step from c to d repeats the step from a to b, in direction and length.
bool CanSkipPosition(const BUVector3* pA, const BUVector3* pB, const BUVector3* pC,
                     const BUVector3* pD);

/// Winds a string round the curve: distance times points-per-metre points into pNewPos. The five
/// distances and angle rates hold at 0, a quarter, half, three quarters and all of the length.
/// Returns how many it wrote, fewer if the curve ended first.
int RefreshWebSubString(const float* pfCosTable, const float* pfDistanceSeg, float fDistance,
                        float fCurrentNumberOfSPPM, float fWidth, float fStartAngle,
                        const float* pfOffsetDistance, const float* pfOffsetAngleCurvePerMeter,
                        int iNbInterpolatedPositions, const BUVector3* pPositions,
                        BUVector3* pNewPos);

void CalculateClippingBox(BUBox& box, const BUVector3* pPositions, int iNbInterpolatedPositions,
                          float fWidth);

/// The tube: a ring of vertices round each point, shrinking by one vertex a ring with the distance
/// from the camera, joined in one strip. The counts are capacities on entry and what was written
/// on return; the indices of the last ring, which lead nowhere, are not counted.
void GenerateVertices(const BUVector3& vCamPos, const BUVector3& vCamAt,
                      const BUVector3* pPositions, int iNbInterpolatedPositions,
                      u16 uiNextLODVtxCount, float fTextOffsetU, float fTextOffsetV, float fWidth,
                      float fVTiling, bool bFaceCam, u16& uiVtxCount, WebVertex* pOutVtxBuf,
                      u16& uiIndiceCount, u16* puiOutIndiceBuf);

/// cos and sin for k = 0 .. n - 1 of a ring of n, for n from 3 to 32.
[[nodiscard]] const BUVector2* GetCosSinList(u32 uiRingSize);

} // namespace GRWebUtils
