// Where objects are, and how they are turned and scaled.

#include "Engine/GameLogic/common/GLAPIGameObj.h"
#include "Engine/GameLogic/common/GLAPIResolve.h"

#include <cmath>

namespace {

using TransformSetter = void (GOGameObj::*)(const BUMatrix&, bool, bool, bool, bool);

// Compares the squared length, so a vector so short that its square underflows to zero takes the
// fallback as well. A NaN compares unequal to zero and is passed on as it is.
BUVector3 NonZeroOr(const BUVector3& v, const BUVector3& vFallback)
{
    return Dot(v, v) == 0.0f ? vFallback : v;
}

// The rows of the axes are right, up and at, and the diagonal stands on the left, so it multiplies
// whole rows: a scale of (2, 1, 1) doubles right and leaves up and at. On the other side it would
// stretch along the parent's axes instead and skew a turned object.
BUMatrix3 Scaled(const BUMatrix3& unitAxes, const BUVector3& vScale)
{
    return BUMatrix3::Diagonal(vScale) * unitAxes;
}

/// Unit axes that keep the direction of at, and of up as much as that allows.
BUMatrix3 AxesKeepingAt(const BUVector3& vWantedUp, const BUVector3& vWantedAt)
{
    // Holds a squared length, so it stands for a length of 1e-5. The wanted up is not normalized
    // before the test: one that is nearly parallel to at falls below it, and so does one that is
    // merely very short.
    constexpr float kfParallelSqrLength = 1e-10f;

    // At is settled first and the up is then bent to it, which is why at keeps its direction
    // exactly.
    const BUVector3 vAt = Normalized(NonZeroOr(vWantedAt, kvAxisZ));
    // Takes out of up the part that runs along at, so that the two rows are perpendicular. An up
    // of (0, 1, 1) with an at of (0, 0, 1) becomes (0, 1, 0).
    BUVector3 vUp = ProjectOnPlane(NonZeroOr(vWantedUp, kvAxisY), vAt);
    if (Dot(vUp, vUp) <= kfParallelSqrLength) {
        // The axis that is least like at; of two such, the later.
        const BUVector3 vSize = Abs(vAt);
        // For an at of (0, 1, 0), x and z tie at 0, so z is chosen and up becomes (0, 0, 1). For
        // (0, 0, 1) the z test fails, y ties with x, and up becomes (0, 1, 0). The smallest
        // component of a unit vector is at most about 0.58, so the projection stays far from zero
        // and can be normalized.
        const bool bZ = vSize.z <= BUMin(vSize.x, vSize.y);
        vUp = ProjectOnPlane(bZ ? kvAxisZ : vSize.y <= vSize.x ? kvAxisY : kvAxisX, vAt);
    }
    vUp = Normalized(vUp);
    // Up and at are perpendicular unit vectors here, so their cross product is a unit vector too.
    // The order sets the handedness: y cross z gives x.
    return {Cross(vUp, vAt), vUp, vAt};
}

/// Null leaves the orientation or the translation as it is. The object keeps its scale.
void Place(GOGameObj& obj, const BUMatrix3* pUnitAxes, const BUVector3* pTrans, bool bSafe)
{
    // The scale is read from the object itself, since one call can reach several objects with
    // different scales. Unit axes written without it would reset the object to a scale of 1.
    const BUMatrix3 axes =
        pUnitAxes ? Scaled(*pUnitAxes, obj.GetCachedScale()) : BUMatrix3::Identity();
    // The two pointers become the flags that say which half of the matrix counts; the identity and
    // the zero vector just fill the half that is absent. The last argument asks for the frame to
    // be updated at once.
    obj.SetLocalTransform({axes, pTrans ? *pTrans : kvZero}, pUnitAxes, pTrans, bSafe, true);
}

// Writes the local matrix directly instead of going through SetLocalTransform, so it has to update
// the frame and then the physics orientation by itself. The axes replace the old ones whole:
// callers must have worked the scale into them already.
void TurnOnTheSpot(GOGameObj& obj, const BUMatrix3& axes)
{
    obj.mFrame.mLocalMat.SetAxes(axes);
    obj.UpdateFrame();
    obj.SyncPhysicOrientation();
}

// The orientation changes only if an up is given; an at without an up is ignored. The frame is
// built anew for every object, because a missing at is taken from the object's own matrix.
void InternalSetPos(GameObjHandle hObj, GetObjParams* pParams, const BUVector3* pUp,
                    const BUVector3* pAt, const BUVector3* pTrans, bool bSafe)
{
    GLAPIForEachObj(hObj, pParams, [&](GOGameObj& obj) {
        BUMatrix frame = BUMatrix::Identity();
        if (pUp) {
            // Without an at, the object goes on facing the way it does.
            const BUVector3 vUp = NonZeroOr(*pUp, kvAxisY);
            // The object's at row carries its scale, so an object scaled to zero has a zero row
            // here. The fallback then supplies a direction to build the frame from.
            const BUVector3 vAt = NonZeroOr(pAt ? *pAt : obj.mFrame.mLocalMat.At(), kvAxisZ);
            frame.MakeOrthoNormal(&vUp, &vAt, nullptr);
        }
        const BUMatrix3 axes = frame.GetAxes();
        Place(obj, pUp ? &axes : nullptr, pTrans, bSafe);
    });
}

void InternalSetPosAt(GameObjHandle hObj, GetObjParams* pParams, const BUVector3* pUp,
                      const BUVector3* pAt, const BUVector3* pTrans, bool bSafe)
{
    // Both vectors are needed for a turn; one alone is ignored and the translation is still
    // applied. The axes do not depend on the object, so they are built once, and Place adds the
    // scale of each object.
    const bool bTurn = pUp && pAt;
    const BUMatrix3 axes = bTurn ? AxesKeepingAt(*pUp, *pAt) : BUMatrix3::Identity();
    GLAPIForEachObj(hObj, pParams,
                    [&](GOGameObj& obj) { Place(obj, bTurn ? &axes : nullptr, pTrans, bSafe); });
}

void InternalSetScaledPos(GameObjHandle hObj, GetObjParams* pParams, const BUVector3* pUp,
                          const BUVector3* pAt, const BUVector3* pRight, const BUVector3* pTrans,
                          bool bSafe)
{
    // Without all three axes nothing happens at all: even a translation that was given is not
    // applied.
    if (!pUp || !pAt || !pRight)
        return;
    // The rows are used as they come, neither normalized nor made perpendicular, because their
    // lengths carry the scale. A zero row is replaced by a unit axis.
    const BUMatrix frame(NonZeroOr(*pRight, kvAxisX), NonZeroOr(*pUp, kvAxisY),
                         NonZeroOr(*pAt, kvAxisZ), pTrans ? *pTrans : kvZero);
    GLAPIForEachObj(hObj, pParams, [&](GOGameObj& obj) {
        // Place, SetYawPitchRoll and GetScale read the cached scale later, so it has to follow the
        // lengths of the new rows.
        obj.SetCachedScale(frame.GetScale());
        obj.SetLocalTransform(frame, true, pTrans, bSafe, true);
    });
}

// One body for the local and the world setters: the member pointer decides in which space the
// matrix is meant, and both setters take the same flags.
void InternalSetTransform(GameObjHandle hObj, GetObjParams* pParams, TransformSetter pSetter,
                          const BUMatrix3* pOri, const BUVector3* pPos, bool bSafe,
                          bool bUpdateFrame)
{
    const BUMatrix mat(pOri ? *pOri : BUMatrix3::Identity(), pPos ? *pPos : kvZero);
    GLAPIForEachObj(hObj, pParams, [&](GOGameObj& obj) {
        // The given axes may hold a different scale from the one cached, so the cached one is
        // zeroed before the setter runs. This happens even if only a position is given.
        obj.SetCachedScale(kvZero);
        (obj.*pSetter)(mat, pOri, pPos, bSafe, bUpdateFrame);
    });
}

// A missing object reads as one that is unturned, unscaled and at the origin, so callers cannot
// tell the two cases apart by the matrix.
BUMatrix WorldOrIdentity(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    return pObj ? pObj->mFrame.ComputeWorldMat() : BUMatrix::Identity();
}

// The caller chooses what a missing object yields: GetLocalPos wants zero axes, the other local
// getters the identity.
BUMatrix LocalOr(GameObjHandle hObj, GetObjParams* pParams, const BUMatrix& missing)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    return pObj ? pObj->mFrame.GetLocalMat() : missing;
}

} // namespace

