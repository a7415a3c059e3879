#pragma once

#include "Engine/Resources/wii/RZGeometry_wii.h"

class LDPayload;

/// A mesh that can be drawn, in up to four levels of detail. Owned by the resource manager.
///
/// What the GPU reads is second-stage data. The description (materials, bone table, primitives)
/// is either loaded with the package or is second-stage data too; its counts are always known.
/// Readers on the main thread ask IsResLoadedQuick before they touch either.
class RZGeometry final : public RZGeometryImp {
public:
    BU_POOLED(RZGeometry, 16, 256, 16, kMemoryHeap_Custom);

    using RZGeometryImp::RZGeometryImp;

    bool Load(LDChunk& chunk, BUStream& stream) override { return LoadGeomInfo(chunk, stream); }
    void Unload() override;
    bool LoadDiscardableData(LDChunk& chunk, BUStream& stream, u64 uiDataOffset) override;
    bool UnloadDiscardableData() override;

private:
    [[nodiscard]] bool LoadGeomInfo(LDChunk& chunk, BUStream& stream);
    [[nodiscard]] bool LoadSubModels(LDChunk& chunk, BUStream& stream);
    [[nodiscard]] bool TakeCounts(const CMChunkGeomInfo& info, bool bSecondStage);
    [[nodiscard]] bool LoadTextureList(LDChunk& chunk, BUStream& stream);
    [[nodiscard]] bool LoadDescription(LDChunk& chunk, BUStream& stream,
                                       const CMChunkGeomInfo& info, LDPayload& materialNames);
    [[nodiscard]] bool LoadMaterials(LDChunk& chunk, BUStream& stream, RZGeomCursor& cursor,
                                     LDPayload& names);
    [[nodiscard]] bool LoadBoneTable(LDChunk& chunk, BUStream& stream, RZGeomCursor& cursor,
                                     u8 uiAnnouncedCount);
    [[nodiscard]] bool LoadMorphNames(LDChunk& chunk, BUStream& stream);
    void UnloadDescription();
};
