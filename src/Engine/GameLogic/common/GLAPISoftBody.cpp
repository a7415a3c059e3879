/*
 * Lets the game logic create, tune and read soft bodies through handles. Apart from creation,
 * destruction and the global pause, the entries build a SpringSystem, which takes the physics
 * lock, looks the handle up and keeps the lock until it goes out of scope. When the handle gives
 * no body, a setter does nothing and a getter returns a fixed fallback or leaves its output as it
 * was. Particle data crosses the boundary through GetInfo and SetInfo, so that the logic sees
 * positions and velocity but not mass or links.
 */
#include "Engine/GameLogic/common/GLAPISoftBody.h"

#include "Engine/GEEngineMgr.h"
#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/SoftBody/SBMesh.h"
#include "Engine/Physic/SoftBody/SBSoftBodyMgr.h"

GL_DEFINE_API(APISoftBody);

namespace {

/// The soft body that a handle names, if any. The lock keeps other threads from half a step.
class SpringSystem {
public:
    // The lock is already held when this lookup runs, since mLock is declared before mpBody and
    // members are initialised in that order.
    explicit SpringSystem(SoftBodyHandle hSystem) : mpBody(SBSoftBodyMgr::sHandles.GetObj(hSystem))
    {
    }

    // Lets an if statement declare the system and test it in one go; the lock then lasts to the
    // end of that statement. Where the condition tests something else, such as pInfos, the body
    // has to be checked separately or reached through GetParticles.
    explicit operator bool() const { return mpBody; }
    PSSoftBody* operator->() const { return mpBody; }

    // An empty span stands for a missing body, so loops over the particles need no null check of
    // their own.
    [[nodiscard]] std::span<SBSpringParticle> GetParticles() const
    {
        return mpBody ? mpBody->mSpringParticlesArray.Span() : std::span<SBSpringParticle>();
    }
    // Covers both a missing body and an index out of range: with 10 particles, index 9 gives the
    // last one and 10 gives null; with no body the span is empty and every index gives null. The
    // pointer is meant for use while this object, and so the lock, is alive.
    [[nodiscard]] SBSpringParticle* GetParticle(u32 uiIndex) const
    {
        return uiIndex < GetParticles().size() ? &GetParticles()[uiIndex] : nullptr;
    }

private:
    // Has to stay above mpBody. Declared below it, the handle would be looked up before the lock
    // was taken, and another thread could change or destroy the body in between.
    BUScopedLock<BUCriticalSection> mLock{gpPhysicMgrPtr->mBroadPhaseCS};
    // Borrowed, not owned: nothing here deletes the body.
    PSSoftBody* mpBody;
};

SBSpringParticleInfo GetInfo(const SBSpringParticle& particle)
{
    return {particle.vPosition, particle.vPreviousPosition, particle.vVelocity};
}

// All or nothing: one NaN or infinity in any of the three vectors leaves the particle wholly
// unchanged, so a bad value can't spread from it through the springs.
void SetInfo(SBSpringParticle& particle, const SBSpringParticleInfo& info)
{
    if (!IsFinite(info.vPosition) || !IsFinite(info.vPreviousPosition) || !IsFinite(info.vVelocity))
        return;
    particle.vPosition = info.vPosition;
    particle.vPreviousPosition = info.vPreviousPosition;
    particle.vVelocity = info.vVelocity;
}

} // namespace

// Systems and their settings

SoftBodyHandle GLAPISoftBody::SpringSysCreate(SBSpringSystemTypes_e type, void* pParams,
                                              SBCreationFlags_e uiFlags)
{
    return gpSoftBodyMgrPtr->CreateSpringSystem(type, pParams, uiFlags);
}

void GLAPISoftBody::SpringSysDestroy(SoftBodyHandle hSystem)
{
    gpSoftBodyMgrPtr->DestroySpringSystem(hSystem);
}

// A non-finite gravity, damping or linear stiffness rejects the whole set, and the old settings
// stay in force.
void GLAPISoftBody::SpringSysSetParams(SoftBodyHandle hSystem, const SBSpringSystemParams& params)
{
    if (!IsFinite(params.vGravity) || !IsFinite(params.fDamping) ||
        !IsFinite(params.fLinearStiffness))
        return;
    if (const SpringSystem system{hSystem}) {
        system->mSBParams = params;
        // Marks the body so that the new settings are taken up; writing mSBParams alone would not
        // signal the change.
        system->mbUpdateNeeded = true;
    }
}

void GLAPISoftBody::SpringSysGetParams(SoftBodyHandle hSystem, SBSpringSystemParams& params)
{
    if (const SpringSystem system{hSystem})
        params = system->mSBParams;
}

void GLAPISoftBody::SpringSysUseWind(SoftBodyHandle hSystem, u32 uiWind)
{
    if (const SpringSystem system{hSystem})
        system->muiSpecificWindID = uiWind;
}

void GLAPISoftBody::SetActivationState(SoftBodyHandle hSystem, PSActivationState_e state)
{
    // The condition must name the system itself, as the range check on its own would pass for a
    // missing body. kPSActivationState_Count is the first value refused.
    if (const SpringSystem system{hSystem}; system && state < kPSActivationState_Count)
        system->OverrideActivationState(state);
}