void GLAPIGameObj::GetPos(GameObjHandle hObj, GetObjParams* pParams, BUVector3* pRight,
                          BUVector3* pUp, BUVector3* pAt, BUVector3* pTrans)
{
    GLAPIStoreRows(WorldOrIdentity(hObj, pParams), pRight, pUp, pAt, pTrans);
}

void GLAPIGameObj::GetLocalPos(GameObjHandle hObj, GetObjParams* pParams, BUVector3* pRight,
                               BUVector3* pUp, BUVector3* pAt, BUVector3* pTrans)
{
    // Scaling by zero gives three zero rows, so here a missing object shows itself by axes of no
    // length, unlike in GetPos, which gives the unit axes.
    GLAPIStoreRows(LocalOr(hObj, pParams, BUMatrix::Scaling(kvZero)), pRight, pUp, pAt, pTrans);
}

void GLAPIGameObj::GetWorldTransform(GameObjHandle hObj, GetObjParams* pParams, BUMatrix& mat)
{
    mat = WorldOrIdentity(hObj, pParams);
}

void GLAPIGameObj::GetLocalTransform(GameObjHandle hObj, GetObjParams* pParams, BUMatrix& mat)
{
    mat = LocalOr(hObj, pParams, BUMatrix::Identity());
}

void GLAPIGameObj::GetWorldOriPos(GameObjHandle hObj, GetObjParams* pParams, BUMatrix3* pOri,
                                  BUVector3* pPos)
{
    const BUMatrix mat = WorldOrIdentity(hObj, pParams);
    GLAPIStore(pOri, mat.GetAxes());
    GLAPIStore(pPos, mat.Trans());
}

