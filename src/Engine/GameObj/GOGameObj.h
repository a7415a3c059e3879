#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APIResourceTypes.h"
#include "BaseUtils/Containers/BUList.h"

class RZRefResourceArrayRef;

enum GOFlags_e : int {
    kGOFlag_Active = 0x1,
    kGOFlag_Killed = 0x20000000,
};

/// A thing in the world. It has a handle and a package, but no place, resources or logic yet.
class GOGameObj : public BUListNode<GOGameObj> {
public:
    GOGameObj();
    virtual ~GOGameObj();

    virtual void ResolveCRC() {}
    virtual void Init() {}
    void PostInit() {}
    void ConstructLogic() {}
    void TerminateLogic() {}
    void Kill() {}
    [[nodiscard]] virtual bool CanBeDeleted() const { return true; }

    /// The payload is only read during the call.
    virtual void SendMessage(u32 /*uiMessage*/, void* /*pData*/) const {}

    [[nodiscard]] RZRefResourceArrayRef* GetUsedResources() const { return nullptr; }
    void LoadUsedResourcesDiscardableData(bool, RZResDiscardablePriority_e, bool) {}
    void UnloadUsedResourcesDiscardableData(bool) {}

    /// For the objects that are drawn. A change from or to 0 also enters or leaves the clip tree.
    virtual void SetRenderCamMask(u32) {}

    [[nodiscard]] u32 GetPackagePausable() const { return 0xFFFFFFFF; }
    void SetPackagePaused(bool) {}

    [[nodiscard]] GameObjHandle GetHandle() const { return mhHandle; }

    int miGOFlags = 0;
    u16 muiPackageOwner = 0;
    GameObjectTypes_e mGameObjType = kGameObjectType_Base;

private:
    GameObjHandle mhHandle;
};
