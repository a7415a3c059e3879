#pragma once

#include "API/APIModelRecords.h"
#include "BaseUtils/Containers/BUCRCTable.h"
#include "BaseUtils/Math/BUMatrix.h"
#include "Engine/Resources/RZResource.h"

class GRMaterial;

/// The portable part of a mesh: its bounds, its materials, and what it uses of other resources.
class RZGeometryBC : public RZResourceDiscardable {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_Geometry;
    static constexpr u32 kMaxLODs = 4;
    static constexpr u32 kNoIndex = 0xFFFFFFFF;

    RZGeometryBC(u32 uiCRC, bool bRegister);

    void ResolveCRC(u32 uiPackageId) override;
    void UnresolveCRC() override;
    void RequestSpecificSubResourcesLoad(RZResDiscardablePriority_e ePriority) override;
    void RequestSpecificSubResourcesUnload() override;
    [[nodiscard]] bool IsSpecificSubResourcesLoaded(bool bRecursive) const override;
    void UnloadMaterials_HACK_UNTIL_RZMaterial() override;

    /// Whether it can be drawn. Cheap enough for every frame: it asks the textures only until they
    /// have once been ready. Main thread.
    [[nodiscard]] bool IsResLoadedQuick();

    [[nodiscard]] u32 GetNbMaterials() const { return muiNbMaterials; }

    /// Empty, whatever the count says, while the description is not in memory.
    [[nodiscard]] std::span<GRMaterial* const> GetMaterials() const { return mppMaterials; }

    /// Null for an index that GetMaterials does not have.
    [[nodiscard]] GRMaterial* GetMaterial(u32 uiIndex) const
    {
        return uiIndex < mppMaterials.size() ? mppMaterials[uiIndex] : nullptr;
    }

    /// These give kNoIndex for an unknown name.
    [[nodiscard]] u32 FindMaterialIndexFromCRC(u32 uiCRC) const
    {
        return mMaterialsCRCTable.FindID(uiCRC);
    }
    [[nodiscard]] u32 FindMorphIndexFromCRC(u32 uiCRC, bool = false) const
    {
        return mMorphTargetsCRCTable.FindID(uiCRC);
    }

    /// Visits the materials that share a name, one a call. The iterator starts as kNoIndex.
    [[nodiscard]] u32 FindMaterialIndexFromCRC(u32 uiCRC, u32& uiIterator) const;

    BUSphere mBSphere = {};
    float mfLODDistances[kMaxLODs] = {}; ///< Where each LOD begins.
    u32 muiNbLODs = 0;
    u32 muiNbMaterials = 0;
    u32 muiNbSubModels = 0;
    u16 muiNbMorphTargets = 0;
    u16 muiNbSBMeshData = 0;
    u16 muiNbText3DData = 0;
    u8 muiSkinningBoneCount = 0;
    u8 muiMaxBoneCount = 0; ///< A hierarchy needs this many bones to pose it.

    /// The description, too, comes and goes with the second-stage data.
    bool mbAllDiscardable = true;

    // The description. What is not owned here lies in `mpData`, with the primitives.
    BUHeapArray<u8> mpData;
    std::span<GRMaterial*> mppMaterials;
    BUCRCTable<> mMaterialsCRCTable;
    std::span<u8> mpuiBoneToSkinningBoneTable; ///< By bone; 0 for one that is in a palette.
    BUHeapArray<u8> mOwnSkinTable; ///< That table, if the file does not announce its size.
    BUCRCTable<> mMorphTargetsCRCTable;

    BUHeapArray<SubModelInfo> mpSubModelInfos;
    BUHeapArray<RZResource*> mppSubModelGeo;

    /// The textures of materials that are not there yet to ask for them.
    BUHeapArray<u32> mpTextureCRCs;
    BUHeapArray<RZResource*> mppTextures;

    /// For the renderer to fill, with the bone matrices of an object that never moves.
    BUHeapArray<BUMatrix> mpStaticObj2Bone2World;

protected:
    void ReleaseMaterials();

private:
    bool mbShouldCheckRecursiveLoaded = true;
    bool mbResourcesAcquired = false; ///< The textures and sub-models are owed a release.
};
