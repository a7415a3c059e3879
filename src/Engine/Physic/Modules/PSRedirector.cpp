/*
 * Passes the phases of a physics step on to the owner object as messages. The pre, post and final
 * phases go through SendPhase and only inform. Update also takes answers: it lends the handlers
 * the friction and rebound of each contact, and reads back what they leave as soon as SendMessage
 * returns. The message data live on the stack, so a handler must not keep a pointer to them.
 */
#include "Engine/Physic/Modules/PSRedirector.h"

#include "API/APIMessages.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Physic/Bodies/PSRigidBody.h"
#include "Engine/Physic/NarrowPhase/PSManifold.h"

void PSRedirector::SendPhase(u32 uiMessage, float fDeltaT) const
{
    PSRedirector_Base_MsgData data{.fDeltaT = fDeltaT, .uiOwnerHandle = GetOwnerObj()->GetHandle()};
    GetOwnerObj()->SendMessage(uiMessage, &data);
}

void PSRedirector::PreUpdate(float fDeltaT)
{
    SendPhase(kMessage_RedirectorPreUpdate, fDeltaT);
}

void PSRedirector::PostUpdate(float fDeltaT)
{
    SendPhase(kMessage_RedirectorPostUpdate, fDeltaT);
}

void PSRedirector::FinalUpdate(float fDeltaT)
{
    SendPhase(kMessage_RedirectorFinalUpdate, fDeltaT);
}

bool PSRedirector::Update(PSManifold* pManifold, float fDeltaT, u32&)
{
    using Data = PSRedirector_Update_MsgData;

    const GOGameObj* pObj0 = pManifold->mpBody0->GetRigidBodyOwner();
    const GOGameObj* pObj1 = pManifold->mpBody1->GetRigidBodyOwner();
    // Body 0 must have an owner object, while body 1 may have none. The owner counts as body 1
    // only if that body has an object and body 0's object is not the owner.
    Data data{.fDeltaT = fDeltaT,
              .hBody0Handle = pObj0->GetHandle(),
              .hBody1Handle = pObj1 ? pObj1->GetHandle() : kGameObjHandleInvalid,
              .uiFlags = pObj1 && pObj0 != GetOwnerObj() ? Data::kFlag_OwnerIsBody1
                                                         : Data::kFlag_OwnerIsBody0,
              .pManifold = pManifold};
    for (u32 i = 0; i < pManifold->muiNbPointContacts; ++i) {
        data.fCombinedFriction[i] = pManifold->mpContactPoints[i]->mfCombinedFriction;
        data.fCombinedRebound[i] = pManifold->mpContactPoints[i]->mfCombinedRestitution;
    }

    GetOwnerObj()->SendMessage(kMessage_RedirectorUpdate, &data);

    // Values that no handler touched go back as they were.
    for (u32 i = 0; i < pManifold->muiNbPointContacts; ++i) {
        pManifold->mpContactPoints[i]->mfCombinedFriction = data.fCombinedFriction[i];
        pManifold->mpContactPoints[i]->mfCombinedRestitution = data.fCombinedRebound[i];
    }
    return data.bNoContactResponse;
}

void PSRedirector::SetParams(const void* pRecord)
{
    // A null record stands for a default one.
    muiFlags = pRecord ? static_cast<const PSRedirectorParams*>(pRecord)->uiFlags
                       : PSRedirectorParams().uiFlags;
    // GetActiveFlags now gives another answer, so the owner has to look again; a module without an
    // owner has nobody to tell.
    if (mpOwner)
        mpOwner->UpdateShouldExecutePhysModules();
}

void PSRedirector::GetParams(void* pRecord)
{
    static_cast<PSRedirectorParams*>(pRecord)->uiFlags = PSModulePhaseFlags_e(muiFlags);
}
