#pragma once

#include "BaseUtils/Math/BUMatrix3.h"
#include "BaseUtils/Math/BUShapes.h"
#include "BaseUtils/Math/BUVector4.h"

/// A matrix row: an axis or the translation, and its element of the fourth column.
struct BUMatrixLine : BUVector3 {
    float w;

    BUMatrixLine() = default;
    constexpr BUMatrixLine(const BUVector3& v, float fW) : BUVector3(v), w(fW) {}
    constexpr BUMatrixLine(const BUVector4& v) : BUVector3(v.XYZ()), w(v.w) {}

    [[nodiscard]] constexpr BUVector4 XYZW() const { return {x, y, z, w}; }
    constexpr float& operator[](u32 uiColumn)
    {
        return uiColumn == 3 ? w : BUVector3::operator[](uiColumn);
    }
    constexpr float operator[](u32 uiColumn) const { return XYZW()[uiColumn]; }
    constexpr bool operator==(const BUMatrixLine&) const = default;
};

/// How a billboard turns to the camera. All three axis bits together make it face the camera fully.
enum BUFaceCameraFlags_e : u32 {
    kFaceCamera_OwnAxis = 0x10000, ///< Keep the billboard's own axis even if it has a parent.
    kFaceCamera_KeepRight = 0x100000,
    kFaceCamera_KeepUp = 0x200000,
    kFaceCamera_KeepAt = 0x400000,
    kFaceCamera_Full = kFaceCamera_KeepRight | kFaceCamera_KeepUp | kFaceCamera_KeepAt,
};

/// The order of the planes that BUMatrix::ComputeClipPlanes writes.
enum BUClipPlanes_e : u32 {
    kClipPlane_MaxZ,
    kClipPlane_MinZ,
    kClipPlane_MinX,
    kClipPlane_MaxX,
    kClipPlane_MinY,
    kClipPlane_MaxY,
    kClipPlane_Count,
};

/// A transform. The rows are the right, up and at axes and the translation. Points are rows
/// multiplied from the left, so `a * b` applies a first: world = local * parentWorld.
///
/// `BUMatrix mat;` is uninitialised. A destination may be one of the operands.
struct BUMatrix {
    union {
        BUMatrixLine lines[4];
        float m[4][4];
    };

    BUMatrix() = default;

    /// False leaves the matrix uninitialised.
    explicit BUMatrix(bool bIdentity)
    {
        if (bIdentity)
            SetIdentity();
    }

    constexpr BUMatrix(const BUVector4& v0, const BUVector4& v1, const BUVector4& v2,
                       const BUVector4& v3)
        : lines{v0, v1, v2, v3}
    {
    }

    constexpr BUMatrix(float f00, float f01, float f02, float f03, float f10, float f11, float f12,
                       float f13, float f20, float f21, float f22, float f23, float f30, float f31,
                       float f32, float f33)
        : BUMatrix({f00, f01, f02, f03}, {f10, f11, f12, f13}, {f20, f21, f22, f23},
                   {f30, f31, f32, f33})
    {
    }

    constexpr BUMatrix(const BUVector3& vRight, const BUVector3& vUp, const BUVector3& vAt,
                       const BUVector3& vTrans)
        : lines{{vRight, 0.0f}, {vUp, 0.0f}, {vAt, 0.0f}, {vTrans, 1.0f}}
    {
    }

    constexpr BUMatrix(const BUMatrix3& axes, const BUVector3& vTrans)
        : BUMatrix(axes.Right(), axes.Up(), axes.At(), vTrans)
    {
    }
    constexpr BUMatrix(const BUQuaternion& qRot, const BUVector3& vTrans)
        : BUMatrix(BUMatrix3::Rotation(qRot), vTrans)
    {
    }

    static constexpr BUMatrix Identity() { return Translation(kvZero); }
    static constexpr BUMatrix Translation(const BUVector3& v) { return {BUMatrix3::Identity(), v}; }
    static constexpr BUMatrix Scaling(const BUVector3& v)
    {
        return {BUMatrix3::Diagonal(v), kvZero};
    }

    /// The axis may have any length.
    static BUMatrix Rotation(const BUVector3& vAxis, float fAngle)
    {
        return {BUQuaternion::FromAxisAngle(Normalized(vAxis), fAngle), kvZero};
    }

