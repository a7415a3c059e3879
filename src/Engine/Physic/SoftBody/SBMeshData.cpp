/*
 * Decodes a stored soft mesh into arrays and checks the indices by which they refer to each other.
 * Load reads the bytes once, in a fixed order: ReadRecords sizes each array, and a Decode overload
 * or a lambda fills its records. Links and surfaces are rebased by particle counts, so both
 * particle arrays must be read before them. References to arrays that come later wait for the
 * IsValid overloads, once everything is read.
 */
#include "Engine/Physic/SoftBody/SBMeshData.h"

#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/Physic/Bodies/PSSoftBody.h"

#include <algorithm>

namespace {

// The sizes of the stored records.
constexpr u32 kVertexSize = 8;
constexpr u32 kMapEntrySize = 4;
// Two vectors of 12 bytes and 8 bytes of skin. Decode must consume exactly this much, or the next
// record starts at the wrong byte.
constexpr u32 kStaticParticleSize = 32;
constexpr u32 kDynamicParticleSize = 40;
constexpr u32 kLinkSize = 4;
constexpr u32 kSurfaceSize = 20;
constexpr u32 kSurfaceUVSize = 8;

template <class T, class DecodeFn>
void ReadRecords(BUByteReader& in, u32 uiCount, u32 uiRecordSize, BUHeapArray<T>& out,
                 DecodeFn Decode)
{
    // The count comes from the bytes themselves, so a refused one must return before it can size
    // an allocation.
    if (!in.Expect(uiCount, uiRecordSize))
        return;
    out.Allocate(uiCount);
    for (T& record : out)
        Decode(record);
}

void Decode(BUByteReader& in, SBMeshSkin& out)
{
    in.Array(out.uiBoneIndices);
    in.Array(out.uiBoneWeights);
}

void Decode(BUByteReader& in, SBMeshStaticParticle& out)
{
    out.vPosition = ReadVector3(in);
    out.vNormal = ReadVector3(in);
    Decode(in, out.skin);
    in.Require(IsFinite(out.vPosition) && IsFinite(out.vNormal));
}

void Decode(BUByteReader& in, SBMeshDynamicParticle& out)
{
    out.vPosition = ReadVector3(in);
    out.fMass = in.F32();
    out.uiSurfaceCount = in.U32();
    in.Array(out.pSurfacesIndex);
    Decode(in, out.skin);
    in.Require(IsFinite(out.vPosition) && out.uiSurfaceCount <= std::size(out.pSurfacesIndex));
}

bool IsValid(const SBMeshData& data, const SBMeshDynamicParticle& particle)
{
    return std::ranges::all_of(std::span(particle.pSurfacesIndex, particle.uiSurfaceCount),
                               [&](u32 uiSurface) { return uiSurface < data.surfaces.GetCount(); });
}

bool IsValid(const SBMeshData& data, const SBMeshVertexToParticleInfo& vertex)
{
    if (u32{vertex.uiStartIndex} + vertex.uiParticleCount > data.particleMap.GetCount())
        return false;
    // For three particles, InterpolateVertex takes only weights from the map and finds the corners
    // through the surface, so the surface index is checked and the map's particle indices are not.
    if (vertex.uiParticleCount != 1)
        return vertex.uiParticleCount == 3 && vertex.uiSurfaceIndex < data.surfaces.GetCount();
    return data.particleMap[vertex.uiStartIndex].uiParticleIndex <
           data.staticParticles.GetCount() + data.dynamicParticles.GetCount();
}

} // namespace

bool SBMeshData::Load(std::span<const u8> bytes, u32 uiVertexCount)
{
    BUByteReader in(bytes);
    const auto ToDynamic = [&](u32 uiParticle) {
        // An index below the static count wraps: with 10 static and 4 dynamic particles, 12
        // becomes 2, but 9 becomes 0xFFFFFFFF and fails the same comparison as 14.
        const u32 uiDynamic = uiParticle - staticParticles.GetCount();
        in.Require(uiDynamic < dynamicParticles.GetCount());
        return uiDynamic;
    };
    const auto DecodeParticle = [&](auto& out) { Decode(in, out); };
    const auto DecodeLink = [&](SBMeshLink& out) {
        out = {{ToDynamic(in.U16()), ToDynamic(in.U16())}};
    };

    ReadRecords(in, uiVertexCount, kVertexSize, vertices, [&](auto& out) {
        out = {in.U16(), in.U16(), in.U32()};
    });
    ReadRecords(in, in.U32(), kMapEntrySize, particleMap, [&](auto& out) {
        out = {in.U16(), in.U16()};
    });
    ReadRecords(in, in.U32(), kStaticParticleSize, staticParticles, DecodeParticle);
    ReadRecords(in, in.U32(), kDynamicParticleSize, dynamicParticles, DecodeParticle);
    ReadRecords(in, in.U32(), kLinkSize, primaryLinks, DecodeLink);
    ReadRecords(in, in.U32(), kLinkSize, secondaryLinks, DecodeLink);
    ReadRecords(in, in.U32(), kSurfaceSize, surfaces, [&](auto& out) {
        for (u32& uiCorner : out.uiParticleIdx)
            uiCorner = ToDynamic(in.U32());
        in.Skip(kSurfaceUVSize);
    });

    const auto IsRecordValid = [this](const auto& record) { return IsValid(*this, record); };
    // Ok comes first because IsValid spans uiSurfaceCount entries, a count that only the Require
    // in Decode has bounded. On false the arrays may be partly filled.
    return in.Ok() && dynamicParticles.GetCount() <= PSSoftBody::kMaxParticles &&
           std::ranges::all_of(dynamicParticles.Span(), IsRecordValid) &&
           std::ranges::all_of(vertices.Span(), IsRecordValid);
}
