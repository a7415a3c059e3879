// Reverb zones, the buses that they send to, and each emitter's sends.

#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Audio2/ADAudioKit.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GOZone.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

float EngineTime()
{
    return gpEngineMgrPtr->mEngineTimer.GetCurrentTime();
}

// A missing zone gives the invalid handle, which is also what an unused send holds, so the two
// compare equal in UpdateReverbToWwise.
GameObjHandle ZoneHandle(const GOZone* pZone)
{
    return pZone ? pZone->GetHandle() : kGameObjHandleInvalid;
}

bool HasReverb(const GOZone* pZone)
{
    return pZone && pZone->mZoneReverb2.uiReverbCRC != GOGameObj::kNoCRC;
}

} // namespace

// Zones and buses.

ADWwiseReverbRef* ADAudio2Mgr::FindActiveReverb(u32 uiBusCRC)
{
    // Unused slots carry kFree as their CRC, so a search for kFree gives the first unused slot.
    // Callers that want a real bus must rule kFree out themselves.
    for (ADWwiseReverbRef& bus : mLstReverbActive) {
        if (bus.uiWwiseReverbActiveCRC == uiBusCRC)
            return &bus;
    }
    return nullptr;
}

const ADWwiseReverbRef* ADAudio2Mgr::FindReverbBus(u32 uiBusCRC) const
{
    return const_cast<ADAudio2Mgr*>(this)->FindActiveReverb(uiBusCRC);
}

// Pushes the zone on the front of the bus's list. The zone must be on no list yet, since its pNext
// is overwritten and the rest of an old list would be lost.
void ADAudio2Mgr::LinkZoneToBus(ADReverbZoneRef& zone, ADWwiseReverbRef& bus)
{
    zone.pWwiseRef = &bus;
    zone.pNext = bus.pZoneList;
    bus.pZoneList = &zone;
}

void ADAudio2Mgr::UnlinkZone(ADReverbZoneRef& zone)
{
    if (!zone.pWwiseRef)
        return;
    // Walks the links rather than the zones, so the list head and a middle entry are taken out by
    // the same write: for A, B, C, removing B makes A's pNext point at C.
    ADReverbZoneRef** ppLink = &zone.pWwiseRef->pZoneList;
    while (*ppLink && *ppLink != &zone)
        ppLink = &(*ppLink)->pNext;
    if (*ppLink)
        *ppLink = zone.pNext;
    zone.pWwiseRef = nullptr;
    zone.pNext = nullptr;
}

// Takes the first entry without a zone, and gives false when the table is full. If the zone's bus
// is not active yet the entry stays unlinked, and ActivateReverb links it later.
bool ADAudio2Mgr::RegisterReverbZone(GOZone* pZone)
{
    for (ADReverbZoneRef& entry : mLstZoneReverb) {
        if (entry.pZone)
            continue;
        entry = {pZone, nullptr, nullptr};
        if (ADWwiseReverbRef* pBus = FindActiveReverb(pZone->mZoneReverb2.uiReverbCRC);
            pBus && pZone->mZoneReverb2.uiReverbCRC != ADWwiseReverbRef::kFree)
            LinkZoneToBus(entry, *pBus);
        return true;
    }
    return false;
}

void ADAudio2Mgr::UnregisterReverbZone(GOZone* pZone)
{
    // The listeners keep plain zone pointers, which UpdateReverb2D hands on to be read, so they
    // must go when the zone does.
    for (AD2Listener& listener : mListeners) {
        for (GOZone*& pListenerZone : listener.mppReverbZones) {
            if (pListenerZone == pZone)
                pListenerZone = nullptr;
        }
    }
    for (ADReverbZoneRef& entry : mLstZoneReverb) {
        if (entry.pZone == pZone) {
            // Unlinked before it is cleared: the clearing wipes pWwiseRef and pNext, and the bus's
            // list would be left running through an empty entry.
            UnlinkZone(entry);
            entry = {};
        }
    }
}

