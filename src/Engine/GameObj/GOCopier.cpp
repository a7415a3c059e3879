/*
 * Clones an object, and on request its children, into mCopies, then brings all the copies to life
 * in stages: hierarchy, resources and logic, initialisation, and last the handover to the object
 * manager. Until that handover the copier has to delete them itself if the cloning fails. mCopies
 * is not emptied, so a copier serves for one copy.
 */
#include "Engine/GameObj/GOCopier.h"

#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZHierarchy.h"
#include "Engine/Resources/RZResourceMgr.h"

GameObjHandle GOCopier::Copy(const BaseArgs* pLogicArgs, u32 uiFlags, u32 uiPackageID)
{
    return CopyWith(pLogicArgs, uiFlags, uiPackageID, nullptr);
}

GameObjHandle GOCopier::CopyAndSetHierarchy(const BaseArgs* pLogicArgs, ResourceHandle hHierarchy,
                                            u32 uiFlags, u32 uiPackageID)
{
    return CopyWith(pLogicArgs, uiFlags, uiPackageID, RZFromHandle<RZHierarchy>(hHierarchy));
}

GameObjHandle GOCopier::CopyWith(const BaseArgs* pLogicArgs, u32 uiFlags, u32 uiPackageID,
                                 RZHierarchy* pHierarchy)
{
    if (!GEEngineMgr::IsObjCopyAllowed(mpSrcObj))
        return kGameObjHandleInvalid;

    CloneTree(*mpSrcObj, nullptr, uiFlags, uiPackageID);
    // Half a hierarchy is of no use, and once the handles run out the last copy has none.
    if (mCopies.GetLast()->GetHandle() == 0) {
        for (const GOGameObj* pCopy : mCopies)
            delete pCopy;
        return kGameObjHandleInvalid;
    }

    // This comes before the logic is constructed, so that the logic finds the new hierarchy in
    // place.
    for (GOGameObj* pCopy : mCopies) {
        if (pHierarchy && pCopy->mGameObjType == kGameObjectType_3dObj)
            static_cast<GO3dObj*>(pCopy)->SetOwnHierarchy(pHierarchy);
    }

    // As in a load, all the logic exists before any of it is initialised.
    for (GOGameObj* pCopy : mCopies) {
        if (pCopy->HasAnyFlag(kGOFlag_Active))
            pCopy->LoadUsedResourcesDiscardableData(true, kResDiscardablePriority_Medium, true);
        pCopy->ConstructLogic(pCopy == mCopies[0] ? pLogicArgs : nullptr);
    }
    for (GOGameObj* pCopy : mCopies)
        pCopy->Init();
    // Adoption waits until each copy has been initialised.
    for (GOGameObj* pCopy : mCopies)
        gpGameObjMgrPtr->Adopt(pCopy);
    return mCopies[0]->GetHandle();
}

void GOCopier::CloneTree(const GOGameObj& source, GOGameObj* pParent, u32 uiFlags, u32 uiPackageID)
{
    // Nothing is appended after a copy without a handle, so the last entry alone tells CopyWith of
    // a failure. The topmost call has no parent and finds the list still empty, hence the first
    // test.
    if (pParent && mCopies.GetLast()->GetHandle() == 0)
        return;

    GOGameObj* pCopy = mCopies.Append(source.Clone());
    // In other cases the package stays as Clone left it.
    if (uiPackageID != kNoPackage &&
        gpPackageMgrPtr->IsChildOf(uiPackageID, source.muiPackageOwner))
        pCopy->SetPackage(uiPackageID);
    // A child keeps its place relative to its parent and hangs from the same bone as its source
    // did.
    if (pParent) {
        pCopy->mFrame.mLocalMat = source.mFrame.mLocalMat;
        pParent->AddChild(pCopy, source.GetParentBone());
    }
    pCopy->CopyPhysic(source);
    GODeactivableDistances distances;
    source.GetDeactivableDistances(distances);
    pCopy->SetDeactivableDistances(distances);
    if (!(uiFlags & kCopyFlag_WithChildren))
        return;

    // A new child comes first among its siblings, so the last is copied first.
    BUArray<const GOGameObj*> children(0, 16);
    for (const GOGameObj* pChild = source.GetFirstChild(); pChild;
         pChild = pChild->GetNextSibling()) {
        // A killed child is left out together with everything below it.
        if (!pChild->IsKilled())
            children.Append(pChild);
    }
    // Children A, B, C are copied as C, B, A, and each goes to the front, which restores A, B, C.
    for (u32 i = children.GetCount(); i-- > 0;)
        CloneTree(*children[i], pCopy, uiFlags, uiPackageID);
}
