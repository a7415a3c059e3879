/*
 * Maps an object's primitive numbers to bodies and collision models, and switches primitive flags
 * on them. Numbers start with the primitives of the object's own body and continue with the bodies
 * of its primitive group. Flag changes go through ChangeFlags; if one switches a primitive on or
 * off, the callers renew the model's bit fields first and set the mass last.
 */
#include "Engine/Physic/PSRequestUtils.h"

#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Physic/Bodies/PSRigidBodyPrim.h"
#include "Engine/Physic/Collision/PSShape.h"
#include "Engine/Physic/PSPrimGroup.h"

namespace {

u32 GetNbOwnPrims(GOGameObj* pObj)
{
    return pObj->GetPhysic() ? pObj->GetPhysic()->mColModel.muiNbPrims : 0;
}

/// Returns whether that switched the primitive on or off.
bool ChangeFlags(PSRigidBody& body, u32 uiIndex, PSPrimFlags_e uiAdded, PSPrimFlags_e uiRemoved)
{
    PSPrimFlags_e& uiFlags = body.mColModel.mpInfo[uiIndex].muiFlags;
    // Holds just the bits that differ, and a bit both added and removed ends up cleared. Flags
    // 0101 with 0010 added and 0001 removed should become 0110, so 0011 has changed.
    const PSPrimFlags_e uiChanged = uiFlags ^ ((uiFlags | uiAdded) & ~uiRemoved);
    uiFlags ^= uiChanged;

    if (uiChanged & (kPrimFlag_NoObjCollision | kPrimFlag_NoEnvCollision))
        body.muiFlags |= kPhysicFlag_NeedsPrecalc;
    // Dynamic data is allocated or freed only when the active bit really flips, so setting it
    // twice does not allocate twice.
    if (!(uiChanged & kPrimFlag_Active))
        return false;

    if (uiFlags & kPrimFlag_Active)
        body.mColModel.GetPrim(uiIndex)->AllocDynamicData();
    else
        body.mColModel.GetPrim(uiIndex)->FreeDynamicData();
    return true;
}

/// Returns whether that switched any primitive on or off.
bool ChangeAllFlags(PSRigidBodyGO* pBody, PSPrimFlags_e uiAdded, PSPrimFlags_e uiRemoved)
{
    bool bSwitched = false;
    // A null body skips the loop and yields false, so callers may use the body once they get true.
    // Group bodies are not touched.
    for (u32 i = 0; pBody && i < pBody->mColModel.muiNbPrims; ++i)
        bSwitched |= ChangeFlags(*pBody, i, uiAdded, uiRemoved);
    if (bSwitched)
        pBody->mColModel.CalculateBitFields();
    return bSwitched;
}

/// Returns whether that switched the primitive on or off.
bool ChangePrimFlags(GOGameObj* pObj, u32 uiPrimId, PSPrimFlags_e uiAdded, PSPrimFlags_e uiRemoved)
{
    u32 uiIndex = 0;
    PSColModelBC* pModel = PSRequestUtils::GetColModel(pObj, uiPrimId, uiIndex);
    PSRigidBody* pBody = PSRequestUtils::GetColPrimPhys(pObj, uiPrimId);
    // Model and body come from the same lookup, so a model that is not null means the body is not
    // null either.
    if (!pModel || !ChangeFlags(*pBody, uiIndex, uiAdded, uiRemoved))
        return false;

    PSRequestUtils::RecalculateBitfield(pObj, uiPrimId);
    if (pModel->IsPrimActive(uiIndex))
        PSRequestUtils::PrecalcPrim(uiPrimId, pModel->GetPrim(uiIndex), pObj);
    PSRequestUtils::QuickSetMass(pBody, pBody->mfMass);
    return true;
}

} // namespace

PSRigidBodyPrim* PSRequestUtils::GetPhysicPrim(GOGameObj* pObj, u32 uiPrimId)
{
    PSPrimGroup* pGroup = pObj->GetPrimGroup();
    const u32 uiNbOwn = GetNbOwnPrims(pObj);
    // The lower bound is tested before the subtraction, which is unsigned and would wrap. With 3
    // own primitives, number 4 is body 1 of the group.
    if (!pGroup || uiPrimId < uiNbOwn || uiPrimId - uiNbOwn >= pGroup->GetNbRigidBodies())
        return nullptr;
    return static_cast<PSRigidBodyPrim*>(&pGroup->GetRigidBody(uiPrimId - uiNbOwn));
}

PSRigidBody* PSRequestUtils::GetColPrimPhys(GOGameObj* pObj, u32 uiPrimId)
{
    if (uiPrimId < GetNbOwnPrims(pObj))
        return pObj->GetPhysic();
    return GetPhysicPrim(pObj, uiPrimId);
}

PSColModelBC* PSRequestUtils::GetColModel(GOGameObj* pObj, u32 uiPrimId, u32& uiIndexInModel)
{
    // A group body is addressed by its first primitive, hence index 0. The index is written even
    // if null is returned.
    uiIndexInModel = uiPrimId < GetNbOwnPrims(pObj) ? uiPrimId : 0;
    PSRigidBody* pBody = GetColPrimPhys(pObj, uiPrimId);
    return pBody ? &pBody->mColModel : nullptr;
}

void PSRequestUtils::RecalculateBitfield(GOGameObj* pObj, u32 uiPrimId)
{
    if (PSRigidBody* pBody = GetColPrimPhys(pObj, uiPrimId))
        pBody->mColModel.CalculateBitFields();
}

void PSRequestUtils::PrecalcPrim(u32 uiPrimId, PSObjColPrim* pPrim, GOGameObj* pObj)
{
    const BUMatrix& carrier = uiPrimId < GetNbOwnPrims(pObj) ? pObj->GetPhysic()->mGOTransform
                                                             : pObj->mFrame.GetWorldMat();
    // Moves only the translation; the rotation in the shape's world transform stays as it was.
    pPrim->mpShape->mWorldTransform.Trans() =
        carrier.TransformPoint(pPrim->mLocalTransform.Trans());
}

void PSRequestUtils::AddPrimFlags(GOGameObj* pObj, u32 uiPrimId, PSPrimFlags_e uiFlags)
{
    ChangePrimFlags(pObj, uiPrimId, uiFlags, {});
}

bool PSRequestUtils::RemovePrimFlags(GOGameObj* pObj, u32 uiPrimId, PSPrimFlags_e uiFlags)
{
    return ChangePrimFlags(pObj, uiPrimId, {}, uiFlags);
}

void PSRequestUtils::AddPrimFlagsAllPrimitives(GOGameObj* pObj, PSPrimFlags_e uiFlags)
{
    PSRigidBodyGO* pBody = pObj->GetPhysic();
    if (ChangeAllFlags(pBody, uiFlags, {})) {
        // Adding flags can only switch primitives on, and those need their data computed. Removing
        // can only switch them off, so RemovePrimFlagsAllPrimitives goes without this step.
        pBody->PrecalcData();
        QuickSetMass(pBody, pBody->mfMass);
    }
}

void PSRequestUtils::RemovePrimFlagsAllPrimitives(GOGameObj* pObj, PSPrimFlags_e uiFlags)
{
    PSRigidBodyGO* pBody = pObj->GetPhysic();
    if (ChangeAllFlags(pBody, {}, uiFlags))
        QuickSetMass(pBody, pBody->mfMass);
}
