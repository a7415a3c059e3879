// Mass and motion. Most entries come in pairs: one for an object's body, one for a ragdoll's limb.

#include "Engine/GameLogic/common/GLAPIPhysic.h"

#include "Engine/GameLogic/common/GLAPIPhysicResolve.h"

#include <algorithm>
#include <cstring>

namespace {

/// Older records end before their last one or two fields.
u32 GetRecordSize(const PSPhysicParams& record)
{
    constexpr u32 kOldest = offsetof(PSPhysicParams, fContactProcessingThreshold);
    constexpr u32 kOlder = offsetof(PSPhysicParams, fHardness);
    if (record.uiSizeof <= kOldest)
        return kOldest;
    return record.uiSizeof <= kOlder ? kOlder : sizeof(record);
}

/// A number that is not one would spread through every contact of the body. All fields after the
/// header are floats.
bool IsUsable(const PSPhysicParams& record)
{
    constexpr u32 kFirst = offsetof(PSPhysicParams, vGravity);
    float fields[(sizeof(PSPhysicParams) - kFirst) / sizeof(float)];
    const u32 uiCount = (GetRecordSize(record) - kFirst) / sizeof(float);
    std::memcpy(fields, &record.vGravity, uiCount * sizeof(float));
    return std::all_of(fields, fields + uiCount, [](float fField) { return IsFinite(fField); });
}

template <class Bodies>
void WriteParams(Bodies bodies, const PSPhysicParams& record)
{
    if (!IsUsable(record))
        return;
    for (PSRigidBody& body : bodies)
        body.SetPhysicParams(&record);
}

/// A short record keeps its size, so that it can be handed back.
template <class Bodies>
void ReadParams(Bodies bodies, PSPhysicParams& record)
{
    const u32 uiSize = GetRecordSize(record);
    for (const PSRigidBody& body : bodies) {
        std::memcpy(&record, &body.mPhysicParams, uiSize);
        record.uiSizeof = uiSize;
    }
}

template <class Bodies>
void WriteMass(Bodies bodies, float fMass)
{
    // 0 makes a body static too, and leaves no NaN in the primitives' shares.
    for (PSRigidBody& body : bodies)
        PSRequestUtils::QuickSetMass(&body, IsFinite(fMass) ? fMass : 0.0f);
}

template <class Bodies>
void WriteCenterOfMass(Bodies bodies, const BUVector3* pCenter)
{
    if (pCenter && !IsFinite(*pCenter))
        return;
    for (PSRigidBody& body : bodies)
        PSRequestUtils::QuickSetCenterOfMass(&body, pCenter);
}

template <class Bodies>
void WriteAngularFactor(Bodies bodies, float fFactor)
{
    if (!IsFinite(fFactor))
        return;
    for (PSRigidBody& body : bodies)
        body.mfAngularFactor = fFactor;
}

template <class Bodies>
void ApplyVector(Bodies bodies, void (*Apply)(PSRigidBody*, const BUVector3&), const BUVector3& v)
{
    if (!IsFinite(v))
        return;
    for (PSRigidBody& body : bodies)
        Apply(&body, v);
}

template <class Bodies>
void Strike(Bodies bodies, const BUVector3& vImpulse, PSImpulseFlags_e uiImpulseFlags,
            const BUVector3* pOffset, PSImpulseFlags_e uiOffsetFlags)
{
    if (!IsFinite(vImpulse) || (pOffset && !IsFinite(*pOffset)))
        return;
    for (PSRigidBody& body : bodies) {
        PSRequestUtils::QuickApplyImpulse(body.GetRigidBodyOwner(), &body, &vImpulse,
                                          uiImpulseFlags, pOffset, uiOffsetFlags);
    }
}

} // namespace

void GLAPIPhysic::SetPhysicParams(GameObjHandle hObj, GetObjParams* pParams,
                                  const PSPhysicParams& record)
{
    WriteParams(GLAPIBodies(hObj, pParams), record);
}

void GLAPIPhysic::RagdollSetPhysicParams(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                         const PSPhysicParams& record)
{
    WriteParams(GLAPILimbs(hObj, pParams, uiPrim), record);
}

