#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Containers/BUList.h"
#include "Platform/GX/GXTypes.h"

class GROctree;
class GRReflectionPlane;

/// Lists the mirrors of all loaded environments. Owned by the graphics manager. The loading thread
/// registers them and the main thread unregisters them; neither gives way while the list is open.
class GRReflectionMgr {
public:
    ~GRReflectionMgr();

    void Init();

    void RegisterOctreeReflectionPlane(const GROctree* pOctree);

    /// Also frees them.
    void UnregisterReflectionPlane(const GROctree* pOctree);

    BUList<GRReflectionPlane> mReflectionPlaneList; ///< Newest first.

    /// 1024 x 1, with a step from 0 to 255 in the middle: it cuts away what is behind a mirror.
    GXTexObj mAlphaClippingTexObj{};

private:
    BUHeapArray<u8> mpuiAlphaClipping;
};
