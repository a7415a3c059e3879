// Single collision primitives, of an object's body or of its ragdoll.

#include "Engine/GameLogic/common/GLAPIPhysic.h"

#include "Engine/GameLogic/common/GLAPIPhysicResolve.h"
#include "Engine/Physic/Collision/PSColBox.h"
#include "Engine/Physic/Collision/PSColConvexHull.h"
#include "Engine/Physic/Collision/PSColSphere.h"
#include "Engine/Physic/Collision/PSColSweptSphere.h"

namespace {

/// A limb has only one primitive.
u32 GetIndex(const PSRigidBody& owner, u32 uiPrim)
{
    return owner.GetBodyType() == kBodyType_RigidBodyGO ? uiPrim : 0;
}

PSObjPrimitiveInfo& GetInfo(const PSRigidBody& owner, u32 uiPrim)
{
    return owner.mColModel.mpInfo[GetIndex(owner, uiPrim)];
}

PSObjColPrim& GetPrim(const PSRigidBody& owner, u32 uiPrim)
{
    return owner.mColModel.mpPrims[GetIndex(owner, uiPrim)];
}

PSShape* FindShape(GOGameObj* pObj, u32 uiPrim)
{
    const PSRigidBody* pOwner = PSRequestUtils::GetColPrimPhys(pObj, uiPrim);
    return pOwner ? GetPrim(*pOwner, uiPrim).mpShape : nullptr;
}

PSRigidBody* FindOwnerIfObjHasBody(GOGameObj* pObj, u32 uiPrim)
{
    return pObj->GetPhysic() ? PSRequestUtils::GetColPrimPhys(pObj, uiPrim) : nullptr;
}

using Shapes = GLAPIPhysicMatches<PSShape, FindShape>;
using Owners = GLAPIPhysicMatches<PSRigidBody, PSRequestUtils::GetColPrimPhys>;
using OwnersWithBody = GLAPIPhysicMatches<PSRigidBody, FindOwnerIfObjHasBody>;

/// Has the next step drop the contacts that the primitive no longer makes.
void QueueRefresh(PSRigidBody& owner, u32 uiPrim)
{
    gpPhysicMgrPtr->mCollisionWorld.QueueManifoldRefresh(owner.GetRigidBodyBroadPhaseHandle(),
                                                         uiPrim, &GetInfo(owner, uiPrim));
}

using Mask = u64 PSObjPrimitiveInfo::*;
constexpr Mask kType = &PSObjPrimitiveInfo::muiCollisionFlagType;
constexpr Mask kCollide = &PSObjPrimitiveInfo::muiCollisionFlagCollide;
constexpr Mask kDisable = &PSObjPrimitiveInfo::muiCollisionFlagDisable;
constexpr Mask kNoCR = &PSObjPrimitiveInfo::muiCollisionFlagNoCR;

enum Refresh_e : u8 { kRefresh_None, kRefresh_OwnPrims, kRefresh_LimbsToo };

struct MaskChange {
    Mask mask;
    u64 uiAdded = 0;
    u64 uiRemoved = 0;
    Refresh_e refresh = kRefresh_None;
};

u64 GetMask(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim, Mask mask)
{
    const Owners pOwner(hObj, pParams, uiPrim);
    return pOwner ? GetInfo(*pOwner, uiPrim).*mask : 0;
}

/// Returns the new mask of the last match.
u64 ChangeMask(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim, const MaskChange& change)
{
    u64 uiNew = 0;
    for (PSRigidBody& owner : Owners(hObj, pParams, uiPrim)) {
        u64& uiMask = GetInfo(owner, uiPrim).*change.mask;
        uiNew = (uiMask | change.uiAdded) & ~change.uiRemoved;
        const bool bChanged = std::exchange(uiMask, uiNew) != uiNew;
        if (change.mask != kDisable) {
            if (!bChanged)
                continue;
            owner.muiFlags |= kPhysicFlag_NeedsPrecalc;
        }
        const bool bOwnPrim = owner.GetBodyType() == kBodyType_RigidBodyGO;
        if (change.refresh == kRefresh_LimbsToo ||
            (change.refresh == kRefresh_OwnPrims && bOwnPrim))
            QueueRefresh(owner, uiPrim);
    }
    return uiNew;
}

/// False for a kind of shape that has no size.
bool GetDim(const PSShape& shape, BUVector3& vDim)
{
    switch (shape.mShape) {
    case kCMColPrimType_Sphere:
    case kCMColPrimType_ConvexHull: vDim = {shape.mfMaxRadius, 0.0f, 0.0f}; return true;
    case kCMColPrimType_SweptSphere: {
        const auto& attrib = static_cast<const PSColSweptSphere&>(shape).mAttrib;
        vDim = {attrib.mfRadius, attrib.mfLen, 0.0f};
        return true;
    }
    case kCMColPrimType_Box: vDim = static_cast<const PSColBox&>(shape).mAttrib.mDims; return true;
    default: return false;
    }
}

void SetDim(PSShape& shape, const BUVector3& vDim)
{
    if (shape.mShape == kCMColPrimType_Sphere)
        static_cast<PSColSphere&>(shape).SetRadius(vDim.x);
    else if (shape.mShape == kCMColPrimType_SweptSphere)
        static_cast<PSColSweptSphere&>(shape).SetDims(vDim.y, vDim.x);
    else if (shape.mShape == kCMColPrimType_Box)
        static_cast<PSColBox&>(shape).SetDims(vDim);
}

/// Null for a primitive that is switched off, whose pose is not kept up to date.
const BUMatrix* GetPose(const PSRigidBody& owner, u32 uiPrim)
{
    const bool bActive = owner.mColModel.IsPrimActive(GetIndex(owner, uiPrim));
    return bActive ? &GetPrim(owner, uiPrim).mpShape->mWorldTransform : nullptr;
}

} // namespace

