/*
 * Moves particles by position: forces give a predicted place, repeated passes correct it, and the
 * distance covered becomes the new velocity. Links and anchors name particles by index, so
 * whatever shortens the particle array must first drop those that point past its end.
 * PredictMotion has to run before SolveConstraints, which relies on the time step and the previous
 * positions stored there. The same particles feed the bounding box for the broad phase, the speed
 * test that lets the body fall asleep, and the points of the web that shows it.
 */
#include "Engine/Physic/Bodies/PSSoftBody.h"

#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Physic/BroadPhase/PSBroadPhaseMgr.h"
#include "Engine/Physic/PSPhysicMgr.h"

namespace {

constexpr float kfKeepRestLength = -1.0f;
// Compared with squared speeds: a speed of 0.8 at normal time scale.
constexpr float kfSqrRestSpeed = 0.64f;
constexpr float kfWebWidth = 0.03f;

/// Keeps a link of no length from dividing by zero.
constexpr float kfLinkEpsilon = 0.0001f;

} // namespace

PSSoftBody::PSSoftBody(SBCreationFlags_e uiCreationFlags, SBSpringSystemTypes_e type)
    : PSBody(kBodyType_SoftBody), PSCollidable(kCollidableType_SoftBody),
      muiCreationFlags(uiCreationFlags), mSpringSystemType(type)
{
    mActivationState = kPSActivationState_Active;
}

// The anchors are counted on the objects they hold to, so they are taken off one by one to bring
// those counts down.
PSSoftBody::~PSSoftBody()
{
    RemoveWeb();
    RemoveAllAnchors();
}

// Building

void PSSoftBody::AllocSpringParticles(u32 uiCount)
{
    if (uiCount > kMaxParticles)
        return;

    ResetCollisions();
    // Runs backwards because a removal shifts the later entries. It also has to precede the
    // resizing, since removing an anchor lowers a count in its particle.
    for (u32 i = mAnchors.GetCount(); i-- > 0;) {
        if (mAnchors[i].uiParticle >= uiCount)
            RemoveAnchorPoint(i);
    }
    // Closes the gaps in place; the write position does not pass the read position. If 4 particles
    // remain, links 0-1, 1-5 and 2-3 become 0-1 and 2-3.
    u32 uiNbKept = 0;
    for (const SBLink& link : mLinkArray) {
        if (link.mParticles[0] < uiCount && link.mParticles[1] < uiCount)
            mLinkArray[uiNbKept++] = link;
    }
    mLinkArray.SetCount(uiNbKept);
    mSpringParticlesArray.SetCount(uiCount);
}

// The positions and inverse masses of both particles must be set by now, as the rest length and
// the ratio are taken from them.
void PSSoftBody::CreateNewLink(u32 uiFirst, u32 uiSecond)
{
    const float fLengthSq = SqrDistance(mSpringParticlesArray[uiFirst].vPosition,
                                        mSpringParticlesArray[uiSecond].vPosition);
    UpdateLinkRatio(mLinkArray.Append({{uiFirst, uiSecond}, fLengthSq, 0.0f}));
}

void PSSoftBody::FinalizeInit()
{
    ResetColPrimCache();
    UpdateAabbAndEnvCache();
}

void PSSoftBody::UpdateConstants()
{
    for (SBLink& link : mLinkArray) {
        link.mfRestLengthSq = SqrDistance(mSpringParticlesArray[link.mParticles[0]].vPosition,
                                          mSpringParticlesArray[link.mParticles[1]].vPosition);
    }
    UpdateLinkRatios();
}

void PSSoftBody::UpdateLinkRatios()
{
    for (SBLink& link : mLinkArray)
        UpdateLinkRatio(link);
}

void PSSoftBody::UpdateLinkRatio(SBLink& link) const
{
    const float fInvMasses = mSpringParticlesArray[link.mParticles[0]].fInvMass +
                             mSpringParticlesArray[link.mParticles[1]].fInvMass;
    const float fStiffness = mSBParams.fLinearStiffness;
    link.mfInverseMassesRatio = fStiffness > 0.0f ? fInvMasses / fStiffness : kfFloatMax;
}