// Counts one more user of the bus, which a DeActivateReverb has to balance. It is false for kFree
// and when no slot is left.
bool ADAudio2Mgr::ActivateReverb(u32 uiBusCRC)
{
    if (uiBusCRC == ADWwiseReverbRef::kFree)
        return false;
    if (ADWwiseReverbRef* pBus = FindActiveReverb(uiBusCRC)) {
        ++pBus->uiRefCount;
        // Zero means that no release is due, so a bus picked up again within its lifetime keeps
        // its slot, zones and callback.
        pBus->fEngineTimeLastUsed = 0.0f;
        return true;
    }
    ADWwiseReverbRef* pBus = FindActiveReverb(ADWwiseReverbRef::kFree);
    if (!pBus)
        return false;
    *pBus = {};
    pBus->uiWwiseReverbActiveCRC = uiBusCRC;
    pBus->uiRefCount = 1;
    for (ADReverbZoneRef& entry : mLstZoneReverb) {
        if (entry.pZone && entry.pZone->mZoneReverb2.uiReverbCRC == uiBusCRC)
            LinkZoneToBus(entry, *pBus);
    }
    ADKit::RegisterBusVolumeCallback(uiBusCRC, true);
    UpdateReverbPanningWithListeners(*pBus);
    return true;
}

void ADAudio2Mgr::DeActivateReverb(u32 uiBusCRC)
{
    if (uiBusCRC == ADWwiseReverbRef::kFree)
        return;
    ADWwiseReverbRef* pBus = FindActiveReverb(uiBusCRC);
    // An unsigned count of 0 would wrap if it were lowered, so a surplus call is ignored.
    if (!pBus || pBus->uiRefCount == 0)
        return;
    // The last user only starts the clock; UpdateReverbState frees the slot later, which spares a
    // bus that is soon used again from being set up anew.
    if (--pBus->uiRefCount == 0)
        pBus->fEngineTimeLastUsed = EngineTime();
}

void ADAudio2Mgr::ReleaseReverbBus(ADWwiseReverbRef& bus)
{
    // UnlinkZone moves the list head on, which is what ends this loop. The zones stay registered
    // and are linked again at the next activation.
    while (ADReverbZoneRef* pZone = bus.pZoneList)
        UnlinkZone(*pZone);
    // Needs the bus's CRC, so it comes before the slot is marked free.
    ADKit::RegisterBusVolumeCallback(bus.uiWwiseReverbActiveCRC, false);
    bus.fEngineTimeLastUsed = 0.0f;
    bus.uiWwiseReverbActiveCRC = ADWwiseReverbRef::kFree;
}

void ADAudio2Mgr::UpdateReverbState()
{
    const bool bDisabled = muiFlags & kADMgrFlag_ReverbsDisabled;
    const float fNow = EngineTime();
    for (ADWwiseReverbRef& bus : mLstReverbActive) {
        if (bus.uiWwiseReverbActiveCRC == ADWwiseReverbRef::kFree || bus.uiRefCount != 0 ||
            bus.fEngineTimeLastUsed <= 0.0f)
            continue;
        // Idle buses go at once while reverbs are disabled. Those still in use are skipped above,
        // until their emitters have let go of them.
        if (bDisabled || fNow - bus.fEngineTimeLastUsed > kReverbBusLifetime)
            ReleaseReverbBus(bus);
    }
}

void ADAudio2Mgr::SetReverbActive(bool bActive)
{
    muiFlags =
        bActive ? muiFlags & ~kADMgrFlag_ReverbsDisabled : muiFlags | kADMgrFlag_ReverbsDisabled;
    muiFlags |= kADMgrFlag_ReverbStateChanged;
}

void ADAudio2Mgr::ApplyReverbVolumes(u32 uiBusCRC, u32 uiSpeakerMask, float* pfGains,
                                     u32 uiNbOutputs) const
{
    constexpr u32 k5Point1 = 0x60F;
    const ADWwiseReverbRef* pBus = FindReverbBus(uiBusCRC);
    if (uiSpeakerMask != k5Point1 || !pBus || !pfGains || uiNbOutputs < 2)
        return;
    // Writes two gains and leaves the others as they are: with 6 outputs these are entries 0 and
    // 7, the first of one row of six and the second of the next.
    pfGains[0] = pBus->fVolumes[0];
    pfGains[uiNbOutputs + 1] = pBus->fVolumes[1];
}