void GLAPIGameObj::GetLocalOriPos(GameObjHandle hObj, GetObjParams* pParams, BUMatrix3* pOri,
                                  BUVector3* pPos)
{
    const BUMatrix mat = LocalOr(hObj, pParams, BUMatrix::Identity());
    GLAPIStore(pOri, mat.GetAxes());
    GLAPIStore(pPos, mat.Trans());
}

void GLAPIGameObj::GetScale(GameObjHandle hObj, GetObjParams* pParams, BUVector3& vScale)
{
    // If the object is not found, vScale keeps what it held, so the caller should set it
    // beforehand.
    if (GOGameObj* pObj = GLAPIResolveObj(hObj, pParams))
        vScale = pObj->GetCachedScale();
}

bool GLAPIGameObj::GetIgnoreParentScale(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    return pObj && pObj->HasAnyFlag(kGOFlag_IgnoreParentScale);
}

void GLAPIGameObj::SetIgnoreParentScale(GameObjHandle hObj, GetObjParams* pParams, bool bIgnore)
{
    GLAPIForEachObj(hObj, pParams, [&](GOGameObj& obj) {
        obj.SetGOFlagsBits(kGOFlag_IgnoreParentScale, bIgnore);
    });
}

void GLAPIGameObj::SetPos(GameObjHandle hObj, GetObjParams* pParams, const BUVector3* pUp,
                          const BUVector3* pAt, const BUVector3* pTrans)
{
    InternalSetPos(hObj, pParams, pUp, pAt, pTrans, false);
}

void GLAPIGameObj::SafeSetPos(GameObjHandle hObj, GetObjParams* pParams, const BUVector3* pUp,
                              const BUVector3* pAt, const BUVector3* pTrans)
{
    // Takes the same path as SetPos. The flag is not looked at in these helpers; it travels on to
    // the object's transform setter.
    InternalSetPos(hObj, pParams, pUp, pAt, pTrans, true);
}

