// The motion trails that a package gives a 3D object, and its slot in the trail manager.

#include "Engine/GameObj/GO3dObjBC.h"

#include "Engine/Graphics/FX/GRMotionTrailMgr.h"
#include "Engine/Graphics/FX/GRMotionTrailRecord.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Loading/LDChunk.h"

// Reads an object's trail descriptions while it loads and later turns them into a slot in the
// trail manager. LoadMotionTrail collects the records, passing over those of an instance or beyond
// the limit, and AttachMotionTrails hands them over. Instances copy the trails from their source's
// slot, whichever of the two is attached first. The remaining methods find the trails again
// through that slot and do nothing, or give zero, without one.
bool GO3dObjBC::LoadMotionTrail(LDChunk& chunk, BUStream& stream)
{
    // An instance takes its source's trails.
    if (muiSourceCRC != kNoCRC ||
        mMotionTrailLoadInfos.GetCount() >= GRMotionTrailRecord::kMaxPerObject)
        return true;

    LDPayload in = chunk.ReadPayload(stream);
    GRMotionTrailLoadInfo trail;
    if (!GRMotionTrailRecord::Decode(in, in.Version(), *this, trail))
        return BUFail("a 3D object's motion trail is malformed");
    mMotionTrailLoadInfos.Append(trail);
    return true;
}

void GO3dObjBC::AttachMotionTrails()
{
    if (!gpGraphicsMgrPtr)
        return;
    GRMotionTrailMgr& trails = gpGraphicsMgrPtr->mMotionTrailMgr;
    if (const GO3dObjBC* pSource = GetSource()) {
        // A source that has not made its trails yet gives them to its instances when it does.
        const int iSourceSlot = GRMotionTrailMgr::GetSlotOf(*pSource);
        if (iSourceSlot == GRMotionTrailMgr::kNoSlot)
            return;
        // The list is empty because the trails are copied from the source's slot.
        const int iSlot = GRMotionTrailMgr::Attach3dObj(*this, {});
        if (iSlot != GRMotionTrailMgr::kNoSlot)
            trails.CopyMotionTrails(iSlot, iSourceSlot);
        return;
    }
    if (mMotionTrailLoadInfos.IsEmpty())
        return;
    if (GRMotionTrailMgr::Attach3dObj(*this, mMotionTrailLoadInfos) == GRMotionTrailMgr::kNoSlot)
        return;
    // Runs only after the source has its slot, which each instance looks up. The recursion is one
    // level deep, since an instance takes the branch above.
    for (GO3dObjBC* pInstance = mpFirstInstance; pInstance; pInstance = pInstance->mpNextInstance)
        pInstance->AttachMotionTrails();
}

float GO3dObjBC::GetTrailSampleFrequency() const
{
    const int iSlot = GRMotionTrailMgr::GetSlotOf(*this);
    if (!gpGraphicsMgrPtr || iSlot == GRMotionTrailMgr::kNoSlot)
        return 0.0f;
    const GRMotionTrailMgr& trails = gpGraphicsMgrPtr->mMotionTrailMgr;
    float fFrequency = 0.0f;
    // The most demanding trail decides: frequencies of 30 and 60 give 60.
    for (u32 i = 0; i < trails.GetMotionTrailCount(iSlot); ++i)
        fFrequency = BUMax(fFrequency, trails.GetMotionTrail(iSlot, i)->GetSampleFreqForSS());
    return fFrequency;
}

void GO3dObjBC::SetRenderCamMask(u32 uiMask)
{
    GRClippableObjSphere::SetRenderCamMask(uiMask);
    const int iSlot = GRMotionTrailMgr::GetSlotOf(*this);
    if (!gpGraphicsMgrPtr || iSlot == GRMotionTrailMgr::kNoSlot)
        return;
    const GRMotionTrailMgr& trails = gpGraphicsMgrPtr->mMotionTrailMgr;
    // Trails carry a mask of their own and would otherwise keep the old one.
    for (u32 i = 0; i < trails.GetMotionTrailCount(iSlot); ++i)
        trails.GetMotionTrail(iSlot, i)->SetRenderCamMask(uiMask);
}