PSActivationState_e GLAPISoftBody::GetActivationState(SoftBodyHandle hSystem)
{
    const SpringSystem system{hSystem};
    return system ? system->GetActivationState() : kPSActivationState_Disabled;
}

void GLAPISoftBody::PauseAllSoftBodies(bool bPaused)
{
    // No handle is involved, so the lock is taken directly. It guards the read-modify-write of
    // muiFlags, in which a change to another bit by another thread holding this lock could
    // otherwise be lost.
    const BUScopedLock lock(gpPhysicMgrPtr->mBroadPhaseCS);
    if (bPaused)
        gpPhysicMgrPtr->muiFlags |= kPhysicMgrFlag_SoftBodiesPaused;
    else
        gpPhysicMgrPtr->muiFlags &= ~kPhysicMgrFlag_SoftBodiesPaused;
}

// Returns what SetTexture gives, or kNoWeb when there is no body.
s32 GLAPISoftBody::DrawSoftBody(SoftBodyHandle hSystem, ResourceHandle hTexture)
{
    const SpringSystem system{hSystem};
    return system ? system->SetTexture(hTexture) : PSSoftBody::kNoWeb;
}

// Particles

void GLAPISoftBody::SpringSysSetNbParticles(SoftBodyHandle hSystem, u32 uiCount)
{
    if (const SpringSystem system{hSystem})
        system->AllocSpringParticles(uiCount);
}

u32 GLAPISoftBody::SpringSysGetNbParticles(SoftBodyHandle hSystem)
{
    const SpringSystem system{hSystem};
    return system ? system->mSpringParticlesArray.GetCount() : 0;
}

// The array must hold at least as many entries as SpringSysGetNbParticles reports, for its length
// is not passed. An entry that SetInfo refuses is skipped, yet the pointer still moves on, so
// later entries keep matching their particles.
void GLAPISoftBody::SpringSysSetParticlesInfo(SoftBodyHandle hSystem, SBSpringParticleInfo* pInfos)
{
    if (const SpringSystem system{hSystem}; pInfos) {
        for (SBSpringParticle& particle : system.GetParticles())
            SetInfo(particle, *pInfos++);
    }
}

// Writes one entry per particle, so the caller must size the array by the particle count first.
// With no body the loop runs zero times and the array stays untouched.
void GLAPISoftBody::SpringSysGetParticlesInfo(SoftBodyHandle hSystem, SBSpringParticleInfo* pInfos)
{
    if (const SpringSystem system{hSystem}; pInfos) {
        for (const SBSpringParticle& particle : system.GetParticles())
            *pInfos++ = GetInfo(particle);
    }
}

void GLAPISoftBody::SpringSysSetParticleInfo(SoftBodyHandle hSystem, u32 uiParticle,
                                             const SBSpringParticleInfo* pInfo)
{
    const SpringSystem system{hSystem};
    if (SBSpringParticle* pParticle = system.GetParticle(uiParticle); pParticle && pInfo)
        SetInfo(*pParticle, *pInfo);
}

void GLAPISoftBody::SpringSysGetParticleInfo(SoftBodyHandle hSystem, u32 uiParticle,
                                             SBSpringParticleInfo* pInfo)
{
    const SpringSystem system{hSystem};
    if (const SBSpringParticle* pParticle = system.GetParticle(uiParticle); pParticle && pInfo)
        *pInfo = GetInfo(*pParticle);
}

// The caller's buffer must have room for every particle. Positions and count are read under one
// lock, so the number returned fits the positions written; 0 means that nothing was written.
u32 GLAPISoftBody::GetParticlePositions(SoftBodyHandle hSystem, BUVector3* pPositions)
{
    const SpringSystem system{hSystem};
    if (!system || !pPositions)
        return 0;
    system->GetParticlePositions(pPositions);
    return system->mSpringParticlesArray.GetCount();
}

void GLAPISoftBody::ParticleApplyImpulse(SoftBodyHandle hSystem, u32 uiParticle,
                                         const BUVector3& vImpulse)
{
    const SpringSystem system{hSystem};
    // An impulse changes velocity in proportion to inverse mass: an impulse of 4 along an axis on
    // a particle with fInvMass 0.5 adds 2 to its velocity on that axis. A particle with fInvMass 0
    // isn't moved at all.
    if (SBSpringParticle* pParticle = system.GetParticle(uiParticle);
        pParticle && IsFinite(vImpulse))
        pParticle->vVelocity += vImpulse * pParticle->fInvMass;
}

void GLAPISoftBody::ParticleSetMass(SoftBodyHandle hSystem, u32 uiParticle, float fMass)
{
    const SpringSystem system{hSystem};
    if (SBSpringParticle* pParticle = system.GetParticle(uiParticle);
        pParticle && IsFinite(fMass)) {
        pParticle->SetMass(fMass);
        // Link ratios must be refreshed after a mass change, or the links would go on using those
        // of the old mass.
        system->UpdateLinkRatios();
    }
}

