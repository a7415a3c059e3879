// An object and its body.

#include "API/APILogicTypes.h"
#include "BaseUtils/BUFailure.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/PSPrimGroup.h"

bool GOGameObj::LoadPhysic(LDChunk& chunk, BUStream& stream)
{
    if (GetPhysic())
        return BUFail("a game object has two bodies");

    GODeactivableDistances distances;
    GetDeactivableDistances(distances);
    SetPhysic(new PSRigidBodyGO);
    if (!GetPhysic()->Load(chunk, stream, distances.fDisablePhys))
        return false;
    // A body that brought no primitives gets its volumes from the object. As in AddPhysic, this
    // comes before FinalizeLoad.
    if (GetPhysic()->mColModel.muiNbPrims == 0)
        InitColVolumes(*GetPhysic());
    GetPhysic()->FinalizeLoad();

    // It has to leave before it can take part with other distances.
    SetDeactivableDistances({});
    SetDeactivableDistances(distances);
    return true;
}

// Just swaps the pointer: a body that was there before is not destroyed, so RemovePhysic does that
// first. Null removes the component.
void GOGameObj::SetPhysic(PSRigidBodyGO* pBody)
{
    mComponentArray.SetOrRemoveComponent(kGOComponent_Physic, pBody);
    if (pBody)
        pBody->SetOwner(this);
}

// Does nothing if there is a body already. For an object outside the world the body stays
// unregistered, and RegisterPhysic can enter it later.
void GOGameObj::AddPhysic()
{
    if (GetPhysic())
        return;
    auto* pBody = new PSRigidBodyGO;
    SetPhysic(pBody);
    InitColVolumes(*pBody);
    pBody->FinalizeLoad();
    if (IsGORegistered())
        gpPhysicMgrPtr->Register(pBody, true);
}

void GOGameObj::CopyPhysic(const GOGameObj& source)
{
    if (!source.GetPhysic())
        return;
    auto* pBody = new PSRigidBodyGO;
    SetPhysic(pBody);
    source.GetPhysic()->Copy(pBody);
    // Being switched off by distance belongs to where the source stands, so the copy starts
    // without it and SetDeactivableState decides anew.
    pBody->RemoveEntityFlags(kEntityFlag_DeactivatedByDistance);
    RelinkPhysic();
}

void GOGameObj::RemovePhysic()
{
    PSRigidBodyGO* pBody = GetPhysic();
    if (!pBody)
        return;
    // The manager gets the body while the object still points to it, and the component goes last.
    gpPhysicMgrPtr->Destroy(pBody);
    SetPhysic(nullptr);
}

void GOGameObj::ReleasePhysicPrims()
{
    PSPrimGroup* pGroup = GetPrimGroup();
    if (!pGroup)
        return;
    gpPhysicMgrPtr->Destroy(pGroup);
    // The group and the count of its primitives are separate components and have to go together.
    mComponentArray.RemoveComponent(kGOComponent_PrimGroup);
    mComponentArray.RemoveComponent(kGOComponent_NbPhysicPrims);
}

// Without a group, or with an index past its end, the answer is null.
PSRigidBodyPrim* GOGameObj::GetPhysicPrim(u32 uiIndex) const
{
    const PSPrimGroup* pGroup = GetPrimGroup();
    return pGroup && uiIndex < pGroup->GetNbPrims() ? pGroup->mppPrims[uiIndex] : nullptr;
}

void GOGameObj::RegisterPhysic()
{
    if (PSRigidBodyGO* pBody = GetPhysic())
        gpPhysicMgrPtr->Register(pBody, true);
    if (PSPrimGroup* pGroup = GetPrimGroup())
        gpPhysicMgrPtr->Register(pGroup, true);
}

void GOGameObj::UnregisterPhysic()
{
    if (PSRigidBodyGO* pBody = GetPhysic())
        gpPhysicMgrPtr->Unregister(pBody);
    if (PSPrimGroup* pGroup = GetPrimGroup())
        gpPhysicMgrPtr->Unregister(pGroup);
}

void GOGameObj::AddPhysicFlags(PSPhysicFlags_e uiFlags)
{
    if (PSRigidBodyGO* pBody = GetPhysic())
        pBody->muiFlags |= uiFlags;
}

// The object's own body just turns in place, while the bodies below also change position.
void GOGameObj::SyncPhysicOrientation()
{
    if (PSRigidBodyGO* pBody = GetPhysic())
        pBody->ResetRotations(true);
    AddPhysicFlags(kPhysicFlag_NeedsPrecalc);

    // What hangs below it has swung round.
    for (GOGameObj* pObj = GetFirstChild(); pObj; pObj = pObj->GetNextInHierarchy(this))
        pObj->PlacePhysic(true, true, false);
}

void GOGameObj::PlacePhysic(bool bTurned, bool bMoved, bool bSafe)
{
    if (PSRigidBodyGO* pBody = GetPhysic()) {
        // A body with smooth placement takes a turn without the hard reset, and a turn alone
        // leaves its position untouched. Other bodies have their positions reset on a turn as
        // well.
        const bool bSmooth = pBody->muiFlags & kPhysicFlag_SmoothPlacement;
        if (bTurned)
            pBody->ResetRotations(!bSmooth);
        if (bMoved || (bTurned && !bSmooth))
            pBody->ResetPositions();
        pBody->muiFlags |= kPhysicFlag_NeedsPrecalc;

        // A move counts as a teleport unless the caller asked for a safe one and the body has a
        // key collision primitive. A turn alone leaves the flag as it was.
        if (bMoved && bSafe && pBody->muiKeyCollisionPrimitiveID != kPrimIdNone)
            pBody->muiFlags &= ~kPhysicFlag_Teleported;
        else if (bMoved)
            pBody->muiFlags |= kPhysicFlag_Teleported;
    }
    // The primitives follow the object whatever the three arguments say.
    if (PSPrimGroup* pGroup = GetPrimGroup()) {
        for (PSRigidBodyPrim* pPrim : pGroup->mppPrims)
            pPrim->CalculateTransform();
    }
}

/// A parent carries its children's bodies, which so become static.
void GOGameObj::RelinkPhysic()
{
    // The parent link changed for this object alone, so no other static flag needs working out,
    // but the bodies below it have to be reset from their owners too.
    if (PSRigidBodyGO* pBody = GetPhysic())
        pBody->UpdateStaticFlag();
    for (GOGameObj* pObj = this; pObj; pObj = pObj->GetNextInHierarchy(this)) {
        if (PSRigidBodyGO* pBody = pObj->GetPhysic())
            pBody->ResetFromOwner();
    }
}

// The two distances act apart. With bPhysicFar set and bObjFar clear, the body is switched off
// while the object stays auto-active.
void GOGameObj::SetDeactivableState(bool bObjFar, bool bPhysicFar)
{
    if (PSRigidBodyGO* pBody = GetPhysic()) {
        if (bPhysicFar)
            pBody->AddEntityFlags(kEntityFlag_DeactivatedByDistance);
        else
            pBody->RemoveEntityFlags(kEntityFlag_DeactivatedByDistance);
    }
    SetGOFlagsBits(kGOFlag_AutoActive, !bObjFar);
    UpdateRegistration(bObjFar ? kDeactivateFlag_KeepLogicStates : kActivationFlag_None);
}