u32 GLAPIPhysic::ColPrimGetNb(GameObjHandle hObj, GetObjParams* pParams)
{
    const GLAPIBodies pBody(hObj, pParams);
    return pBody ? pBody->mColModel.muiNbPrims : 0;
}

u32 GLAPIPhysic::ColPrimFindIndexFromCRC(GameObjHandle hObj, GetObjParams* pParams, u32 uiCRC)
{
    if (uiCRC == GOGameObj::kNoCRC)
        return kPrimIdNone;
    const GLAPIBodies pBody(hObj, pParams);
    return pBody ? pBody->mColModel.FindColPrimIndexFromCRC(uiCRC) : kPrimIdNone;
}

u16 GLAPIPhysic::ColPrimSurfaceTypeGet(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim)
{
    const Owners pOwner(hObj, pParams, uiPrim);
    return pOwner ? GetInfo(*pOwner, uiPrim).muiSurfaceType : kSurfaceTypeNone;
}

// Flags.

PSPrimFlags_e GLAPIPhysic::ColPrimGetFlags(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim)
{
    const Owners pOwner(hObj, pParams, uiPrim);
    return pOwner ? PSPrimFlags_e(GetInfo(*pOwner, uiPrim).muiFlags) : kPrimFlag_None;
}

void GLAPIPhysic::ColPrimFlagsAdd(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                  PSPrimFlags_e uiFlags)
{
    for (const PSRigidBody& owner : Owners(hObj, pParams, uiPrim))
        PSRequestUtils::AddPrimFlags(owner.GetRigidBodyOwner(), uiPrim, uiFlags);
}

void GLAPIPhysic::ColPrimFlagsRemove(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                     PSPrimFlags_e uiFlags)
{
    for (PSRigidBody& owner : Owners(hObj, pParams, uiPrim)) {
        if (PSRequestUtils::RemovePrimFlags(owner.GetRigidBodyOwner(), uiPrim, uiFlags) &&
            owner.GetBodyType() == kBodyType_RigidBodyGO)
            QueueRefresh(owner, uiPrim);
    }
}

void GLAPIPhysic::ColPrimFlagsAddToAllPrimitives(GameObjHandle hObj, GetObjParams* pParams,
                                                 PSPrimFlags_e uiFlags)
{
    for (const PSRigidBodyGO& body : GLAPIBodies(hObj, pParams))
        PSRequestUtils::AddPrimFlagsAllPrimitives(body.GetOwner(), uiFlags);
}

