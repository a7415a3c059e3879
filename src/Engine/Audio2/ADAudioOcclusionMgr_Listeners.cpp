/*
 * Follows each listener's game object once a frame and passes on what changed. UpdateListeners
 * resolves the object, lets FollowListenerObject compare its matrix with the stored pose, then
 * refreshes reverb zones, occlusion nodes and the sound engine's listener as needed. The dirty
 * counters record changes for readers elsewhere, and mbChangesInOcclusionMap is consumed at the
 * end of the pass.
 */
#include "BaseUtils/Math/BUMatrix.h"
#include "Engine/Audio2/AD2Listener.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Audio2/ADAudioOcclusionMgr.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"

#include <cmath>

namespace {

constexpr float kEpsilon = 1e-4f;

// Compares each axis by itself, so tiny jitter does not count as a change.
bool Differs(const BUVector3& a, const BUVector3& b)
{
    return std::fabs(a.x - b.x) > kEpsilon || std::fabs(a.y - b.y) > kEpsilon ||
           std::fabs(a.z - b.z) > kEpsilon;
}

const GOGameObj* ResolveListener(GameObjHandle hObj)
{
    return hObj == kGameObjHandleLastFound ? nullptr : gpGameObjMgrPtr->GetObj(hObj);
}

void FindReverbZones(AD2Listener& listener)
{
    // With reverbs disabled the slots are emptied, so zones found earlier do not linger.
    if (gpAudio2MgrPtr->GetFlags() & kADMgrFlag_ReverbsDisabled) {
        for (GOZone*& pZone : listener.mppReverbZones)
            pZone = nullptr;
    } else {
        gpAudio2MgrPtr->GetZonesReverbFromPos2(listener.mVecListenerTrans, listener.mppReverbZones,
                                               AD2Listener::kNbReverbZones);
    }
}

} // namespace

void ADAudioOcclusionMgr::FollowListenerObject(AD2Listener& listener, const BUMatrix& world,
                                               const BUVector3* pBodyVelocity, float fDeltaT,
                                               bool& bMoved, bool& bTurned)
{
    // Without elapsed time no move is reported, which also protects the division below. The stored
    // position stays as it was, so the shift is picked up on a later frame.
    bMoved = fDeltaT > 0.0f && Differs(world.Trans(), listener.mVecListenerTrans);
    if (bMoved) {
        if (!pBodyVelocity) {
            // Must be computed before the stored position is overwritten. A step of 0.5 units in
            // 0.02 seconds gives 25 units per second.
            const BUVector3 velocity = (world.Trans() - listener.mVecListenerTrans) / fDeltaT;
            if (Differs(velocity, listener.mListenerVelocity)) {
                listener.mListenerVelocity = velocity;
                ++listener.muiListenerVelocityDirtyCount;
            }
        }
        listener.mVecListenerTrans = world.Trans();
        // A move and a turn in the same call raise this counter twice, so only a difference in its
        // value has meaning, not the amount.
        ++listener.muiListenerPositionDirtyCount;
    } else if (!pBodyVelocity && listener.mListenerVelocity != BUVector3(0.0f)) {
        listener.mListenerVelocity = BUVector3(0.0f);
        ++listener.muiListenerVelocityDirtyCount;
    }
    if (pBodyVelocity && Differs(*pBodyVelocity, listener.mListenerVelocity)) {
        listener.mListenerVelocity = *pBodyVelocity;
        ++listener.muiListenerVelocityDirtyCount;
    }

    // A turn about the forward axis changes only the up vector, and turns the panning too.
    bTurned = Differs(world.At(), listener.mVecListenerAt) ||
              Differs(world.Up(), listener.mVecListenerUp);
    if (bTurned) {
        listener.mVecListenerAt = world.At();
        listener.mVecListenerUp = world.Up();
        ++listener.muiListenerPositionDirtyCount;
    }
}

bool ADAudioOcclusionMgr::UpdateListeners(float fDeltaT, AD2Listener* pListeners)
{
    bool bResult = false;
    bool bMovedOrTurned = false;
    for (u32 l = 0; l < kADNbListeners; ++l) {
        AD2Listener& listener = pListeners[l];
        if (listener.muiGOHandle == kGameObjHandleInvalid)
            continue;
        const GOGameObj* pObj = ResolveListener(listener.muiGOHandle);
        // A listener whose object is gone is reset and takes no further part in this pass or its
        // result.
        if (!pObj) {
            listener.Reset();
            ++listener.muiListenerObjectDirtyCount;
            continue;
        }

        const PSRigidBodyGO* pBody = pObj->GetPhysic();
        bool bMoved = false;
        bool bTurned = false;
        FollowListenerObject(listener, pObj->GetWorldMat(),
                             pBody ? &pBody->mLinearVelocity : nullptr, fDeltaT, bMoved, bTurned);
        if (bMoved)
            FindReverbZones(listener);
        // Called even for a listener at rest, because a map change alone requires new rays.
        UpdateListenerNodes(l, bMoved, listener.mVecListenerTrans);
        if (mbChangesInOcclusionMap)
            ++listener.muiListenerPositionDirtyCount;
        if (bMoved || bTurned) {
            gpAudio2MgrPtr->SetWwiseListenerPos(l, listener.mVecListenerTrans,
                                                listener.mVecListenerAt, listener.mVecListenerUp);
            UpdateListenerReverbPanning(listener);
        }
        // A turn alone does not make the result true, but it does refresh the reverb panning
        // below.
        bResult |= bMoved || mbChangesInOcclusionMap;
        bMovedOrTurned |= bMoved || bTurned || mbChangesInOcclusionMap;
    }
    // Cleared only after the loop; doing it earlier would hide the map change from the remaining
    // listeners.
    mbChangesInOcclusionMap = false;
    if (bMovedOrTurned)
        gpAudio2MgrPtr->UpdateReverbPanningWithListeners();
    return bResult;
}
