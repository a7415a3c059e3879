/*
 * Deforms vertices on the processor and writes them in the big-endian layout that the GPU reads.
 * Each vertex is read through GRVertexReader, moved by its morph offset, carried along by its
 * bones in Skin and packed by Store. Morphing comes first because the offsets are added to the
 * vertex as it is stored, before any bone has moved it.
 */
#include "Engine/Graphics/GRSkinning.h"

#include "Engine/Graphics/GRVertexReader.h"

#include <cmath>
#include <cstring>

namespace {

constexpr u32 kBonesPerVertex = 4;
// A byte of 255 is a full weight, so four weights that add up to 255 keep the vertex's scale.
constexpr float kWeightUnit = 1.0f / 255.0f;

/// A row of a matrix in one register.
using Row = float __attribute__((vector_size(16)));

Row LoadRow(const BUMatrix& mat, u32 uiRow)
{
    Row row;
    std::memcpy(&row, mat.m[uiRow], sizeof(row));
    return row;
}

/// `pSkin` holds four places in the palette, then their weights.
void Skin(const u8* pSkin, std::span<const BUMatrix> palette, BUVector3& vPosition,
          BUVector3& vNormal)
{
    // The four matrices are blended into one first, so position and normal are each transformed
    // only once.
    Row right = {}, up = {}, at = {}, trans = {};
    for (u32 i = 0; i < kBonesPerVertex; ++i) {
        // The palette must not be empty, or size() - 1 would wrap round and the clamp would do
        // nothing. With 20 matrices, a stored 25 reads matrix 19.
        const BUMatrix& bone = palette[BUMin<size_t>(pSkin[i], palette.size() - 1)];
        const float fWeight = pSkin[kBonesPerVertex + i] * kWeightUnit;
        right += LoadRow(bone, 0) * fWeight;
        up += LoadRow(bone, 1) * fWeight;
        at += LoadRow(bone, 2) * fWeight;
        trans += LoadRow(bone, 3) * fWeight;
    }
    const Row position = right * vPosition.x + up * vPosition.y + at * vPosition.z + trans;
    // A normal is a direction, so the translation is left out.
    const Row normal = right * vNormal.x + up * vNormal.y + at * vNormal.z;
    vPosition = {position[0], position[1], position[2]};
    vNormal = {normal[0], normal[1], normal[2]};
}

void Store(const BUVector3& vPosition, const BUVector3& vNormal, u8* pOut)
{
    StoreBigEndian(pOut, vPosition.x);
    StoreBigEndian(pOut + 4, vPosition.y);
    StoreBigEndian(pOut + 8, vPosition.z);

    // Scaled bones and morphs stretch a normal, which then would not fit its bytes.
    const BUVector3 vUnit = NormalizedOr(vNormal, kvAxisY);
    u8* pNormal = pOut + kVtxPositionSize;
    pNormal[0] = static_cast<u8>(GRQuantizeNormal(vUnit.x));
    pNormal[1] = static_cast<u8>(GRQuantizeNormal(vUnit.y));
    pNormal[2] = static_cast<u8>(GRQuantizeNormal(vUnit.z));
    pNormal[3] = 0;
}

} // namespace

void GRDeformVertices(std::span<const u8> vertices, s32 iFormat, u32 uiStride,
                      std::span<const GRMorphOffset> offsets, std::span<const BUMatrix> palette,
                      u8* pOut)
{
    const GRVertexReader reader(vertices, iFormat, uiStride);
    const bool bNormals = iFormat & kVtxFormat_Normal;
    // The skin comes last in a vertex: position, normal, one float texture set and skin make 32
    // bytes, so it begins at 24.
    const u32 uiSkinOffset = CalculateStride(iFormat) - kVtxSkinSize;

    for (u32 i = 0, uiCount = reader.GetCount(); i < uiCount; ++i) {
        BUVector3 vPosition = reader.Position(i);
        BUVector3 vNormal = bNormals ? reader.Normal(i) : kvAxisY;
        if (!offsets.empty()) {
            // There must be one offset for each vertex, in the same order.
            vPosition += offsets[i].vPosition;
            vNormal += offsets[i].vNormal;
        }
        if (!palette.empty())
            Skin(&vertices[size_t{i} * uiStride + uiSkinOffset], palette, vPosition, vNormal);
        Store(vPosition, vNormal, pOut + size_t{i} * kGRDeformedVertexSize);
    }
}