void GLAPIGameObj::SetPosAt(GameObjHandle hObj, GetObjParams* pParams, const BUVector3* pUp,
                            const BUVector3* pAt, const BUVector3* pTrans)
{
    InternalSetPosAt(hObj, pParams, pUp, pAt, pTrans, false);
}

void GLAPIGameObj::SafeSetPosAt(GameObjHandle hObj, GetObjParams* pParams, const BUVector3* pUp,
                                const BUVector3* pAt, const BUVector3* pTrans)
{
    InternalSetPosAt(hObj, pParams, pUp, pAt, pTrans, true);
}

void GLAPIGameObj::SetScaledPos(GameObjHandle hObj, GetObjParams* pParams, const BUVector3* pUp,
                                const BUVector3* pAt, const BUVector3* pRight,
                                const BUVector3* pTrans)
{
    InternalSetScaledPos(hObj, pParams, pUp, pAt, pRight, pTrans, false);
}

void GLAPIGameObj::SafeSetScaledPos(GameObjHandle hObj, GetObjParams* pParams, const BUVector3* pUp,
                                    const BUVector3* pAt, const BUVector3* pRight,
                                    const BUVector3* pTrans)
{
    InternalSetScaledPos(hObj, pParams, pUp, pAt, pRight, pTrans, true);
}

void GLAPIGameObj::SetWorldOriPos(GameObjHandle hObj, GetObjParams* pParams, const BUMatrix3* pOri,
                                  const BUVector3* pPos, bool bSafe, bool bUpdateFrame)
{
    InternalSetTransform(hObj, pParams, &GOGameObj::SetWorldTransform, pOri, pPos, bSafe,
                         bUpdateFrame);
}

void GLAPIGameObj::SetWorldTransform(GameObjHandle hObj, GetObjParams* pParams, const BUMatrix& mat,
                                     bool bSafe, bool bUpdateFrame)
{
    // Copied to a local because the call below takes a pointer. Both pointers are non-null, so
    // orientation and position are both replaced.
    const BUMatrix3 axes = mat.GetAxes();
    SetWorldOriPos(hObj, pParams, &axes, &mat.Trans(), bSafe, bUpdateFrame);
}

void GLAPIGameObj::SetWorldOriPos_Deprecated(GameObjHandle hObj, GetObjParams* pParams,
                                             const BUMatrix3* pOri, const BUVector3* pPos,
                                             bool bSafe)
{
    // The older form has no choice about the frame: it is updated at once.
    SetWorldOriPos(hObj, pParams, pOri, pPos, bSafe, true);
}

void GLAPIGameObj::SetWorldTransform_Deprecated(GameObjHandle hObj, GetObjParams* pParams,
                                                const BUMatrix& mat, bool bSafe)
{
    SetWorldTransform(hObj, pParams, mat, bSafe, true);
}

void GLAPIGameObj::SetLocalOriPos(GameObjHandle hObj, GetObjParams* pParams, const BUMatrix3* pOri,
                                  const BUVector3* pPos, bool bSafe, bool bUpdateFrame)
{
    InternalSetTransform(hObj, pParams, &GOGameObj::SetLocalTransform, pOri, pPos, bSafe,
                         bUpdateFrame);
}

void GLAPIGameObj::SetLocalTransform(GameObjHandle hObj, GetObjParams* pParams, const BUMatrix& mat,
                                     bool bSafe, bool bUpdateFrame)
{
    const BUMatrix3 axes = mat.GetAxes();
    SetLocalOriPos(hObj, pParams, &axes, &mat.Trans(), bSafe, bUpdateFrame);
}

void GLAPIGameObj::SetLocalOriPos_Deprecated(GameObjHandle hObj, GetObjParams* pParams,
                                             const BUMatrix3* pOri, const BUVector3* pPos,
                                             bool bSafe)
{
    SetLocalOriPos(hObj, pParams, pOri, pPos, bSafe, true);
}