    constexpr void SetIdentity() { *this = Identity(); }

    // Rows.

    constexpr BUVector3& Right() { return lines[0]; }
    constexpr BUVector3& Up() { return lines[1]; }
    constexpr BUVector3& At() { return lines[2]; }
    constexpr BUVector3& Trans() { return lines[3]; }
    constexpr BUVector3& Axis(u32 uiAxis) { return lines[uiAxis]; }
    constexpr BUMatrixLine& operator[](u32 uiRow) { return lines[uiRow]; }
    constexpr const BUVector3& Right() const { return lines[0]; }
    constexpr const BUVector3& Up() const { return lines[1]; }
    constexpr const BUVector3& At() const { return lines[2]; }
    constexpr const BUVector3& Trans() const { return lines[3]; }
    constexpr const BUVector3& Axis(u32 uiAxis) const { return lines[uiAxis]; }
    constexpr const BUMatrixLine& operator[](u32 uiRow) const { return lines[uiRow]; }
    constexpr const BUMatrixLine& Row(u32 uiRow) const { return lines[uiRow]; }

    [[nodiscard]] constexpr BUVector4 Column(u32 i) const
    {
        return {lines[0][i], lines[1][i], lines[2][i], lines[3][i]};
    }

    /// The upper left 3 x 3, scale included.
    [[nodiscard]] constexpr BUMatrix3 GetAxes() const { return {Right(), Up(), At()}; }

    constexpr void SetAxes(const BUMatrix3& axes)
    {
        Right() = axes.Right();
        Up() = axes.Up();
        At() = axes.At();
    }

    /// The lengths of the three axes.
    [[nodiscard]] BUVector3 GetScale() const
    {
        return {Length(Right()), Length(Up()), Length(At())};
    }

    // Points and directions.

    [[nodiscard]] constexpr BUVector3 TransformVector(const BUVector3& v) const
    {
        return Right() * v.x + Up() * v.y + At() * v.z;
    }

    /// Ignores the fourth column. A projection needs ProjectPoint().
    [[nodiscard]] constexpr BUVector3 TransformPoint(const BUVector3& v) const
    {
        return TransformVector(v) + Trans();
    }

    /// Right only for unit axes at right angles.
    [[nodiscard]] constexpr BUVector3 InverseTransformVector(const BUVector3& v) const
    {
        return {Dot(v, Right()), Dot(v, Up()), Dot(v, At())};
    }

    /// Right only for unit axes at right angles.
    [[nodiscard]] constexpr BUVector3 InverseTransformPoint(const BUVector3& v) const
    {
        return InverseTransformVector(v - Trans());
    }

    [[nodiscard]] constexpr BUVector4 Transform(const BUVector4& v) const
    {
        return lines[0].XYZW() * v.x + lines[1].XYZW() * v.y + lines[2].XYZW() * v.z +
               lines[3].XYZW() * v.w;
    }

    /// Transforms a point and divides it by its w.
    [[nodiscard]] constexpr BUVector3 ProjectPoint(const BUVector3& v) const
    {
        const BUVector4 vClip = Transform({v, 1.0f});
        return vClip.XYZ() / vClip.w;
    }

    /// Divides by w, like ProjectPoint().
    constexpr void TransformPoint(BUVector3& vDest, const BUVector3& vSrc) const
    {
        vDest = ProjectPoint(vSrc);
    }
    constexpr void TransformVector(BUVector3& vDest, const BUVector3& vSrc) const
    {
        vDest = TransformVector(vSrc);
    }

    /// The axis-aligned box around a transformed one.
    [[nodiscard]] constexpr BUBox TransformBox(const BUBox& box) const
    {
        return {TransformPoint(box.mOrigin), Abs(GetAxes()).TransformVector(box.mHalfDims)};
    }

    // Products and inverses.

    constexpr BUMatrix operator*(const BUMatrix& b) const
    {
        return {b.Transform(lines[0].XYZW()), b.Transform(lines[1].XYZW()),
                b.Transform(lines[2].XYZW()), b.Transform(lines[3].XYZW())};
    }

