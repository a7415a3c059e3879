#pragma once

#include "API/APISoftBodyTypes.h"
#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Containers/BUHandle.h"

class GOGameObj;
class PSSoftBody;

/// Makes, names and destroys the soft bodies. Owned by the engine root. Its operations take the
/// physics manager's lock, and are safe from logic that runs in the middle of a step.
class SBSoftBodyMgr {
public:
    static constexpr u32 kMaxSoftBodies = 128;
    static inline BUHandle<PSSoftBody, kMaxSoftBodies> sHandles;

    ~SBSoftBodyMgr();

    /// `pParams` is the kind's own record; a generic one has none. Returns the invalid handle if
    /// the kind or the record is unusable, or if all handles are taken.
    SoftBodyHandle CreateSpringSystem(SBSpringSystemTypes_e type, const void* pParams,
                                      SBCreationFlags_e uiCreationFlags);

    /// Ignores a stale handle.
    void DestroySpringSystem(SoftBodyHandle hSystem);

    /// Destroys those that the object owns, and unties the others from it.
    void RemoveAllSpringSystemsOfGO(const GOGameObj* pObj);

    [[nodiscard]] std::span<const SoftBodyHandle> GetHandles() const
    {
        return mSpringSystemHandles.Span();
    }

private:
    BUArray<SoftBodyHandle> mSpringSystemHandles{16, 8};
};

inline SBSoftBodyMgr* gpSoftBodyMgrPtr = nullptr;
