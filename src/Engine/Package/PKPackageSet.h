#pragma once

#include "API/APIPackageTypes.h"
#include "BaseUtils/Containers/BUBitArray.h"

/// One bit for each package ID, so that a walk over dependencies visits a shared one only once.
class PKPackageSet : public BUBitArray {
public:
    PKPackageSet() : BUBitArray(kMaxPackages, mWords) {}
    PKPackageSet(const PKPackageSet&) = delete;
    PKPackageSet& operator=(const PKPackageSet&) = delete;

    /// False if the ID was in the set already.
    bool Add(u32 uiPackageID)
    {
        const bool bNew = !Test(uiPackageID);
        Set(uiPackageID);
        return bNew;
    }

private:
    u32 mWords[BufferSize(kMaxPackages)] = {};
};