// The zones that hold a point: at most one per bus, the one of highest priority, and at most
// uiCount of them, the highest priorities, in the order in which they were placed.
void ADAudio2Mgr::GetZonesReverbFromPos2(const BUVector3& vPos, GOZone** ppOut, u32 uiCount) const
{
    // A null place is an empty one, and its entry in priorities means nothing. Places fill from
    // the front. uiCount must be at least 1, since place 0 is looked at for any zone found.
    std::fill_n(ppOut, uiCount, nullptr);
    BUArray<u32> priorities(uiCount, 1);
    priorities.SetCount(uiCount);
    for (const ADReverbZoneRef& entry : mLstZoneReverb) {
        GOZone* pZone = entry.pZone;
        if (!HasReverb(pZone) || !pZone->IsPointInZone(vPos))
            continue;
        const u32 uiPriority = pZone->mZoneReverb2.uiPriority;
        const u32 uiReverb = pZone->mZoneReverb2.uiReverbCRC;

        u32 uiPlace = uiCount;
        for (u32 i = 0; i < uiCount; ++i) {
            if (ppOut[i] && ppOut[i]->mZoneReverb2.uiReverbCRC == uiReverb)
                uiPlace = i;
        }
        if (uiPlace < uiCount) {
            // On equal priority the zone placed first stays.
            if (uiPriority > priorities[uiPlace]) {
                ppOut[uiPlace] = pZone;
                priorities[uiPlace] = uiPriority;
            }
            // Leaves even when the zone lost, so that a second zone of the same bus cannot take
            // another place.
            continue;
        }
        u32 uiLowest = 0;
        for (u32 i = 0; i < uiCount; ++i) {
            if (!ppOut[i]) {
                uiLowest = i;
                break;
            }
            if (priorities[i] < priorities[uiLowest])
                uiLowest = i;
        }
        // With two places held at priorities 5 and 3, a zone of 4 replaces the 3, while another of
        // 3 is dropped.
        if (!ppOut[uiLowest] || uiPriority > priorities[uiLowest]) {
            ppOut[uiLowest] = pZone;
            priorities[uiLowest] = uiPriority;
        }
    }
}

// Sends of one emitter.

void ADAudioObject::UpdateReverb()
{
    if (Is3D())
        UpdateReverb3D();
    else
        UpdateReverb2D();
}

void ADAudioObject::UpdateReverb3D()
{
    // Stays all null when the emitter has no path or reverbs are disabled; UpdateReverbToWwise
    // then ends the sends that are still open.
    GOZone* ppZones[kNbReverbSends] = {};
    const bool bEnabled = !(gpAudio2MgrPtr->GetFlags() & kADMgrFlag_ReverbsDisabled);
    if (!HasFlag(kADObjFlag_NoPath) && bEnabled)
        gpAudio2MgrPtr->GetZonesReverbFromPos2(mPosition, ppZones, kNbReverbSends);
    UpdateReverbToWwise(ppZones, mPosition);
}

void ADAudioObject::UpdateReverb2D()
{
    const AD2Listener& listener = gpAudio2MgrPtr->GetListener(gpAudio2MgrPtr->Get2DListenerIndex());
    const bool bEnabled = !(gpAudio2MgrPtr->GetFlags() & kADMgrFlag_ReverbsDisabled);
    if (bEnabled && listener.muiGOHandle != kGameObjHandleInvalid) {
        // A 2D sound has the listener's zones, and fades by the listener's position instead of its
        // own.
        UpdateReverbToWwise(listener.mppReverbZones, listener.mVecListenerTrans);
        return;
    }
    GOZone* ppNone[kNbReverbSends] = {};
    UpdateReverbToWwise(ppNone, mPosition);
}

