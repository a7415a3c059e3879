/*
 * Serialises a soft mesh into one block of bytes: the vertex map, the particles, the links, then
 * the triangles. Particles and links are both worked out from the same triangle list, so its order
 * and corner numbers shape all three parts.
 */
#include "DiscWriter/DWSoftMesh.h"

#include <algorithm>
#include <set>

namespace {

constexpr size_t kMaxSurfacesPerParticle = 6;
constexpr u16 kFullParticleWeight = 0xFFFF;
constexpr u8 kFullBoneWeight = 0xFF;

void WriteVertices(const DWSoftMesh& mesh, DWBytes& out)
{
    // Entries collect here because their total has to precede them. A vertex on a particle takes
    // one entry and a vertex in a triangle three, so one of each gives the records (0, 1) and (1,
    // 3) and a total of 4.
    DWBytes map;
    u16 uiNbEntries = 0;
    for (const auto& [uiIndex, vWeights] : mesh.vertices) {
        const bool bOnParticle = vWeights == kvZero;
        const u16 uiCount = bOnParticle ? 1 : 3;
        out.U16(uiNbEntries).U16(uiCount).U32(bOnParticle ? 0 : uiIndex);
        uiNbEntries += uiCount;
        if (bOnParticle) {
            map.U16(uiIndex).U16(kFullParticleWeight);
            continue;
        }
        for (u32 k = 0; k < 3; ++k)
            map.U16(mesh.triangles.at(uiIndex)[k])
                .U16(BUFloatToInt<u16>(vWeights[k] * kFullParticleWeight + 0.5f));
    }
    out.U32(uiNbEntries).Bytes(map);
}

void WriteParticle(const DWSoftMesh& mesh, size_t uiIndex, DWBytes& out)
{
    // Holds the first six triangles that use the particle, in list order; unused slots stay 0 and
    // the count tells them apart.
    std::array<u16, kMaxSurfacesPerParticle> surfaces{};
    u32 uiNbSurfaces = 0;
    for (u16 i = 0; i < mesh.triangles.size() && uiNbSurfaces < surfaces.size(); ++i) {
        if (std::ranges::count(mesh.triangles[i], uiIndex) != 0)
            surfaces[uiNbSurfaces++] = i;
    }
    const auto& [vPosition, fMass, uiBone] = mesh.particles[uiIndex];
    out.F32(vPosition.x).F32(vPosition.y).F32(vPosition.z).F32(fMass);
    out.U32(uiNbSurfaces).Array(surfaces).U8(uiBone).Zeros(3).U8(kFullBoneWeight).Zeros(3);
}

void WriteLinks(const DWSoftMesh& mesh, DWBytes& out)
{
    // Ordering each pair and keeping it in a set makes a shared edge one link: triangles 0-1-2 and
    // 2-1-3 give five links, not six.
    std::set<std::pair<u16, u16>> links;
    for (const auto& corners : mesh.triangles) {
        for (u32 k = 0; k < 3; ++k)
            links.insert(std::minmax(corners[k], corners[(k + 1) % 3]));
    }
    out.U32(static_cast<u32>(links.size()));
    for (const auto& [uiFirst, uiSecond] : links)
        out.U16(uiFirst).U16(uiSecond);
}

} // namespace

DWBytes DWSoftMesh::Bytes() const
{
    constexpr u32 kNbStaticParticles = 0, kNbSecondaryLinks = 0;
    DWBytes out;
    WriteVertices(*this, out);
    out.U32(kNbStaticParticles).U32(static_cast<u32>(particles.size()));
    for (size_t i = 0; i < particles.size(); ++i)
        WriteParticle(*this, i, out);
    WriteLinks(*this, out);
    out.U32(kNbSecondaryLinks).U32(static_cast<u32>(triangles.size()));
    for (const auto& corners : triangles)
        out.U32(corners[0]).U32(corners[1]).U32(corners[2]).F32(0.0f).F32(0.0f);
    return out;
}
