#include "Engine/Physic/SoftBody/SBSoftBodyMgr.h"

#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/SoftBody/SBCloth.h"
#include "Engine/Physic/SoftBody/SBMesh.h"
#include "Engine/Physic/SoftBody/SBRope.h"
#include "Platform/Assert.h"

namespace {

template <class Kind, class Params>
PSSoftBody* BuildFrom(const void* pParams, SBCreationFlags_e uiCreationFlags)
{
    const auto* pRecord = static_cast<const Params*>(pParams);
    return pRecord && Kind::CanBuild(*pRecord) ? new Kind(uiCreationFlags, *pRecord) : nullptr;
}

PSSoftBody* Build(SBSpringSystemTypes_e type, const void* pParams,
                  SBCreationFlags_e uiCreationFlags)
{
    switch (type) {
    case kSBSpringSystemType_Generic: return new PSSoftBody(uiCreationFlags, type);
    case kSBSpringSystemType_Rope: return BuildFrom<SBRope, SBRopeParams>(pParams, uiCreationFlags);
    case kSBSpringSystemType_Cloth:
        return BuildFrom<SBCloth, SBClothParams>(pParams, uiCreationFlags);
    case kSBSpringSystemType_Mesh:
        return pParams ? SBMesh::Create(uiCreationFlags, *static_cast<const SBMeshParams*>(pParams))
                       : nullptr;
    default: return nullptr;
    }
}

} // namespace

SBSoftBodyMgr::~SBSoftBodyMgr()
{
    while (!mSpringSystemHandles.IsEmpty())
        DestroySpringSystem(mSpringSystemHandles.GetLast());
}

SoftBodyHandle SBSoftBodyMgr::CreateSpringSystem(SBSpringSystemTypes_e type, const void* pParams,
                                                 SBCreationFlags_e uiCreationFlags)
{
    const BUScopedLock lock(gpPhysicMgrPtr->mBroadPhaseCS);
    PSSoftBody* pSoftBody =
        sHandles.GetNbFree() != 0 ? Build(type, pParams, uiCreationFlags) : nullptr;
    if (!pSoftBody)
        return kSoftBodyHandleInvalid;

    if (!pSoftBody->IsQuick())
        gpPhysicMgrPtr->Register(pSoftBody, true);
    return mSpringSystemHandles.Append(sHandles.GetHandle(pSoftBody));
}

void SBSoftBodyMgr::DestroySpringSystem(SoftBodyHandle hSystem)
{
    const BUScopedLock lock(gpPhysicMgrPtr->mBroadPhaseCS);
    PSSoftBody* pSoftBody = sHandles.GetObj(hSystem);
    if (!pSoftBody)
        return;

    sHandles.FreeHandle(hSystem);
    const bool bListed = mSpringSystemHandles.Remove(hSystem);
    BUAssert(bListed); // Every live system's handle is on the list, once.

    // It may last to the end of a step, and nobody would tell it that an object has gone.
    pSoftBody->RemoveAllAnchors();
    pSoftBody->SetOwner(nullptr);
    gpPhysicMgrPtr->Destroy(pSoftBody);
}

void SBSoftBodyMgr::RemoveAllSpringSystemsOfGO(const GOGameObj* pObj)
{
    // Every object that dies comes here, and mostly there is nothing to lock for.
    if (mSpringSystemHandles.IsEmpty())
        return;

    // From the front, as the list is stepped: the last entry moves into the place of one that is
    // destroyed and is looked at next, so the survivors keep the order that the list gives them.
    const BUScopedLock lock(gpPhysicMgrPtr->mBroadPhaseCS);
    for (u32 i = 0; i < mSpringSystemHandles.GetCount();) {
        PSSoftBody* pSoftBody = sHandles.GetObj(mSpringSystemHandles[i]);
        BUAssert(pSoftBody); // A listed handle is freed only as it leaves the list.
        if (pSoftBody->GetOwner() == pObj) {
            DestroySpringSystem(mSpringSystemHandles[i]);
        } else {
            pSoftBody->RemoveAnchorsOf(pObj);
            ++i;
        }
    }
}
