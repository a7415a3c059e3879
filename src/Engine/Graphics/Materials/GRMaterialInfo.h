#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "Platform/Types.h"

class ANMaterialAnim;
class GRMaterial;
struct ANMaterialAnimResult;
struct Text3DInfo;

/// What one owner keeps for itself of a material, which all owners share. Main thread only.
struct MaterialInfoBase {
    static constexpr u8 kFlag_Enabled = 0x1;

    [[nodiscard]] bool IsEnabled() const { return uiFlags & kFlag_Enabled; }
    void SetEnabled(bool bEnabled)
    {
        uiFlags = bEnabled ? uiFlags | kFlag_Enabled : uiFlags & ~kFlag_Enabled;
    }

    ANMaterialAnim* pMaterialAnim = nullptr; ///< Owned.
    u8 uiFlags = 0;
    Text3DInfo* pText3DInfo = nullptr;                 ///< Owned.
    ANMaterialAnimResult* pSrcMatAnimResult = nullptr; ///< A copy in this frame's memory.
};

/// A 3D object's.
struct GeomMaterialInfo : MaterialInfoBase {
    BU_POOLED(GeomMaterialInfo, 16, 512, 256, kMemoryHeap_Main);

    static constexpr u8 kFlag_FullDistortion = 0x2;

    [[nodiscard]] bool IsFullDistortion() const { return uiFlags & kFlag_FullDistortion; }
    void SetFullDistortion(bool bFull)
    {
        uiFlags = bFull ? uiFlags | kFlag_FullDistortion : uiFlags & ~kFlag_FullDistortion;
    }

    u16 uiOverrideGeom = 0; ///< The material that is drawn in its place; at first itself.
    float fDistortionAlpha = 0.0f;
    float fDistortionIndex = 0.0f;
};

/// An environment's. After a swap, the material and the result are those of another record.
struct OctreeMaterialInfo : MaterialInfoBase {
    GRMaterial* pMaterial = nullptr;
    ANMaterialAnimResult** ppMatAnimResult = nullptr;
    const u8* pInstancesUVData = nullptr;
};
