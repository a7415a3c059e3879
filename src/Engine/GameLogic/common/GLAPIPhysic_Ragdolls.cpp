// The state and the structure of a ragdoll. The motion of its limbs is with that of other bodies.

#include "Engine/GameLogic/common/GLAPIPhysic.h"

#include "Engine/GameLogic/common/GLAPIPhysicResolve.h"
#include "Engine/Physic/Joints/PSConstraint.h"
#include "Engine/Physic/PSPrimGroup.h"

namespace {

// Matches the pair in either order, as a joint may hold the two bodies either way round. This is a
// linear walk over the constraints of the collision world; if several join the same pair, the
// first one found is used.
PSConstraint* FindJoint(const PSRigidBody* pA, const PSRigidBody* pB)
{
    for (PSConstraint* pJoint : gpPhysicMgrPtr->mCollisionWorld.mConstraints) {
        if ((pJoint->mpBody0 == pA && pJoint->mpBody1 == pB) ||
            (pJoint->mpBody0 == pB && pJoint->mpBody1 == pA))
            return pJoint;
    }
    return nullptr;
}

// The flag has the opposite sense to the argument: attaching clears it and detaching sets it. Both
// act on the limb and everything below it in the hierarchy.
void SetAttached(PSRigidBodyPrim* pChild, bool bAttached)
{
    if (bAttached)
        PSPrimGroup::RemoveFlagsPrimAndChildren(pChild, kBodyPrimFlag_Detached);
    else
        PSPrimGroup::AddFlagsPrimAndChildren(pChild, kBodyPrimFlag_Detached);
}

} // namespace

/// The engine builds no ragdolls.
void GLAPIPhysic::RagdollActivate(GameObjHandle, GetObjParams*, bool, float, u32) {}

// Sets the state on each limb that GLAPILimbs yields for the query, while the getter below answers
// for a single limb.
void GLAPIPhysic::RagdollSetActivationState(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                            PSActivationState_e state)
{
    for (PSRigidBodyPrim& limb : GLAPILimbs(hObj, pParams, uiPrim))
        PSRequestUtils::QuickSetActivationState(&limb, state);
}

PSActivationState_e GLAPIPhysic::RagdollGetActivationState(GameObjHandle hObj,
                                                           GetObjParams* pParams, u32 uiPrim)
{
    const GLAPILimbs pLimb(hObj, pParams, uiPrim);
    // A missing limb reads as disabled, so the result alone does not tell the two cases apart.
    return pLimb ? pLimb->mActivationState : kPSActivationState_Disabled;
}

void GLAPIPhysic::RagdollSetContext(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                    u32 uiContext)
{
    const PSScopedWalk walk;
    if (PSRigidBodyPrim* pLimb = GLAPIResolveLimb(hObj, pParams, uiPrim)) {
        pLimb->muiContext = uiContext;
        // Has to come after the assignment, so that the decision is made with the new context.
        pLimb->UpdateShouldExecutePhysModules();
    }
}

u32 GLAPIPhysic::RagdollGetContext(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim)
{
    const PSScopedWalk walk;
    const PSRigidBodyPrim* pLimb = GLAPIResolveLimb(hObj, pParams, uiPrim);
    // 0 stands for a missing limb as well as for a limb whose context is 0.
    return pLimb ? pLimb->muiContext : 0;
}

u32 GLAPIPhysic::RagdollGetNbPrims(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    return pObj ? pObj->GetNbPhysicPrims() : 0;
}

u32 GLAPIPhysic::RagdollGetRootColPrimIndex(GameObjHandle hObj, GetObjParams* pParams)
{
    // Takes the first match that has a prim group, not simply the first match, so objects without
    // one are passed over.
    const GOGameObj* pObj =
        GLAPIFindFirstObj(hObj, pParams, [](const GOGameObj& obj) { return obj.GetPrimGroup(); });
    if (!pObj)
        return kPrimIdNone;
    const PSRigidBodyGO* pBody = pObj->GetPhysic();
    // The limbs are numbered after the prims of the object's own body, so the root index is
    // shifted by their count: root index 2 behind a body with 3 prims gives 5. Without a body the
    // shift is 0 and the result is 2.
    return pObj->GetPrimGroup()->muiRootIndex + (pBody ? pBody->mColModel.muiNbPrims : 0);
}

u32 GLAPIPhysic::RagdollGetCorrespondingPrimIndex(GameObjHandle hObj, GetObjParams* pParams,
                                                  u32 uiPrim)
{
    const GLAPILimbs pLimb(hObj, pParams, uiPrim);
    // Entry 0 of the limb's collision model speaks for the whole limb.
    return pLimb ? pLimb->mColModel.mpInfo[0].muiCorrespondingColPrimIndex : kPrimIdNone;
}

// Returns false and changes nothing if the object, either limb or a joint between the two is
// missing. The order of the two limbs does not matter.
bool GLAPIPhysic::RagdollSetConstraintActive(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim0,
                                             u32 uiPrim1, bool bActive)
{
    const PSScopedWalk walk;
    GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    if (!pObj)
        return false;
    PSRigidBodyPrim* pLimb0 = PSRequestUtils::GetPhysicPrim(pObj, uiPrim0);
    PSRigidBodyPrim* pLimb1 = PSRequestUtils::GetPhysicPrim(pObj, uiPrim1);
    // Both limbs must exist before the search, so that a null is never compared with the bodies of
    // a constraint.
    PSConstraint* pJoint = pLimb0 && pLimb1 ? FindJoint(pLimb0, pLimb1) : nullptr;
    if (!pJoint)
        return false;

    if (bActive)
        pJoint->muiFlags |= kConstraintFlag_Active;
    else
        pJoint->muiFlags &= ~kConstraintFlag_Active;

    // When one limb is the direct parent of the other, the child and its subtree are marked along
    // with the joint. With limb 1 the parent of limb 2, switching the joint off detaches 2 and all
    // below it, whichever index came first. A joint between limbs not related this way changes
    // only its own flag.
    if (pLimb0->mpParent == pLimb1)
        SetAttached(pLimb0, bActive);
    else if (pLimb1->mpParent == pLimb0)
        SetAttached(pLimb1, bActive);
    return true;
}