void GLAPIPhysic::ColPrimFlagsRemoveFromAllPrimitives(GameObjHandle hObj, GetObjParams* pParams,
                                                      PSPrimFlags_e uiFlags)
{
    for (PSRigidBodyGO& body : GLAPIBodies(hObj, pParams)) {
        const u32 uiWereActive = body.mColModel.muiBitFieldFlagsActive;
        PSRequestUtils::RemovePrimFlagsAllPrimitives(body.GetOwner(), uiFlags);
        for (const u32 uiPrim :
             PSPrimIndices{uiWereActive & ~body.mColModel.muiBitFieldFlagsActive})
            QueueRefresh(body, uiPrim);
    }
}

// Collision types.

u64 GLAPIPhysic::ColPrimCollisionTypeGet(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim)
{
    return GetMask(hObj, pParams, uiPrim, kType);
}

u64 GLAPIPhysic::ColPrimCollisionTypeAdd(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                         u64 uiTypes)
{
    return ChangeMask(hObj, pParams, uiPrim,
                      {.mask = kType, .uiAdded = uiTypes, .refresh = kRefresh_OwnPrims});
}

u64 GLAPIPhysic::ColPrimCollisionTypeRemove(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                            u64 uiTypes)
{
    return ChangeMask(hObj, pParams, uiPrim,
                      {.mask = kType, .uiRemoved = uiTypes, .refresh = kRefresh_OwnPrims});
}

u64 GLAPIPhysic::ColPrimCollisionWithTypeGet(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim)
{
    return GetMask(hObj, pParams, uiPrim, kCollide);
}

u64 GLAPIPhysic::ColPrimCollisionWithTypeAdd(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                             u64 uiTypes)
{
    return ChangeMask(hObj, pParams, uiPrim, {.mask = kCollide, .uiAdded = uiTypes});
}

u64 GLAPIPhysic::ColPrimCollisionWithTypeRemove(GameObjHandle hObj, GetObjParams* pParams,
                                                u32 uiPrim, u64 uiTypes)
{
    return ChangeMask(hObj, pParams, uiPrim,
                      {.mask = kCollide, .uiRemoved = uiTypes, .refresh = kRefresh_LimbsToo});
}

u64 GLAPIPhysic::ColPrimCollisionDisableGet(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim)
{
    return GetMask(hObj, pParams, uiPrim, kDisable);
}

u64 GLAPIPhysic::ColPrimCollisionDisableAdd(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                            u64 uiTypes)
{
    return ChangeMask(hObj, pParams, uiPrim,
                      {.mask = kDisable, .uiAdded = uiTypes, .refresh = kRefresh_OwnPrims});
}

u64 GLAPIPhysic::ColPrimCollisionDisableRemove(GameObjHandle hObj, GetObjParams* pParams,
                                               u32 uiPrim, u64 uiTypes)
{
    return ChangeMask(hObj, pParams, uiPrim, {.mask = kDisable, .uiRemoved = uiTypes});
}

u64 GLAPIPhysic::ColPrimCollisionNoCRGet(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim)
{
    return GetMask(hObj, pParams, uiPrim, kNoCR);
}

u64 GLAPIPhysic::ColPrimCollisionNoCRAdd(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                         u64 uiTypes)
{
    return ChangeMask(hObj, pParams, uiPrim,
                      {.mask = kNoCR, .uiAdded = uiTypes, .refresh = kRefresh_OwnPrims});
}

u64 GLAPIPhysic::ColPrimCollisionNoCRRemove(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                            u64 uiTypes)
{
    return ChangeMask(hObj, pParams, uiPrim, {.mask = kNoCR, .uiRemoved = uiTypes});
}

// Shapes.

PSPrimitiveShapes_e GLAPIPhysic::ColPrimGetShape(GameObjHandle hObj, GetObjParams* pParams,
                                                 u32 uiPrim)
{
    // The kinds have the same numbers, and a plane has that of an invalid shape.
    const Shapes pShape(hObj, pParams, uiPrim);
    return pShape ? static_cast<PSPrimitiveShapes_e>(pShape->mShape) : kPSPrimitiveShape_Invalid;
}