void GLAPIPhysic::GetPhysicParams(GameObjHandle hObj, GetObjParams* pParams, PSPhysicParams& record)
{
    ReadParams(GLAPIBodies(hObj, pParams), record);
}

void GLAPIPhysic::RagdollGetPhysicParams(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                         PSPhysicParams& record)
{
    ReadParams(GLAPILimbs(hObj, pParams, uiPrim), record);
}

void GLAPIPhysic::SetMass(GameObjHandle hObj, GetObjParams* pParams, float fMass)
{
    WriteMass(GLAPIBodies(hObj, pParams), fMass);
}

void GLAPIPhysic::RagdollSetMass(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim, float fMass)
{
    WriteMass(GLAPILimbs(hObj, pParams, uiPrim), fMass);
}

float GLAPIPhysic::GetMass(GameObjHandle hObj, GetObjParams* pParams)
{
    const GLAPIBodies pBody(hObj, pParams);
    return pBody ? PSRequestUtils::QuickGetMass(&*pBody) : 0.0f;
}

float GLAPIPhysic::RagdollGetMass(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim)
{
    const GLAPILimbs pBody(hObj, pParams, uiPrim);
    return pBody ? PSRequestUtils::QuickGetMass(&*pBody) : 0.0f;
}

void GLAPIPhysic::SetCenterOfMassLocal(GameObjHandle hObj, GetObjParams* pParams,
                                       const BUVector3* pCenter)
{
    WriteCenterOfMass(GLAPIBodies(hObj, pParams), pCenter);
}

void GLAPIPhysic::RagdollSetCenterOfMass(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                         const BUVector3* pCenter)
{
    WriteCenterOfMass(GLAPILimbs(hObj, pParams, uiPrim), pCenter);
}

void GLAPIPhysic::GetCenterOfMassLocal(GameObjHandle hObj, GetObjParams* pParams,
                                       BUVector3& vCenter)
{
    BUVector3 vWorld;
    if (const GLAPIBodies pBody{hObj, pParams})
        pBody->FetchCenterOfMass(vWorld, vCenter);
}

void GLAPIPhysic::GetCenterOfMassWorld(GameObjHandle hObj, GetObjParams* pParams,
                                       BUVector3& vCenter)
{
    if (const GLAPIBodies pBody{hObj, pParams})
        vCenter = pBody->mTransform.Trans();
}

void GLAPIPhysic::RagdollGetCenterOfMassWorld(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                              BUVector3& vCenter)
{
    const PSScopedWalk walk;
    GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    if (const PSRigidBodyPrim* pLimb = pObj ? PSRequestUtils::GetPhysicPrim(pObj, uiPrim) : nullptr)
        vCenter = pLimb->mTransform.Trans();
}

/// In world space too, unlike what its setter takes.
void GLAPIPhysic::RagdollGetCenterOfMass(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                         BUVector3& vCenter)
{
    RagdollGetCenterOfMassWorld(hObj, pParams, uiPrim, vCenter);
}

void GLAPIPhysic::GetInertiaTensor(GameObjHandle hObj, GetObjParams* pParams, BXMatrix3* pLocal,
                                   BXMatrix3* pWorldInverse)
{
    if (const GLAPIBodies pBody{hObj, pParams}) {
        GLAPIStore(pLocal, ToBXMatrix(pBody->mInertia));
        GLAPIStore(pWorldInverse, ToBXMatrix(pBody->mWorldInverseInertia));
    }
}

void GLAPIPhysic::SetAngularFactor(GameObjHandle hObj, GetObjParams* pParams, float fFactor)
{
    WriteAngularFactor(GLAPIBodies(hObj, pParams), fFactor);
}

void GLAPIPhysic::RagdollSetAngularFactor(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                          float fFactor)
{
    WriteAngularFactor(GLAPILimbs(hObj, pParams, uiPrim), fFactor);
}

float GLAPIPhysic::GetAngularFactor(GameObjHandle hObj, GetObjParams* pParams)
{
    const GLAPIBodies pBody(hObj, pParams);
    return pBody ? pBody->mfAngularFactor : 0.0f;
}

