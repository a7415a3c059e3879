#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Containers/BUOwned.h"
#include "BaseUtils/Math/BUFrame.h"
#include "BaseUtils/Multithread/BUSpinLock.h"

class RZGeometry;
class RZHierarchy;
struct GeomMaterialInfo;

enum GO3dObjShadowFlags_e : u32 {
    k3dObjShadowFlag_Receives = 0x2,
};

/// How an object takes part in shadows.
struct GOShadowSourceParams {
    u32 uiShadowFlags = 0; ///< GO3dObjShadowFlags_e
};

/// One geometry slot of a 3D object.
struct GO3dObjGeomInfo {
    RZGeometry* pGeometry = nullptr;  ///< The object holds a usage of it.
    BUHeapArray<float> pfMorphs = {}; ///< A weight for each morph target.

    /// For each material; null until the object first treats it in a way of its own.
    BUHeapArray<GeomMaterialInfo*> ppMaterialInfo = {};
    bool bDataAcquired = false; ///< Its second-stage data is owed a release.
};

/// What a 3D object is drawn with. An instance uses that of its source, and its own stays empty.
struct GO3dObjSourceInfo {
    static constexpr u32 kMaxLODs = 4;
    static constexpr float kNoOverride = -1.0f;

    RZHierarchy* pHierarchy = nullptr; ///< The object holds a usage of it.
    BUHeapArray<BUFrame> pFrames;      ///< By bone.
    BUHeapArray<GO3dObjGeomInfo> mpGeomList;

    /// Holds all slots in the present pose, in the object's space.
    BUSphere poseSphere = {};
    float pfLODDistanceOverrides[kMaxLODs] = {kNoOverride, kNoOverride, kNoOverride, kNoOverride};
    float mfCustomDistance = 0.0f; ///< Above 0, it stands in for the cameras' in update rates.
    GOShadowSourceParams shadowParams;

    /// Guards the LOD overrides, the slots and what is kept of their materials.
    BUSpinLockRE mSpinLockRE;
};