void GLAPIGameObj::SetLocalTransform_Deprecated(GameObjHandle hObj, GetObjParams* pParams,
                                                const BUMatrix& mat, bool bSafe)
{
    SetLocalTransform(hObj, pParams, mat, bSafe, true);
}

void GLAPIGameObj::SetYawPitchRoll(GameObjHandle hObj, GetObjParams* pParams, float fYaw,
                                   float fPitch, float fRoll)
{
    // The angles are in radians. The rows amount to a roll about z, then a pitch about x, then a
    // yaw about y. A yaw of a quarter turn alone gives an at of (1, 0, 0); a pitch of a quarter
    // turn alone gives (0, -1, 0), so positive pitch looks down.
    const float fCY = std::cos(fYaw), fSY = std::sin(fYaw);
    const float fCP = std::cos(fPitch), fSP = std::sin(fPitch);
    const float fCR = std::cos(fRoll), fSR = std::sin(fRoll);
    const BUMatrix3 axes({fCY * fCR + fSY * fSP * fSR, fCP * fSR, -fSY * fCR + fCY * fSP * fSR},
                         {-fCY * fSR + fSY * fSP * fCR, fCP * fCR, fSY * fSR + fCY * fSP * fCR},
                         {fSY * fCP, -fSP, fCY * fCP});
    GLAPIForEachObj(hObj, pParams, [&](GOGameObj& obj) {
        // The angles are absolute: the old orientation is dropped and just the object's scale is
        // carried over.
        TurnOnTheSpot(obj, Scaled(axes, obj.GetCachedScale()));
    });
}

void GLAPIGameObj::Rotate(GameObjHandle hObj, GetObjParams* pParams, const BUVector3& vAxis,
                          float fAngle)
{
    // A zero axis names no direction to turn about, and a zero angle would cost a frame update and
    // a physics sync for nothing.
    if (fAngle == 0.0f || Dot(vAxis, vAxis) == 0.0f)
        return;
    const BUMatrix3 turn = BUMatrix::Rotation(vAxis, fAngle).GetAxes();
    GLAPIForEachObj(hObj, pParams, [&](GOGameObj& obj) {
        // The turn stands on the right, so it acts on each row, about an axis given in the space
        // of the local matrix and not along the object's own axes. A rotation keeps the rows'
        // lengths, so the scale survives without being applied again.
        TurnOnTheSpot(obj, obj.mFrame.mLocalMat.GetAxes() * turn);
    });
}

void GLAPIGameObj::Scale(GameObjHandle hObj, GetObjParams* pParams, const BUVector3& vScale)
{
    GLAPIForEachObj(hObj, pParams, [&](GOGameObj& obj) {
        obj.SetCachedScale(vScale);
        // The old scale is taken out before the new one goes in, so vScale is absolute: an object
        // at 2 that is given 3 ends at 3, not at 6.
        TurnOnTheSpot(obj, Scaled(GOGetUnitAxes(obj.mFrame.mLocalMat), vScale));
    });
}

void GLAPIGameObj::TranslateGOWithUpAndAtLimitations(GameObjHandle hObj, GetObjParams* pParams,
                                                     const BUVector3& vAt,
                                                     const BUVector3& vTranslation)
{
    GLAPIForEachObj(hObj, pParams, [&](GOGameObj& obj) {
        BUMatrix& local = obj.mFrame.mLocalMat;
        // Added in the space of the local matrix, so the object's own orientation has no influence
        // on the direction of the move.
        local.Trans() += vTranslation;
        local.At() = vAt;
        // This is the y axis crossed with at, so right stays level: an at of (0, 0, 1) gives (1,
        // 0, 0). The up row is not touched and nothing is normalized. The rows form a proper frame
        // if at is level and of unit length and up is the y axis.
        local.Right() = {vAt.z, 0.0f, -vAt.x};
        obj.UpdateFrame();
    });
}