// The array needs an entry for each link, in the order of the links; an entry that keeps the old
// length still uses up its place.
void PSSoftBody::SetLinkDistance(const float* pfDistances)
{
    for (SBLink& link : mLinkArray) {
        if (const float fDistance = *pfDistances++; fDistance != kfKeepRestLength)
            link.mfRestLengthSq = BUSqr(fDistance);
    }
}

// Stepping

void PSSoftBody::PredictMotion(float fDeltaT)
{
    // Replaces the rest lengths by the present ones, so it has to happen before the particles
    // move.
    if (std::exchange(mbUpdateNeeded, false))
        UpdateConstants();
    mfDeltaT = fDeltaT;

    ApplyForces();
    const BUVector3 vFall = mSBParams.vGravity * fDeltaT;
    for (SBSpringParticle& particle : mSpringParticlesArray) {
        // Gravity is an acceleration and takes no account of mass, so particles of infinite mass
        // need this test. Other forces are scaled by the inverse mass, which is zero for them.
        if (particle.fInvMass > 0.0f)
            particle.vVelocity += vFall;
        particle.vVelocity += particle.vForceAccumulated * (particle.fInvMass * fDeltaT);
        particle.vForceAccumulated = kvZero;
        // UpdateVelocities measures the whole step from here, so this is stored before the move.
        particle.vPreviousPosition = particle.vPosition;
        particle.vPosition += particle.vVelocity * fDeltaT;
    }
    UpdateAabbAndEnvCache();
}

void PSSoftBody::ApplyForces()
{
    // Without a wind for this id no force is added.
    if (const PSWind* pWind = gpPhysicMgrPtr->mWindMgr.GetWind(muiSpecificWindID)) {
        for (SBSpringParticle& particle : mSpringParticlesArray)
            particle.vForceAccumulated += pWind->mCurWindForceNDirection;
    }
}

void PSSoftBody::UpdateAabbAndEnvCache()
{
    BUAABB box = BUAABB::Empty();
    for (const SBSpringParticle& particle : mSpringParticlesArray)
        box.InsertPoint(particle.vPosition);
    // Without particles the box would stay inside out, so a point at the origin takes its place.
    mAABB = mSpringParticlesArray.IsEmpty() ? BUAABB{kvZero, kvZero} : box.Grown(mfCollisionMargin);

    // The sphere around the box has half its diagonal as radius: a box of 3 by 4 by 0 gives 2.5.
    const BUSphere bounds{mAABB.GetCenter(), 0.5f * Length(mAABB.GetSize())};
    mColPrimCache.Update(bounds, nullptr, muiCollisionFlagsCollideEnv, nullptr);

    // A handle that still waits has no box to move, and asks for this one when its turn comes.
    if (IsRegistered())
        gpPhysicMgrPtr->mpBroadPhaseMgr->UpdateAabb(mpBroadPhaseHandle, mAABB.mMin, mAABB.mMax);
}

void PSSoftBody::SolveConstraints()
{
    // No velocity can be told from a frame without time.
    if (mfDeltaT <= 0.0f)
        return;

    // Once for each step, as the passes reuse the offsets and matrices. The links come last in a
    // pass, so they see what the anchors and collisions have moved.
    PrepareAnchors();
    for (u32 i = 0; i < mSBParams.uiNbPositionIterations; ++i) {
        SolveAnchors();
        SolveRigidBodiesCollision();
        SolveLinks();
    }
    UpdateVelocities();
}

void PSSoftBody::SolveLinks()
{
    SBSpringParticle* pParticles = mSpringParticlesArray.data();
    for (const SBLink& link : mLinkArray) {
        SBSpringParticle& first = pParticles[link.mParticles[0]];
        SBSpringParticle& second = pParticles[link.mParticles[1]];
        const BUVector3 vLink = second.vPosition - first.vPosition;
        const float fLengthSq = SqrLength(vLink);

        // One Newton step from the rest length stands in for the square root.
        const float fStretch =
            (link.mfRestLengthSq - fLengthSq) /
            (link.mfInverseMassesRatio * (link.mfRestLengthSq + fLengthSq) + kfLinkEpsilon);
        // A link that is too long gives a negative stretch and draws its ends together, each by
        // its inverse mass. With a rest length of 1, a length of 2, and inverse masses and
        // stiffness of 1, the stretch is -3 / (2 * 5) = -0.3; each end moves 0.6, leaving 0.8, and
        // the next pass comes to about 0.98. If both ends are fixed, the inverse masses of zero
        // cancel the correction.
        first.vPosition -= vLink * (first.fInvMass * fStretch);
        second.vPosition += vLink * (second.fInvMass * fStretch);
    }
}

