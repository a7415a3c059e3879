/*
 * Drives chains of bones from ropes of soft-body particles. The record is checked first, then play
 * builds one rope per chain and stores the object-space position of each chain bone in one flat
 * array. Each update refreshes those positions and the rope's rest lengths from the incoming pose,
 * draws the particles toward them, and turns each bone toward the next particle in the output
 * buffer. The flat array is walked with a running start index, so the chains must keep their order
 * and sizes between plays.
 */
#include "Engine/Animation/Procedural/ANProceduralInertia.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANValidation.h"
#include "Engine/Animation/Procedural/ANProcTarget.h"
#include "Engine/Animation/Procedural/ANProcUtils.h"
#include "Engine/Animation/Utils/ANUtils.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Physic/Bodies/PSSoftBody.h"
#include "Engine/Physic/SoftBody/SBSoftBodyMgr.h"

#include <algorithm>
#include <cmath>

namespace {

/// The chain's first particle hangs on the object; its last is heavier, so that it swings.
constexpr float kfLastMass = 5.0f;
constexpr float kfMass = 1.0f;
// A distance is never negative, so this mark cannot be mistaken for a measured length in the table
// that SetRestLengths fills.
constexpr float kfKeepLength = -1.0f;

/// Where the rest lengths of a bone's links to its two predecessors lie, in creation order.
u32 LinkToPrevious(u32 uiBone)
{
    // Bone 1 has only one link, and each later bone adds two, the nearer first: bone 3 owns links
    // 3 and 4, and this gives 2·3 − 3 = 3. Bone 0 has no predecessor and must not be asked for.
    return uiBone == 1 ? 0 : 2 * uiBone - 3;
}
u32 LinkToSecondPrevious(u32 uiBone)
{
    // Valid from bone 2 on. The last bone allowed, 64, gives 126, which still fits a table of
    // kMaxLinks.
    return 2 * uiBone - 2;
}

// May return null. PullParticle and TurnBone dereference the result untested, relying on
// UpdateProc to skip a chain without a body.
PSSoftBody* SoftBody(SoftBodyHandle h)
{
    return SBSoftBodyMgr::sHandles.GetObj(h);
}

} // namespace

ANProceduralInertia::~ANProceduralInertia()
{
    // A chain whose body was never created still holds the invalid handle, and the manager itself
    // may be null, so both are tested.
    for (ANInertiaObjects& chain : mpInertiaObjects)
        if (chain.mhSoftBody != kSoftBodyHandleInvalid && gpSoftBodyMgrPtr)
            gpSoftBodyMgrPtr->DestroySpringSystem(chain.mhSoftBody);
}

ANProcedural* ANProceduralInertia::Make(ANAnimationHandler& handler, AnimCueParams* pParams, u32)
{
    // Only the first record is read; it describes all chains, and the count is ignored.
    const auto& record = *static_cast<const AnimCueProcInertia*>(pParams);
    const u32 uiChains = record.uiNbInertiaObjects;
    // PlayProc and MakeSpringSystem index these arrays by chain without testing them again, so a
    // null one has to be refused here.
    if (uiChains == 0 || !record.puiNbBones || !record.ppBonesWithInertia ||
        !record.ppSphereConstraint || !record.pfDamping || !record.pfLinearStiffness ||
        !record.pvGravity || !record.puiCollisionFlagsObj || !record.puiCollisionFlagsEnv ||
        !record.pfCollisionMargin)
        return nullptr;
    for (u32 c = 0; c < uiChains; ++c) {
        const u32 uiBones = record.puiNbBones[c];
        // The upper limit keeps a chain's links inside the fixed table of SetRestLengths: 65 bones
        // make 2·65 − 3 = 127 links, and the table holds 128.
        if (uiBones == 0 || uiBones > kMaxChainBones || !record.ppBonesWithInertia[c] ||
            !record.ppSphereConstraint[c])
            return nullptr;
        for (u32 j = 0; j < uiBones; ++j)
            if (!ANValidation::ValidateBone(handler, record.ppBonesWithInertia[c][j]))
                return nullptr;
    }
    return new ANProceduralInertia;
}