    constexpr BUMatrix& operator*=(const BUMatrix& b) { return *this = *this * b; }
    constexpr void Multiply(BUMatrix& dest, const BUMatrix& src) const { dest = *this * src; }
    constexpr void MultiplyAlreadyTransposed(BUMatrix& dest, const BUMatrix& src) const
    {
        dest = *this * src.Transposed();
    }

    [[nodiscard]] constexpr BUMatrix Transposed() const
    {
        return {Column(0), Column(1), Column(2), Column(3)};
    }

    /// Inverts any matrix, projections included. A singular one gives all zeros.
    [[nodiscard]] BUMatrix Inverted() const;
    void Invert(BUMatrix& dest) const { dest = Inverted(); }

    /// Faster, for a matrix whose fourth column is (0, 0, 0, 1).
    [[nodiscard]] constexpr BUMatrix InvertedAffine() const
    {
        const BUMatrix3 axes = GetAxes().Inverted();
        return {axes, -axes.TransformVector(Trans())};
    }

    /// Fastest, for unit axes at right angles.
    [[nodiscard]] constexpr BUMatrix InvertedRigid() const
    {
        return {GetAxes().Transposed(), -InverseTransformVector(Trans())};
    }

    // Orientation.

    /// Overwrites the whole matrix: the translation becomes zero.
    constexpr void FromQuat(const BUQuaternion& q) { *this = {q, kvZero}; }
    constexpr void FromQuat(float fX, float fY, float fZ, float fW) { FromQuat({fX, fY, fZ, fW}); }

    [[nodiscard]] BUQuaternion ToQuat() const { return GetAxes().ToQuat(); }
    void ToQuat(BUQuaternion& qOut) const { qOut = ToQuat(); }

    /// Turns the axes about a direction of the parent space. The translation stays.
    void Rotate(const BUVector3& vAxis, float fAngle);

    /// Makes the axes orthonormal again, keeping the direction of at.
    void Normalize();

    /// Builds orthonormal axes that keep the direction of up. Without pUp the axes stay, without
    /// pTrans the translation. pAt is needed with pUp.
    void MakeOrthoNormal(const BUVector3* pUp, const BUVector3* pAt, const BUVector3* pTrans);

    /// A mirroring matrix gives three negative scales and a proper rotation.
    void Decompose(BUVector3& vOutScale, BUQuaternion& qOutRot, BUVector3& vOutTrans) const;

    /// This transform turned to a camera as the BUFaceCameraFlags_e in uiFlags say; other bits are
    /// ignored. If the kept axis lies along the view there is no side to show, and nothing turns.
    void GetFaceCameraMat(BUMatrix& result, const BUMatrix& cameraMat,
                          const BUMatrix* pParentMatrix, u32 uiFlags) const;

    /// Writes the kClipPlane_Count planes of a view-projection matrix, with unit normals that point
    /// out of the frustum.
    void ComputeClipPlanes(BUPlane* pPlanes) const;

    // Comparisons.

    constexpr bool operator==(const BUMatrix& b) const
    {
        return lines[0] == b.lines[0] && lines[1] == b.lines[1] && lines[2] == b.lines[2] &&
               lines[3] == b.lines[3];
    }

    /// Compares with a tolerance. Assumes unit axes: a scaled matrix differs even from itself.
    [[nodiscard]] constexpr bool IsIdentical(const BUMatrix& other, float fEpsilon) const
    {
        const float fTurn = BUAbs(Dot(Right(), other.Right()) - 1.0f) +
                            BUAbs(Dot(Up(), other.Up()) - 1.0f) +
                            BUAbs(Dot(At(), other.At()) - 1.0f);
        return fTurn + SqrDistance(Trans(), other.Trans()) < fEpsilon;
    }
};
static_assert(sizeof(BUMatrix) == 64);

struct alignas(16) BUMatrixAligned : BUMatrix {
    using BUMatrix::BUMatrix;
    BUMatrixAligned() = default;
    constexpr BUMatrixAligned(const BUMatrix& mat) : BUMatrix(mat) {}
};

constexpr bool IsFinite(const BUMatrix& mat)
{
    return IsFinite(mat[0].XYZW()) && IsFinite(mat[1].XYZW()) && IsFinite(mat[2].XYZW()) &&
           IsFinite(mat[3].XYZW());
}

#include "BaseUtils/Math/BUMatrix_Inline.h"