void ADAudioObject::UpdateReverbToWwise(GOZone* const* ppZones, const BUVector3& vPos)
{
    bool bWork = false;
    for (u32 i = 0; i < kNbReverbSends; ++i) {
        const GOZone* pZone = ppZones[i];
        // A zone with a fade distance needs work on each update even if the zones are the same,
        // because its level follows the position.
        bWork |= ZoneHandle(pZone) != mReverbs[i].hZone ||
                 (HasReverb(pZone) && pZone->mZoneReverb2.fFadeDistance > 0.0f);
    }
    if (!bWork)
        return;

    if (!HasReverb(ppZones[0])) {
        ADKit::SetAuxSends(mHandle, nullptr, 0);
        for (u32 i = 0; i < kNbReverbSends; ++i)
            ReleaseReverbSend(i);
        return;
    }

    bool bDirty = false;
    u32 uiCount = 0;
    for (u32 i = 0; i < kNbReverbSends && HasReverb(ppZones[i]); ++i) {
        const GOZone* pZone = ppZones[i];
        const GOZoneReverb& reverb = pZone->mZoneReverb2;
        const u32 uiPlace = uiCount++;
        bool bShared = false;
        for (u32 j = 0; j < uiPlace; ++j)
            bShared |= mReverbs[j].reverb.auxBusID == reverb.uiReverbCRC;
        if (bShared)
            continue;
        ADObjectReverbInfos& send = mReverbs[uiPlace];
        if (send.hZone != pZone->GetHandle()) {
            ReleaseReverbSend(uiPlace);
            gpAudio2MgrPtr->ActivateReverb(reverb.uiReverbCRC);
            send.hZone = pZone->GetHandle();
            send.reverb.auxBusID = reverb.uiReverbCRC;
            bDirty = true;
        }
        float fLevel = 1.0f;
        // The level rises from 0 at the zone's edge to 1 at the fade distance. With a fade of 4
        // and an edge 1 away, 1 < 16 gives sqrt(1) / 4 = 0.25. Comparing squares avoids the root
        // further in.
        if (reverb.fFadeDistance > 0.0f) {
            const float fSqr = NearestSqrDistFromAudioZone(pZone, vPos);
            if (fSqr < reverb.fFadeDistance * reverb.fFadeDistance)
                fLevel = std::sqrt(fSqr) / reverb.fFadeDistance;
        }
        fLevel *= gpAudio2MgrPtr->mfGlobalReverbFactor;
        if (fLevel != send.reverb.fControlValue) {
            send.reverb.fControlValue = fLevel;
            bDirty = true;
        }
    }
    for (u32 i = uiCount; i < kNbReverbSends; ++i) {
        if (mReverbs[i].hZone != kGameObjHandleInvalid) {
            ReleaseReverbSend(i);
            bDirty = true;
        }
    }
    if (!bDirty)
        return;
    ADKit::AuxSend sends[kNbReverbSends];
    for (u32 i = 0; i < uiCount; ++i)
        sends[i] = {mReverbs[i].reverb.auxBusID, mReverbs[i].reverb.fControlValue};
    ADKit::SetAuxSends(mHandle, sends, uiCount);
}

// Squared distance on the ground plane from the point to the zone's bottom outline; height plays
// no part, and inside and outside are not told apart. Without points it stays FLT_MAX, which the
// caller's fade test takes as full level.
float ADAudioObject::NearestSqrDistFromAudioZone(const GOZone* pZone, const BUVector3& vPos)
{
    const BUVector3 vZonePos = pZone->GetWorldPos();
    const float fX = vPos.x - vZonePos.x;
    const float fZ = vPos.z - vZonePos.z;
    const std::span<const BUVector3> points(pZone->mpvLocalBottomPts.data(),
                                            pZone->mpvLocalBottomPts.GetCount());
    float fBest = FLT_MAX;
    for (size_t i = 0; i < points.size(); ++i) {
        // The first edge runs from the last point to the first, which closes the outline.
        const BUVector3& a = points[i == 0 ? points.size() - 1 : i - 1];
        const BUVector3& b = points[i];
        const float fEdgeX = b.x - a.x;
        const float fEdgeZ = b.z - a.z;
        // Clamping keeps the nearest point on the edge: from (0, 0) to (4, 0), the point (6, 3)
        // gives 24 / 16 = 1.5, held to 1, so the squared distance is 4 + 9 = 13. The small term
        // avoids a division by zero when both ends coincide.
        const float fT = std::clamp(((fX - a.x) * fEdgeX + (fZ - a.z) * fEdgeZ) /
                                        (fEdgeX * fEdgeX + fEdgeZ * fEdgeZ + 0.000001f),
                                    0.0f, 1.0f);
        const float fDX = fX - (a.x + fT * fEdgeX);
        const float fDZ = fZ - (a.z + fT * fEdgeZ);
        fBest = std::min(fBest, fDX * fDX + fDZ * fDZ);
    }
    return fBest;
}
