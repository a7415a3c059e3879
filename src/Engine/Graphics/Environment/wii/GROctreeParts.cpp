/*
 * Works out what is drawn in place of one source mesh. An ordinary mesh leaves both buffers empty
 * and the count at 1, so GetDraw hands its draw back unchanged. For a text mesh the constructor
 * generates the glyph and shadow meshes, and the destructor returns their dynamic buffer space, so
 * no draw may be used after the object it came from is gone.
 */
#include "Engine/Graphics/Environment/wii/GROctreeParts.h"

#include "Engine/Graphics/Materials/GRMaterialInfo.h"
#include "Engine/Graphics/wii/GRDynBufferMgr.h"
#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Hud/Text3DInfo.h"

namespace {

constexpr u32 kMaxTextMeshes = HUDTxtMgr::kMaxText3DMeshes;

} // namespace

bool GROctreeParts::IsText(const GROctreeObjMesh& mesh)
{
    return mesh.pMaterialInfo->pMaterial->muiFlags & kMaterialFlag_Text3D;
}

GROctreeParts::GROctreeParts(const GROctreeObjMesh& source)
    : mMeshes(IsText(source) ? kMaxTextMeshes : 0), mTextures(mMeshes.GetCount())
{
    if (IsText(source))
        GenerateText(source);
}

GROctreeParts::~GROctreeParts()
{
    if (muiDynBufAllocSize > 0)
        gpDynBufMgr->Release(muiDynBufAllocSize);
}

void GROctreeParts::GenerateText(const GROctreeObjMesh& source)
{
    // A material that was swapped for a text material has no text of its own.
    Text3DInfo* pText = source.pMaterialInfo->pText3DInfo;
    // Overrides the default of 1, so a text material without a text yields no parts and nothing is
    // drawn.
    muiCount = 0;
    if (!pText)
        return;

    MMAutoWorkBuffer<u8*> vertexBuffers(kMaxTextMeshes), lists(kMaxTextMeshes);
    MMAutoWorkBuffer<u32> vertexCounts(kMaxTextMeshes), listSizes(kMaxTextMeshes);
    MMAutoWorkBuffer<s32> formats(kMaxTextMeshes);
    u32 uiNumDiffuseMeshes = 0;
    muiCount = HUDTxtMgr::GenerateText3D(
        source.iVertexFormat, 0, source.pVertexBuffer, source.displayList.data(),
        source.pMaterialInfo->pMaterial, pText, vertexBuffers.data(), vertexCounts.data(),
        lists.data(), listSizes.data(), mTextures.data(), formats.data(), muiNumShadowMeshes,
        uiNumDiffuseMeshes, muiDynBufAllocSize, pText->fTextOpacity);

    for (u32 i = 0; i < muiCount; ++i) {
        // The copy keeps the source's material record; only the geometry is replaced below.
        GROctreeObjMesh& mesh = mMeshes[i] = source;
        mesh.pVertexBuffer = vertexBuffers[i];
        mesh.iVertexFormat = formats[i];
        mesh.uiVertexCount = vertexCounts[i];
        mesh.displayList = {lists[i], listSizes[i]};
    }
}

GROctreeDraw GROctreeParts::GetDraw(u32 uiPart, GROctreeDraw draw) const
{
    if (!mMeshes.IsEmpty()) {
        draw.pMesh = &mMeshes[uiPart];
        draw.pText3DTexture = mTextures[uiPart];
        // With 2 shadow meshes, parts 0 and 1 get the shadow flag and part 2 onwards gets the
        // z-bias flag.
        draw.uiTextFlags =
            uiPart < muiNumShadowMeshes ? kMaterialRunTime_TextShadow : kMaterialRunTime_ZBias;
    }
    return draw;
}