CMConvexHullDef* GLAPIPhysic::ColPrimGetConvexHullDef(GameObjHandle hObj, GetObjParams* pParams,
                                                      u32 uiPrim)
{
    const Shapes pShape(hObj, pParams, uiPrim);
    if (!pShape || pShape->mShape != kCMColPrimType_ConvexHull)
        return nullptr;
    return static_cast<PSColConvexHull&>(*pShape).mpHullDef;
}

void GLAPIPhysic::ColPrimGetDim(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                BUVector3& vDim)
{
    vDim = kvZero;
    for (const PSShape& shape : Shapes(hObj, pParams, uiPrim)) {
        if (GetDim(shape, vDim))
            return;
    }
}

void GLAPIPhysic::ColPrimSetDim(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                const BUVector3& vDim)
{
    if (!IsFinite(vDim))
        return;
    for (PSRigidBody& owner : Owners(hObj, pParams, uiPrim)) {
        if (PSShape* pShape = GetPrim(owner, uiPrim).mpShape) {
            SetDim(*pShape, vDim);
            owner.muiFlags |= kPhysicFlag_NeedsPrecalc;
        }
    }
}

// Places.

void GLAPIPhysic::ColPrimGetWorldPos(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                     BUVector3& vPosition)
{
    const Owners pOwner(hObj, pParams, uiPrim);
    if (!pOwner)
        vPosition = kvZero;
    else if (const BUMatrix* pPose = GetPose(*pOwner, uiPrim))
        vPosition = pPose->Trans();
}

bool GLAPIPhysic::ColPrimGetTransform(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                      BXMatrix4& transform)
{
    const Owners pOwner(hObj, pParams, uiPrim);
    if (!pOwner)
        return false;
    if (const BUMatrix* pPose = GetPose(*pOwner, uiPrim))
        transform = ToBXMatrix(*pPose);
    return true;
}

bool GLAPIPhysic::ColPrimCalculateTransform(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                            BXMatrix4& transform)
{
    const OwnersWithBody pOwner(hObj, pParams, uiPrim);
    if (!pOwner)
        return false;
    const PSObjColPrim& prim = GetPrim(*pOwner, uiPrim);
    transform = ToBXMatrix(PSShape::ComposeTransform(
        prim.GetParent(), &pOwner->GetRigidBodyOwner()->GetWorldMat(), prim.mLocalTransform));
    return true;
}

BoneID GLAPIPhysic::ColPrimGetParentBoneID(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim)
{
    for (const PSRigidBodyGO& body : GLAPIBodies(hObj, pParams)) {
        if (uiPrim < body.mColModel.muiNbPrims)
            return GetInfo(body, uiPrim).muiBoneIndex;
    }
    return kBoneIDNone;
}

void GLAPIPhysic::ColPrimGetLocalPosWithParentBone(GameObjHandle hObj, GetObjParams* pParams,
                                                   u32 uiPrim, BUVector3* pRight, BUVector3* pUp,
                                                   BUVector3* pAt, BUVector3* pTrans)
{
    if (const OwnersWithBody pOwner{hObj, pParams, uiPrim})
        GLAPIStoreRows(GetPrim(*pOwner, uiPrim).mLocalTransform, pRight, pUp, pAt, pTrans);
}

void GLAPIPhysic::ColPrimSetLocalPosWithParentBone(GameObjHandle hObj, GetObjParams* pParams,
                                                   u32 uiPrim, const BUVector3& vPosition)
{
    if (!IsFinite(vPosition))
        return;
    for (const PSRigidBody& owner : OwnersWithBody(hObj, pParams, uiPrim)) {
        PSObjColPrim& prim = GetPrim(owner, uiPrim);
        prim.mLocalTransform.Trans() = vPosition;
        prim.mvCenterOfMassTransformed = prim.mLocalTransform.TransformVector(prim.mvCenterOfMass);
        owner.GetRigidBodyOwner()->AddPhysicFlags(kPhysicFlag_NeedsPrecalc);
    }
}
