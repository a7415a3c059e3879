/*
 * Inverts, orthonormalises, decomposes and turns matrices, and extracts frustum planes from them.
 * BUMatrix.h includes this header at its end, after the class is complete, so either may be
 * included first. The functions share no state beyond the matrix, and those that reduce it to a
 * rotation remove scale and mirroring before they ask for a quaternion.
 */
#pragma once

// The longer operations of BUMatrix. They are inline because the logic module, which links none of
// the engine's maths, uses them too.

#include "BaseUtils/Math/BUMatrix.h"

inline BUMatrix BUMatrix::Inverted() const
{
    // Gauss-Jordan: the row operations that turn this matrix into the identity turn the identity
    // into the inverse.
    struct AugmentedRow {
        BUVector4 vLeft, vRight;
    };
    AugmentedRow rows[4];
    for (u32 i = 0; i < 4; ++i)
        rows[i] = {lines[i].XYZW(), Identity()[i].XYZW()};

#pragma GCC unroll 4
    for (u32 uiColumn = 0; uiColumn < 4; ++uiColumn) {
        // The largest element on or below the diagonal becomes the pivot, which limits rounding
        // error and copes with a zero on the diagonal. If even that is zero, the matrix is
        // singular.
        u32 uiPivot = uiColumn;
        for (u32 i = uiColumn + 1; i < 4; ++i) {
            if (BUAbs(rows[i].vLeft[uiColumn]) > BUAbs(rows[uiPivot].vLeft[uiColumn]))
                uiPivot = i;
        }
        const float fPivot = rows[uiPivot].vLeft[uiColumn];
        if (IsZero(fPivot))
            return BUMatrix{};

        const AugmentedRow pivot{rows[uiPivot].vLeft / fPivot, rows[uiPivot].vRight / fPivot};
        // The displaced row takes the pivot's old place. What stays behind in rows[uiColumn] no
        // longer matters, as the pivot overwrites it after the loop.
        rows[uiPivot] = rows[uiColumn];
        for (AugmentedRow& row : rows) {
            const float fFactor = row.vLeft[uiColumn];
            row.vLeft -= pivot.vLeft * fFactor;
            row.vRight -= pivot.vRight * fFactor;
        }
        rows[uiColumn] = pivot;
    }
    return {rows[0].vRight, rows[1].vRight, rows[2].vRight, rows[3].vRight};
}

inline void BUMatrix::Rotate(const BUVector3& vAxis, float fAngle)
{
    // The turn multiplies from the right, so it applies after the matrix's own axes and vAxis is
    // read in parent space.
    if (!IsZero(fAngle))
        SetAxes(GetAxes() * Rotation(vAxis, fAngle).GetAxes());
}

inline void BUMatrix::Normalize()
{
    // At must be of unit length before up is projected against it. Right is rebuilt from the other
    // two and its old value is never read, so a mirroring is lost.
    At().Normalize();
    Up() = Normalized(ProjectOnPlane(Up(), At()));
    Right() = Cross(Up(), At());
    lines[3].w = 1.0f;
}

inline void BUMatrix::MakeOrthoNormal(const BUVector3* pUp, const BUVector3* pAt,
                                      const BUVector3* pTrans)
{
    constexpr float kfMinSqrAt = 1e-10f;

    if (pTrans)
        Trans() = *pTrans;
    if (!pUp)
        return;
    const BUVector3 vUp = Normalized(*pUp);
    BUVector3 vAt = ProjectOnPlane(*pAt, vUp);
    // With pAt almost along up, the projection is too short to give a direction, so some
    // perpendicular of up stands in.
    vAt = vAt.SqrLength() > kfMinSqrAt ? Normalized(vAt) : vUp.GetPerpNormal();
    SetAxes({Cross(vUp, vAt), vUp, vAt});
}