void ANProceduralInertia::PlayProc(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount)
{
    ANProcedural::PlayProc(handler, pParams, uiCount);
    const auto& record = *static_cast<const AnimCueProcInertia*>(pParams);
    // May be null; the positions stored below then come from the object's own frames.
    ANAnimBuffer* pPose = GetChainPose(handler);
    muiFlags = record.uiInertiaFlags;
    mpInertiaObjects.resize(record.uiNbInertiaObjects);
    const std::span<BUFrame> frames = handler.GetObj().GetSourceInfo().pFrames.Span();
    u32 uiAllBones = 0;
    for (u32 c = 0; c < record.uiNbInertiaObjects; ++c) {
        ANInertiaObjects& chain = mpInertiaObjects[c];
        const u32 uiBones = record.puiNbBones[c];
        chain.mpBonesID.assign(record.ppBonesWithInertia[c],
                               record.ppBonesWithInertia[c] + uiBones);
        chain.mpInertiaConstraints.resize(uiBones);
        for (u32 j = 0; j < uiBones; ++j) {
            ANInertiaConstraint& joint = chain.mpInertiaConstraints[j];
            const BoneID uiBone = chain.mpBonesID[j];
            // The last bone gets no joint limit because TurnBone only turns the bone before a
            // particle, so the last one's limit would never be read.
            if (j + 1 < uiBones)
                (void)joint.mAnimConstraints.Init(handler, uiBone, record.uiConstraintGroupID,
                                                  true);
            joint.mfSphereConstraintRadius = record.ppSphereConstraint[c][j];
            joint.mSpherePositionInLocalSpace = frames[uiBone].mWorldMat;
        }
        // Needs the chain's bone list, filled just above, to place the particles.
        MakeSpringSystem(handler, record, c, pPose);
        uiAllBones += uiBones;
    }
    // A bone that the animation leaves out keeps where it was at play, both as the point its
    // particle is pulled to and as the end of its links.
    mpOriginalPositionObjSpace.clear();
    mpOriginalPositionObjSpace.reserve(uiAllBones);
    for (const ANInertiaObjects& chain : mpInertiaObjects)
        for (const BoneID uiBone : chain.mpBonesID) {
            BUMatrix objSpace = frames[uiBone].mWorldMat;
            if (pPose)
                ANUtils::ComputeObjSpaceMatrix(handler, *pPose, uiBone, &objSpace);
            mpOriginalPositionObjSpace.push_back(objSpace.Trans());
        }
    mbAnimatedThisFrame = false;
}