float GLAPISoftBody::ParticleGetMass(SoftBodyHandle hSystem, u32 uiParticle)
{
    const SpringSystem system{hSystem};
    const SBSpringParticle* pParticle = system.GetParticle(uiParticle);
    // Zero also stands for a missing body or particle, so it can't be told apart from a stored
    // mass of zero.
    return pParticle ? pParticle->fMass : 0.0f;
}

void GLAPISoftBody::ParticleAddChild(SoftBodyHandle hSystem, const SBParticleChildParams& params)
{
    if (const SpringSystem system{hSystem})
        system->ParticleAddChild(params);
}

void GLAPISoftBody::ParticleRemoveChild(SoftBodyHandle hSystem, const SBParticleChildParams& params)
{
    if (const SpringSystem system{hSystem})
        system->ParticleRemoveChild(params);
}

// Collisions

void GLAPISoftBody::SpringSysSetCollisionMargin(SoftBodyHandle hSystem, float fMargin)
{
    if (const SpringSystem system{hSystem}; system && IsFinite(fMargin))
        system->mfCollisionMargin = fMargin;
}

float GLAPISoftBody::SpringSysGetCollisionMargin(SoftBodyHandle hSystem)
{
    const SpringSystem system{hSystem};
    // A negative answer marks a missing body, which keeps it distinct from a real margin of zero.
    return system ? system->mfCollisionMargin : -1.0f;
}

// The add and remove entries change only the bits passed in. With flags 0x5, adding 0x2 gives 0x7,
// and removing 0x4 from that leaves 0x3. The environment and disable flags below work in the same
// way on fields of their own.
void GLAPISoftBody::SpringSysAddCollisionObjFlags(SoftBodyHandle hSystem, u64 uiTypes)
{
    if (const SpringSystem system{hSystem})
        system->muiCollisionFlagsCollideObj |= uiTypes;
}

void GLAPISoftBody::SpringSysRemoveCollisionObjFlags(SoftBodyHandle hSystem, u64 uiTypes)
{
    if (const SpringSystem system{hSystem})
        system->muiCollisionFlagsCollideObj &= ~uiTypes;
}

u64 GLAPISoftBody::SpringSysGetCollisionObjFlags(SoftBodyHandle hSystem)
{
    const SpringSystem system{hSystem};
    return system ? system->muiCollisionFlagsCollideObj : 0;
}

void GLAPISoftBody::SpringSysAddCollisionEnvFlags(SoftBodyHandle hSystem, u64 uiTypes)
{
    if (const SpringSystem system{hSystem})
        system->muiCollisionFlagsCollideEnv |= uiTypes;
}

void GLAPISoftBody::SpringSysRemoveCollisionEnvFlags(SoftBodyHandle hSystem, u64 uiTypes)
{
    if (const SpringSystem system{hSystem})
        system->muiCollisionFlagsCollideEnv &= ~uiTypes;
}

u64 GLAPISoftBody::SpringSysGetCollisionEnvFlags(SoftBodyHandle hSystem)
{
    const SpringSystem system{hSystem};
    return system ? system->muiCollisionFlagsCollideEnv : 0;
}

void GLAPISoftBody::SpringSysAddDisableCollisionFlags(SoftBodyHandle hSystem, u64 uiTypes)
{
    if (const SpringSystem system{hSystem})
        system->muiCollisionFlagsDisable |= uiTypes;
}

void GLAPISoftBody::SpringSysRemoveDisableCollisionFlags(SoftBodyHandle hSystem, u64 uiTypes)
{
    if (const SpringSystem system{hSystem})
        system->muiCollisionFlagsDisable &= ~uiTypes;
}

u64 GLAPISoftBody::SpringSysGetDisableCollisionFlags(SoftBodyHandle hSystem)
{
    const SpringSystem system{hSystem};
    return system ? system->muiCollisionFlagsDisable : 0;
}

// Soft meshes

SoftBodyHandle GLAPISoftBody::CreateDynamicMesh(GameObjHandle hObj, GetObjParams* pParams,
                                                u32 uiMaterial, SBCreationFlags_e uiFlags)
{
    // Geometry 0 is the default when the caller names none.
    return CreateDynamicMeshByGeom(hObj, pParams, 0, uiMaterial, uiFlags);
}

SoftBodyHandle GLAPISoftBody::CreateDynamicMeshByGeom(GameObjHandle hObj, GetObjParams* pParams,
                                                      u32 uiGeom, u32 uiMaterial,
                                                      SBCreationFlags_e uiFlags)
{
    // Checked before the object is resolved, so a call from another thread gets the invalid handle
    // and touches nothing.
    if (!GEEngineMgr::IsOnMainThread("CreateDynamicMesh", false))
        return kSoftBodyHandleInvalid;
    auto* pObj = GLAPIResolveObj<GO3dObjBC>(hObj, pParams);
    return pObj ? SBMesh::CreateFor(*pObj, uiGeom, uiMaterial, uiFlags) : kSoftBodyHandleInvalid;
}

void GLAPISoftBody::ResetDynamicMesh(SoftBodyHandle hSystem)
{
    if (const SpringSystem system{hSystem})
        system->SynchParticlePositionFromGO(false);
}