void GLAPIPhysic::SetLinearVelocity(GameObjHandle hObj, GetObjParams* pParams,
                                    const BUVector3& vVelocity)
{
    ApplyVector(GLAPIBodies(hObj, pParams), PSRequestUtils::QuickSetLinearVelocity, vVelocity);
}

void GLAPIPhysic::RagdollSetLinearVelocity(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                           const BUVector3& vVelocity)
{
    ApplyVector(GLAPILimbs(hObj, pParams, uiPrim), PSRequestUtils::QuickSetLinearVelocity,
                vVelocity);
}

void GLAPIPhysic::GetLinearVelocity(GameObjHandle hObj, GetObjParams* pParams, BUVector3& vVelocity)
{
    const GLAPIBodies pBody(hObj, pParams);
    vVelocity = pBody ? pBody->mLinearVelocity : kvZero;
}

void GLAPIPhysic::RagdollGetLinearVelocity(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                           BUVector3& vVelocity)
{
    const GLAPILimbs pBody(hObj, pParams, uiPrim);
    vVelocity = pBody ? pBody->mLinearVelocity : kvZero;
}

void GLAPIPhysic::SetAngularVelocity(GameObjHandle hObj, GetObjParams* pParams,
                                     const BUVector3& vVelocity)
{
    ApplyVector(GLAPIBodies(hObj, pParams), PSRequestUtils::QuickSetAngularVelocity, vVelocity);
}

void GLAPIPhysic::RagdollSetAngularVelocity(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                            const BUVector3& vVelocity)
{
    ApplyVector(GLAPILimbs(hObj, pParams, uiPrim), PSRequestUtils::QuickSetAngularVelocity,
                vVelocity);
}

void GLAPIPhysic::GetAngularVelocity(GameObjHandle hObj, GetObjParams* pParams,
                                     BUVector3& vVelocity)
{
    for (const PSRigidBodyGO& body : GLAPIBodies(hObj, pParams))
        vVelocity = body.mAngularVelocity;
}

void GLAPIPhysic::RagdollGetAngularVelocity(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                            BUVector3& vVelocity)
{
    const GLAPILimbs pBody(hObj, pParams, uiPrim);
    vVelocity = pBody ? pBody->mAngularVelocity : kvZero;
}

void GLAPIPhysic::ApplyForce(GameObjHandle hObj, GetObjParams* pParams, const BUVector3& vForce)
{
    ApplyVector(GLAPIBodies(hObj, pParams), PSRequestUtils::QuickApplyForce, vForce);
}

void GLAPIPhysic::RagdollApplyForce(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                    const BUVector3& vForce)
{
    ApplyVector(GLAPILimbs(hObj, pParams, uiPrim), PSRequestUtils::QuickApplyForce, vForce);
}

void GLAPIPhysic::ApplyTorque(GameObjHandle hObj, GetObjParams* pParams, const BUVector3& vTorque)
{
    ApplyVector(GLAPIBodies(hObj, pParams), PSRequestUtils::QuickApplyTorque, vTorque);
}

void GLAPIPhysic::RagdollApplyTorque(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                     const BUVector3& vTorque)
{
    ApplyVector(GLAPILimbs(hObj, pParams, uiPrim), PSRequestUtils::QuickApplyTorque, vTorque);
}

void GLAPIPhysic::ApplyImpulse(GameObjHandle hObj, GetObjParams* pParams, const BUVector3& vImpulse,
                               PSImpulseFlags_e uiImpulseFlags, const BUVector3* pOffset,
                               PSImpulseFlags_e uiOffsetFlags)
{
    Strike(GLAPIBodies(hObj, pParams), vImpulse, uiImpulseFlags, pOffset, uiOffsetFlags);
}

void GLAPIPhysic::RagdollApplyImpulse(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                      const BUVector3& vImpulse, PSImpulseFlags_e uiImpulseFlags,
                                      const BUVector3* pOffset, PSImpulseFlags_e uiOffsetFlags)
{
    Strike(GLAPILimbs(hObj, pParams, uiPrim), vImpulse, uiImpulseFlags, pOffset, uiOffsetFlags);
}