void ANProceduralInertia::MakeSpringSystem(ANAnimationHandler& handler,
                                           const AnimCueProcInertia& record, u32 uiChain,
                                           ANAnimBuffer* pPose)
{
    ANInertiaObjects& chain = mpInertiaObjects[uiChain];
    if (!gpSoftBodyMgrPtr)
        return;
    // Without a manager or a body the chain stays in the list, and UpdateProc leaves its bones as
    // the incoming pose has them.
    chain.mhSoftBody = gpSoftBodyMgrPtr->CreateSpringSystem(kSBSpringSystemType_Generic, nullptr,
                                                            kSBCreationFlag_Quick);
    PSSoftBody* pBody = SoftBody(chain.mhSoftBody);
    if (!pBody)
        return;
    GO3dObjBC& obj = handler.GetObj();
    pBody->mSBParams.vGravity = record.pvGravity[uiChain];
    pBody->mSBParams.fLinearStiffness = record.pfLinearStiffness[uiChain];
    pBody->mSBParams.fDamping = record.pfDamping[uiChain];
    pBody->mSBParams.uiNbPositionIterations = 1;
    pBody->mfCollisionMargin = record.pfCollisionMargin[uiChain];
    pBody->muiCollisionFlagsCollideObj = record.puiCollisionFlagsObj[uiChain];
    pBody->muiCollisionFlagsCollideEnv = record.puiCollisionFlagsEnv[uiChain];
    pBody->mbUpdateNeeded = true;
    pBody->SetOwner(&obj);

    const u32 uiBones = static_cast<u32>(chain.mpBonesID.size());
    pBody->AllocSpringParticles(uiBones);
    for (u32 j = 0; j < uiBones; ++j) {
        BUMatrix world;
        ANUtils::ComputeWorldMatrix(handler, pPose, chain.mpBonesID[j], &world);
        SBSpringParticle& particle = pBody->mSpringParticlesArray[j];
        particle.Place(world.Trans());
        // A chain of four bones gets masses 0, 1, 1 and 5. The test for the first particle comes
        // first, so a lone bone gets 0 rather than the heavier end mass.
        particle.SetMass(j == 0 ? 0.0f : j + 1 == uiBones ? kfLastMass : kfMass);
    }
    // This creation order is what LinkToPrevious and LinkToSecondPrevious compute; changing one
    // without the other would put rest lengths on the wrong links. The link that skips a particle
    // resists folding.
    for (u32 j = 1; j < uiBones; ++j) {
        pBody->CreateNewLink(j - 1, j);
        if (j >= 2)
            pBody->CreateNewLink(j - 2, j);
    }
    pBody->FinalizeInit();
    // Ties particle 0 to the chain's first bone with no offset. A chain of one bone has nothing to
    // swing and gets no anchor.
    if (uiBones > 1)
        pBody->ParticleAddChild({.uiObjUID = obj.GetHandle(),
                                 .pGetObjParams = nullptr,
                                 .uiFlags = kSBAnchorFlag_None,
                                 .uiParticleIdx = 0,
                                 .uiBoneAttachedID = chain.mpBonesID[0],
                                 .vLocalPos = kvZero});
}

void ANProceduralInertia::SetRestLengths(ANAnimationHandler& handler, const ANAnimBuffer& in)
{
    // Start of the current chain in the flat array: after a chain of 3 bones the next begins at 3,
    // and its bone 2 is entry 5.
    u32 uiFirst = 0;
    for (ANInertiaObjects& chain : mpInertiaObjects) {
        float pfLengths[kMaxLinks];
        std::fill(std::begin(pfLengths), std::end(pfLengths), kfKeepLength);
        BUVector3* pStored = &mpOriginalPositionObjSpace[uiFirst];
        const u32 uiBones = static_cast<u32>(chain.mpBonesID.size());
        for (u32 j = 0; j < uiBones; ++j) {
            const BoneID uiBone = chain.mpBonesID[j];
            // A bone absent from the pose keeps its stored position, and its links to its
            // predecessors keep the mark.
            if (uiBone >= in.uiBonesCount || !in.HasBone(uiBone))
                continue;
            mbAnimatedThisFrame = true;
            BUMatrix objSpace;
            ANUtils::ComputeObjSpaceMatrix(handler, in, uiBone, &objSpace);
            pStored[j] = objSpace.Trans();
            // The predecessor's entry was refreshed earlier in this loop if the pose has it, and
            // otherwise holds its last stored position.
            if (j >= 1)
                pfLengths[LinkToPrevious(j)] = Distance(pStored[j], pStored[j - 1]);
            if (j >= 2)
                pfLengths[LinkToSecondPrevious(j)] = Distance(pStored[j], pStored[j - 2]);
        }
        if (PSSoftBody* pBody = SoftBody(chain.mhSoftBody))
            pBody->SetLinkDistance(pfLengths);
        uiFirst += uiBones;
    }
}