// SolveConstraints has already turned away a step of no length, so the division holds.
void PSSoftBody::UpdateVelocities()
{
    const float fInvDeltaT = 1.0f / mfDeltaT;
    const float fDamped = fInvDeltaT * (1.0f - mSBParams.fDamping);
    // With the flag, only the downward part of a move escapes the damping. A step of 0.02 and a
    // damping of 0.1 give a factor of 45 for the other parts and 50 for the fall.
    const float fFalling = muiCreationFlags & kSBCreationFlag_NoFallDamping ? fInvDeltaT : fDamped;
    for (SBSpringParticle& particle : mSpringParticlesArray) {
        const BUVector3 vMove = particle.vPosition - particle.vPreviousPosition;
        particle.vVelocity = Mul(vMove, {fDamped, vMove.y > 0.0f ? fDamped : fFalling, fDamped});
        particle.vForceAccumulated = kvZero;
    }
}

// Sleep

void PSSoftBody::UpdateDeactivation(float fDeltaT, float fTimeScale)
{
    if (IsQuick() || IsSleeping() || mActivationState == kPSActivationState_AlwaysActive)
        return;

    for (const SBSpringParticle& particle : mSpringParticlesArray) {
        // One fast particle is enough to keep the whole body awake. The limit shrinks with the
        // time scale: at 0.25 it is 0.16, a speed of 0.4.
        if (SqrLength(particle.vVelocity) > kfSqrRestSpeed * fTimeScale) {
            Wake();
            return;
        }
    }
    // While an anchor holds to an active body the timer stands still, but it is not reset.
    if (!IsAnchoredToActiveBody())
        mfInactiveTime += fDeltaT * fTimeScale;
}

void PSSoftBody::UpdateActivationState(float fDeltaT, float fTimeScale)
{
    if (mpOwner)
        return;

    UpdateDeactivation(fDeltaT, fTimeScale);
    if (IsSleeping()) {
        // Cleared so that the particles start from rest when the body wakes.
        for (SBSpringParticle& particle : mSpringParticlesArray)
            particle.vVelocity = kvZero;
    } else if (mfInactiveTime > mfDeactivationTime) {
        ChangeActivationState(kPSActivationState_Wait, false);
    }
}

// Drawing

void PSSoftBody::GetParticlePositions(BUVector3* pPositions) const
{
    // The caller provides room for as many points as there are particles.
    for (const SBSpringParticle& particle : mSpringParticlesArray)
        *pPositions++ = particle.vPosition;
}

// An invalid texture leaves an earlier web as it is.
s32 PSSoftBody::SetTexture(ResourceHandle hTexture)
{
    if (hTexture == kResourceHandleInvalid)
        return kNoWeb;

    RemoveWeb();
    MMAutoWorkBuffer<BUVector3> points(mSpringParticlesArray.GetCount());
    GetParticlePositions(points.data());
    miGRWebIndex =
        gpGraphicsMgrPtr->mWebMgr.AddWeb(points.GetCount(), points.data(), kfWebWidth, hTexture);
    return miGRWebIndex;
}

void PSSoftBody::DrawSystem()
{
    // The manager may have no web for the id, in which case nothing is drawn.
    GRWeb* pWeb = miGRWebIndex != kNoWeb ? gpGraphicsMgrPtr->mWebMgr.GetWeb(miGRWebIndex) : nullptr;
    if (!pWeb)
        return;

    MMAutoWorkBuffer<BUVector3> points(mSpringParticlesArray.GetCount());
    GetParticlePositions(points.data());
    pWeb->RefreshBasePositions(points.GetCount(), points.data());
}

// The graphics manager may be gone when the destructor gets here. The id is reset in either case,
// so a second call does nothing.
void PSSoftBody::RemoveWeb()
{
    if (miGRWebIndex != kNoWeb && gpGraphicsMgrPtr)
        gpGraphicsMgrPtr->mWebMgr.RemoveWeb(miGRWebIndex);
    miGRWebIndex = kNoWeb;
}
