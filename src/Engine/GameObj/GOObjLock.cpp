/*
 * Creates an object's lock for its first user and deletes it with the last.
 */
#include "Engine/GameObj/GOObjLock.h"

#include "Engine/GameObj/GOGameObj.h"
#include "Platform/Assert.h"

GOObjLock::GOObjLock(GOGameObj& obj)
    : mComponents(obj.mComponentArray),
      mpSection(mComponents.GetOrAllocComponent<GOCriticalSectionRef>(kGOComponent_Lock, true))
{
    // Counted under the spin lock and before waiting, so a holder who leaves meanwhile does not
    // delete the section.
    ++mpSection->miRefCount;
    mComponents.ManualUnlock();
    mpSection->mCriticalSection.Enter();
}

GOObjLock::~GOObjLock()
{
    mpSection->mCriticalSection.Leave();
    mComponents.ManualLock();
    BUAssert(mpSection->miRefCount > 0);
    if (--mpSection->miRefCount > 0) {
        mComponents.ManualUnlock();
        return;
    }
    mComponents.RemoveComponent(kGOComponent_Lock, true);
    delete mpSection;
}