void ANProceduralInertia::PullParticle(ANAnimationHandler& handler, ANInertiaObjects& chain,
                                       u32 uiBone, const BUVector3& vAnimated, float fWeight)
{
    PSSoftBody& body = *SoftBody(chain.mhSoftBody);
    SBSpringParticle& particle = body.mSpringParticlesArray[uiBone];
    // At weight 0.25 the particle moves 0.75 of the way to the animated point, and neither the
    // sphere nor the spring below applies.
    if (fWeight != 1.0f) {
        // A part of the way, with no speed of its own.
        particle.Place(particle.vPosition + (vAnimated - particle.vPosition) * (1.0f - fWeight));
        return;
    }
    const ANInertiaConstraint& joint = chain.mpInertiaConstraints[uiBone];
    if (joint.mfSphereConstraintRadius > 0.0f) {
        // The centre is the bone's starting place carried along by the object, so the sphere
        // follows the object and not the animation.
        const BUVector3 vCentre =
            (joint.mSpherePositionInLocalSpace * handler.GetObj().GetWorldMat()).Trans();
        // The collision margin narrows the sphere: radius 0.5 with margin 0.1 leaves 0.4. If
        // nothing is left, the particle is put at the centre.
        const float fRadius = joint.mfSphereConstraintRadius - body.mfCollisionMargin;
        const BUVector3 vOut = particle.vPosition - vCentre;
        if (!(fRadius >= 0.0f && SqrLength(vOut) < fRadius * fRadius))
            particle.vPosition =
                fRadius <= 0.0f ? vCentre : vCentre + NormalizedOr(vOut, kvAxisY, 0.0f) * fRadius;
    }
    const BUVector3 vError = vAnimated - particle.vPosition;
    const float fError2 = SqrLength(vError);
    // Errors up to 0.001 units add no force, which also keeps the division below away from zero.
    if (fError2 > 1e-6f) {
        const float fSpeed2 = SqrLength(particle.vVelocity);
        const float fSpeed = fSpeed2 > 1e-5f ? std::sqrt(fSpeed2) : 0.0f;
        // With an error of 0.5, a speed of 2 and mass 1 this is 0.5·80·0.25 − 0.5·2 = 9. The next
        // line scales the error vector to that length.
        const float fForce = (0.5f * sfConstantK * fError2 - sfConstantB * fSpeed) * particle.fMass;
        particle.vForceAccumulated += vError * (fForce / std::sqrt(fError2));
    }
}