inline void BUMatrix::Decompose(BUVector3& vOutScale, BUQuaternion& qOutRot,
                                BUVector3& vOutTrans) const
{
    constexpr float kfCollapsedScale = 1e-5f;

    BUVector3 vScale = GetScale();
    BUMatrix3 axes = GetAxes();
    for (u32 i = 0; i < 3; ++i) {
        // A collapsed axis would give 0 / 0. It stays zero, and the reported scale is 1e-5.
        if (IsZero(vScale[i]))
            vScale[i] = kfCollapsedScale;
        axes[i] /= vScale[i];
    }
    // Lengths cannot show a mirroring, but the determinant can. Diagonal (2, 3, -4) gives scale
    // (-2, -3, -4) and the rotation diagonal (-1, -1, 1), whose product is the original.
    const float fHandedness = BUSign(axes.Determinant());
    vOutScale = vScale * fHandedness;
    qOutRot = (axes * fHandedness).ToQuat();
    vOutTrans = Trans();
}

inline void BUMatrix::GetFaceCameraMat(BUMatrix& result, const BUMatrix& cameraMat,
                                       const BUMatrix* pParentMatrix, u32 uiFlags) const
{
    constexpr float kfMinSqrSine = 1e-12f;

    const u32 uiMode = uiFlags & kFaceCamera_Full;
    if (uiMode == 0) {
        result = *this;
        return;
    }

    const BUVector3 vScale = GetScale();
    const auto Rescaled = [&vScale](BUVector3 v, u32 uiAxis) {
        return v.SetLength(vScale[uiAxis]);
    };
    // The camera's axis is used, not its position, so the billboard's place does not affect how it
    // turns.
    const BUVector3 vToCamera = -cameraMat.At();
    if (uiMode == kFaceCamera_Full) {
        result = {Rescaled(Cross(cameraMat.Up(), vToCamera), 0), Rescaled(cameraMat.Up(), 1),
                  Rescaled(vToCamera, 2), Trans()};
        return;
    }

    // If two axis bits are set, right wins over up, and up over at.
    const u32 uiKept = uiMode & kFaceCamera_KeepRight ? 0 : uiMode & kFaceCamera_KeepUp ? 1 : 2;
    const bool bFromParent = pParentMatrix && !(uiFlags & kFaceCamera_OwnAxis);
    const BUVector3 vKept = (bFromParent ? pParentMatrix : this)->Axis(uiKept);
    const BUVector3 vSide = Cross(vToCamera, vKept);
    // For a unit camera axis this compares the squared sine of the angle, whatever the length of
    // vKept. A zero vKept ends here too.
    if (vSide.SqrLength() <= kfMinSqrSine * vKept.SqrLength())
        result = *this;
    else if (uiKept == 0)
        result = {vKept, Rescaled(-vSide, 1), Rescaled(Cross(vSide, vKept), 2), Trans()};
    else if (uiKept == 1)
        result = {Rescaled(vSide, 0), vKept, Rescaled(Cross(vSide, vKept), 2), Trans()};
    else
        result = {Rescaled(vSide, 0), Rescaled(Cross(vKept, vSide), 1), vKept, Trans()};
}

inline void BUMatrix::ComputeClipPlanes(BUPlane* pPlanes) const
{
    const auto Outward = [](const BUVector4& vInward) {
        const BUVector4 vPlane = -vInward / Length(vInward.XYZ());
        return BUPlane{vPlane.XYZ(), vPlane.w};
    };
    // Clip coordinate i of a point is its dot product with column i. Inside means -w <= x <= w,
    // the same for y, and 0 <= z <= w, so the near plane needs column 2 alone.
    pPlanes[kClipPlane_MaxZ] = Outward(Column(3) - Column(2));
    pPlanes[kClipPlane_MinZ] = Outward(Column(2));
    pPlanes[kClipPlane_MinX] = Outward(Column(3) + Column(0));
    pPlanes[kClipPlane_MaxX] = Outward(Column(3) - Column(0));
    pPlanes[kClipPlane_MinY] = Outward(Column(3) + Column(1));
    pPlanes[kClipPlane_MaxY] = Outward(Column(3) - Column(1));
}
