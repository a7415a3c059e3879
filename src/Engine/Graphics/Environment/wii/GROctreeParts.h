#pragma once

#include "Engine/Graphics/Environment/wii/GROctreePainter.h"
#include "Engine/Memory/MMWorkBuffer.h"

/// What is drawn for a mesh: itself or, if its material shows a text, the meshes of the glyphs and
/// of their shadow. Those last as long as this does, which lives on the main thread's stack.
class GROctreeParts {
public:
    explicit GROctreeParts(const GROctreeObjMesh& source);
    GROctreeParts(const GROctreeParts&) = delete;
    GROctreeParts& operator=(const GROctreeParts&) = delete;
    ~GROctreeParts();

    [[nodiscard]] static bool IsText(const GROctreeObjMesh& mesh);

    /// 0 for an empty text.
    [[nodiscard]] u32 GetCount() const { return muiCount; }

    /// Turns a draw of the source into one of a part.
    [[nodiscard]] GROctreeDraw GetDraw(u32 uiPart, GROctreeDraw draw) const;

private:
    void GenerateText(const GROctreeObjMesh& source);

    MMAutoWorkBuffer<GROctreeObjMesh> mMeshes; ///< Empty unless it is a text.
    MMAutoWorkBuffer<RZTexture*> mTextures;
    u32 muiCount = 1;
    u32 muiNumShadowMeshes = 0; ///< They come first.
    u32 muiDynBufAllocSize = 0;
};
