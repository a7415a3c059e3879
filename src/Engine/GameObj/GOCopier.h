#pragma once

#include "API/APIGameObjRecords.h"
#include "API/APIResourceTypes.h"
#include "BaseUtils/Containers/BUArray.h"

class GOGameObj;
class RZHierarchy;

/// Copies one object, on the thread of the logic that asks. The copy stands where its source does,
/// but has no parent.
class GOCopier {
public:
    static constexpr u32 kNoPackage = 0xFFFF;

    explicit GOCopier(const GOGameObj* pSrcObj) : mpSrcObj(pSrcObj) {}

    /// The arguments, if any, replace those of the topmost copy's logic. A copy joins its source's
    /// package, or the given one if that depends on it. Invalid if no copy could be made.
    GameObjHandle Copy(const BaseArgs* pLogicArgs, u32 uiFlags, u32 uiPackageID);
    /// As Copy, and the 3D objects among the copies take the hierarchy that the handle names, as
    /// their own, with its rest pose. A handle that names no hierarchy leaves theirs.
    GameObjHandle CopyAndSetHierarchy(const BaseArgs* pLogicArgs, ResourceHandle hHierarchy,
                                      u32 uiFlags, u32 uiPackageID);

private:
    GameObjHandle CopyWith(const BaseArgs* pLogicArgs, u32 uiFlags, u32 uiPackageID,
                           RZHierarchy* pHierarchy);

    void CloneTree(const GOGameObj& source, GOGameObj* pParent, u32 uiFlags, u32 uiPackageID);

    const GOGameObj* mpSrcObj;
    BUArray<GOGameObj*> mCopies{0, 16}; ///< Parents first.
};