// Turns the bone before uiBone so that it points at uiBone's particle, so uiBone must be at least
// 1. Parents are read from the output buffer, so the chain has to be handled from its root
// outward.
void ANProceduralInertia::TurnBone(ANAnimationHandler& handler, ANInertiaObjects& chain, u32 uiBone,
                                   ANAnimBuffer& out)
{
    PSSoftBody& body = *SoftBody(chain.mhSoftBody);
    SBSpringParticle& p = body.mSpringParticlesArray[uiBone];
    const BUVector3 q = body.mSpringParticlesArray[uiBone - 1].vPosition;
    const BoneID uiTurned = chain.mpBonesID[uiBone - 1];
    CMTransforms trs = ANProcUtils::CurrentTransform(handler, out, nullptr, uiTurned);
    if (muiFlags & kAnimInertia_UseConstraints) {
        ANProcTargetInfo target(handler, uiTurned, &out, kBoneIDNone);
        target.SetTarget(p.vPosition);
        (void)target.RotateChild(handler, chain.mpInertiaConstraints[uiBone - 1].mAnimConstraints,
                                 trs);
    } else {
        const BoneID uiParent = ANProcUtils::Parent(handler, uiTurned);
        BUMatrix parent;
        if (uiParent == kBoneIDNone)
            parent = ANProcObjectWorld(handler);
        else
            ANUtils::ComputeWorldMatrix(handler, &out, uiParent, &parent);
        // An orientation whose X axis runs from the particle to its child's, kept upright about
        // the parent's Z axis.
        const BUVector3 vZ = Normalized(BUVector3(parent.Row(2)));
        const BUVector3 d = p.vPosition - q;
        // The part of the direction square to the parent's Z axis. A direction along Z leaves
        // nothing, and the parent's X axis stands in so that the cross product below has a length.
        BUVector3 u = d - vZ * Dot(d, vZ);
        if (SqrLength(u) == 0.0f)
            u = BUVector3(parent.Row(0));
        const BUVector3 s = Normalized(Cross(vZ, u));
        BUVector3 v = d - s * Dot(d, s);
        if (SqrLength(v) == 0.0f)
            v = u;
        // For Z = (0,0,1) and d = (1,0,1), u is (1,0,0), s is (0,1,0), v is (1,0,1) and t comes
        // out along (−1,0,1): three axes square to each other with X along d.
        const BUVector3 t = Normalized(Cross(v, s));
        v = Normalized(v);
        BUMatrix3 local;
        const BUVector3 rows[3] = {v, s, t};
        // The axes are brought into the parent's space, since the bone's transform is stored
        // relative to its parent. Normalizing again removes any scale the parent has.
        for (u32 i = 0; i < 3; ++i)
            local[i] = NormalizedOr(parent.InverseTransformVector(rows[i]),
                                    BUMatrix3::Identity()[i], 0.0f);
        trs.rot = local.ToQuat();
    }
    if (muiFlags & kAnimInertia_Stretch)
        trs.trans = NormalizedOr(trs.trans, kvZero, 0.0f) * Distance(p.vPosition, q);
    // Has to precede the world matrix read below, which must already include the new rotation.
    ANProcUtils::WriteBone(out, uiTurned, trs);
    if (muiFlags & kAnimInertia_UseConstraints) {
        BUMatrix world;
        ANUtils::ComputeWorldMatrix(handler, &out, chain.mpBonesID[uiBone], &world);
        // The joint limit may have stopped the bone short of the particle, so the particle is
        // moved to where the child bone really lies. The next bone's turn then starts from that
        // point.
        p.vPosition = world.Trans();
    }
}

bool ANProceduralInertia::UpdateProc(ANAnimationHandler& handler, ANProcUpdate& update)
{
    SetRestLengths(handler, *update.pLeftBuffer);
    ANAnimBuffer& out = *update.pAnimBuffer;
    // TurnBone reads and writes the output buffer, so it needs the whole incoming pose there
    // first; bones outside the chains pass through unchanged.
    Buffer::Copy(out, *update.pLeftBuffer);
    const BUMatrix& world = handler.GetObj().GetWorldMat();
    u32 uiFirst = 0;
    for (ANInertiaObjects& chain : mpInertiaObjects) {
        const u32 uiBones = static_cast<u32>(chain.mpBonesID.size());
        if (!SoftBody(chain.mhSoftBody)) {
            // The index must advance for a skipped chain too, or later chains would read the
            // positions of the wrong bones.
            uiFirst += uiBones;
            continue;
        }
        // Starts at 1 because particle 0 is anchored and each pass turns bone j − 1. The pull
        // comes first, so the turn sees the particle's corrected position.
        for (u32 j = 1; j < uiBones; ++j) {
            if (mbAnimatedThisFrame)
                PullParticle(handler, chain, j,
                             world.TransformPoint(mpOriginalPositionObjSpace[uiFirst + j]),
                             update.fAnimWeight);
            TurnBone(handler, chain, j, out);
        }
        // The last bone has no particle beyond it to turn toward; it takes its predecessor's.
        if (uiBones > 1)
            ANProcUtils::WriteBone(
                out, chain.mpBonesID[uiBones - 1],
                ANProcUtils::CurrentTransform(handler, out, nullptr, chain.mpBonesID[uiBones - 2]));
        uiFirst += uiBones;
    }
    return true;
}
