/*
 * Keeps timed animation events in a small fixed array that hangs on a 3D object as a component and
 * is made on first request. An invalid handle is what marks a slot as free, so HasAny and FindFree
 * test nothing else. Each slot owns its event data, which goes when the slot is freed or the whole
 * set is destroyed.
 */
#include "Engine/Animation/ANAnimEvents.h"

#include "Engine/GameObj/GO3dObjBC.h"

void GLAnimEvents::Slot::Free()
{
    mhAnimKFsHandle = kResourceHandleInvalid;
    // The pointer is cleared as well, so the destructor, which frees every slot again, cannot
    // release the same block twice.
    BUFree(std::exchange(mAnimEventData.pEventData, nullptr));
}

GLAnimEvents::~GLAnimEvents()
{
    for (Slot& slot : mSlots)
        slot.Free();
}

bool GLAnimEvents::HasAny() const
{
    for (const Slot& slot : mSlots) {
        if (slot.mhAnimKFsHandle != kResourceHandleInvalid)
            return true;
    }
    return false;
}

GLAnimEvents::Slot* GLAnimEvents::FindFree()
{
    for (Slot& slot : mSlots) {
        if (slot.mhAnimKFsHandle == kResourceHandleInvalid)
            return &slot;
    }
    return nullptr;
}

void GLAnimEvents::RemoveAnim(ResourceHandle hAnim)
{
    for (Slot& slot : mSlots) {
        if (slot.mhAnimKFsHandle == hAnim)
            slot.Free();
    }
}

GLAnimEvents* GLAnimEvents::Find(const GO3dObjBC& obj)
{
    return obj.m3dObjComponents.GetComponentValue<GLAnimEvents*>(k3dObjComponent_AnimEvents);
}

GLAnimEvents& GLAnimEvents::GetOrCreate(GO3dObjBC& obj)
{
    if (GLAnimEvents* pEvents = Find(obj))
        return *pEvents;
    auto* pEvents = new GLAnimEvents();
    obj.m3dObjComponents.SetComponentValue(k3dObjComponent_AnimEvents, pEvents);
    return *pEvents;
}

void GLAnimEvents::Destroy(GO3dObjBC& obj)
{
    delete Find(obj);
    if (obj.m3dObjComponents.HasComponent(k3dObjComponent_AnimEvents))
        obj.m3dObjComponents.RemoveComponent(k3dObjComponent_AnimEvents);
}
