// From a soft mesh's particles to the vertices that are drawn.

#include "Engine/Physic/SoftBody/SBMesh.h"

#include "BaseUtils/BUByteReader.h"
#include "Engine/Graphics/GRVertexFormat.h"
#include "Engine/Memory/MMWorkBuffer.h"

/// The curved surface over one triangle of particles. Each edge is a cubic through its two corners,
/// steered by a point before the first and a point after the second.
struct SBMesh::Patch {
    // Unit length, or zero for a triangle without area; ComputePatches and InterpolateVertex rely
    // on zero dropping out of their sums.
    BUVector3 vNormal;
    // Entry k of both arrays belongs to the edge from corner k to corner (k + 1) % 3.
    Vertex before[3];
    Vertex after[3];
};

namespace {

constexpr float kfParticleWeightUnit = 1.0f / 65535.0f;
constexpr float kfNormalScale = 64.0f;

/// Surface normals that sum to less than this cancel out: what is left has no reliable direction.
constexpr float kfMinParticleNormalSqrLength = 1e-8f;

// Turns `v` half a circle about the unit vector `vAxis`, so that the axis lies midway between `v`
// and the result: (0, 1, 0) about (0.6, 0.8, 0) gives (0.96, 0.28, 0). A zero `v` gives the axis
// itself.
BUVector3 Mirrored(const BUVector3& v, const BUVector3& vAxis)
{
    return NormalizedOr(vAxis * (2.0f * Dot(v, vAxis)) - v, vAxis);
}

/// Passes through `v1` at 0 and `v2` at 1.
BUVector3 Cubic(const BUVector3& v0, const BUVector3& v1, const BUVector3& v2, const BUVector3& v3,
                float fT)
{
    // The slope works out as v2 - v0 at 0 and v3 - v1 at 1, which is how the outer points steer a
    // curve that never reaches for them.
    const BUVector3 vA = v3 - v2 - v0 + v1;
    return ((vA * fT + (v0 - v1 - vA)) * fT + (v2 - v0)) * fT + v1;
}

void WriteVertex(u8* pOut, const BUVector3& vPosition, const BUVector3& vNormal)
{
    u8* pNormal = pOut + kVtxPositionSize;
    for (u32 i = 0; i < 3; ++i) {
        StoreBigEndian(pOut + i * sizeof(float), vPosition[i]);
        // Needs a normal of unit length: 1 is stored as 64 and -1 as -64, well within a signed
        // byte.
        pNormal[i] = static_cast<u8>(BUFloatToInt<s8>(vNormal[i] * kfNormalScale));
    }
    pNormal[3] = 0;
}

} // namespace

void SBMesh::SetupDynMesh(const BUMatrix& fromWorld, u8* pOut, float fShown)
{
    // Only part of the motion: each free particle is drawn that share of its way from its skinned
    // place, p' = s + fShown · (p − s), and goes back to where the simulation has it afterwards.
    const u32 uiNbFree = fShown < 1.0f ? mData.dynamicParticles.GetCount() : 0;
    // Empty when fShown is 1 or more, so both loops then do nothing. The positions are saved, not
    // worked back from the blend, which at fShown 0 no longer holds them.
    MMAutoWorkBuffer<BUVector3> simulated(uiNbFree);
    for (u32 i = 0; i < simulated.GetCount(); ++i) {
        const SBMeshDynamicParticle& stored = mData.dynamicParticles[i];
        BUVector3& vPosition = mSpringParticlesArray[i].vPosition;
        const BUVector3 vSkinned = GetSkinTransform(stored.skin).TransformPoint(stored.vPosition);
        simulated.data()[i] = vPosition;
        vPosition = vSkinned + (vPosition - vSkinned) * fShown;
    }
    WriteVertices(fromWorld, pOut);
    // Must follow WriteVertices, or the next step would start from the blended places. Only
    // positions return; vNormal keeps what ComputePatches found for the drawn shape.
    for (u32 i = 0; i < simulated.GetCount(); ++i)
        mSpringParticlesArray[i].vPosition = simulated.data()[i];
}

void SBMesh::WriteVertices(const BUMatrix& fromWorld, u8* pOut)
{
    constexpr u32 kStride = kVtxPositionSize + kVtxNormalSize;
    MMAutoWorkBuffer<Patch> patches(mData.surfaces.GetCount());
    // Comes before the loop because it also renews the particles' normals, which GetParticleVertex
    // and GetCorner read.
    ComputePatches(patches.Span());

    for (const SBMeshVertexToParticleInfo& info : mData.vertices) {
        const Vertex vertex =
            info.uiParticleCount == 1
                ? GetParticleVertex(mData.particleMap[info.uiStartIndex].uiParticleIndex)
                : InterpolateVertex(info, patches[info.uiSurfaceIndex]);
        const BUVector3 vPosition = fromWorld.TransformPoint(vertex.vPosition);
        // An interpolated normal is a weighted sum and the matrix may scale it, so its length is
        // restored only here, before it is packed into bytes.
        const BUVector3 vNormal = NormalizedOr(fromWorld.TransformVector(vertex.vNormal), kvAxisY);
        WriteVertex(pOut, vPosition, vNormal);
        // The back faces form a second full set behind the first, so `pOut` needs twice the room:
        // of 100 vertices, number 5 is repeated as 105.
        if (mb2SidedDuplicatedMesh)
            WriteVertex(pOut + mData.vertices.GetCount() * kStride, vPosition, -vNormal);
        pOut += kStride;
    }
}

SBMesh::Vertex SBMesh::GetCorner(const SBSpringParticleIndexedSurface& surface, u32 uiCorner) const
{
    // The remainder lets callers ask for corner k + 1 of the last edge: 3 is corner 0 again.
    const SBSpringParticle& particle = mSpringParticlesArray[surface.uiParticleIdx[uiCorner % 3]];
    return {particle.vPosition, particle.vNormal};
}

// Three passes, each needing the one before: surface normals, particle normals summed from them,
// then the steering points of each edge from both.
void SBMesh::ComputePatches(std::span<Patch> patches)
{
    for (u32 i = 0; i < patches.size(); ++i) {
        const auto Corner = [&](u32 k) { return GetCorner(mData.surfaces[i], k).vPosition; };
        // Corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give a normal along -Z. Swapping the operands
        // would turn the whole mesh inside out.
        const BUVector3 vArea = Cross(Corner(2) - Corner(0), Corner(1) - Corner(0));
        patches[i].vNormal = IsZero(SqrLength(vArea)) ? kvZero : Normalized(vArea);
    }

    for (u32 i = 0; i < mData.dynamicParticles.GetCount(); ++i) {
        const SBMeshDynamicParticle& stored = mData.dynamicParticles[i];
        BUVector3 vSum = kvZero;
        for (const u16 uiSurface : std::span(stored.pSurfacesIndex, stored.uiSurfaceCount))
            vSum += patches[uiSurface].vNormal;
        mSpringParticlesArray[i].vNormal =
            NormalizedOr(vSum, kvAxisY, kfMinParticleNormalSqrLength);
    }

    for (u32 i = 0; i < patches.size(); ++i) {
        Patch& patch = patches[i];
        for (u32 k = 0; k < 3; ++k) {
            const Vertex a = GetCorner(mData.surfaces[i], k),
                         b = GetCorner(mData.surfaces[i], k + 1);
            // Lies in the surface, square to the edge and as long. On a flat patch the crosses
            // below then give a - (b - a) and b + (b - a), so an edge from 0 to 1 is steered by -1
            // and 2 and stays straight.
            const BUVector3 vSide = Cross(b.vPosition - a.vPosition, patch.vNormal);
            const BUVector3 vBefore = Mirrored(patch.vNormal, a.vNormal);
            const BUVector3 vAfter = Mirrored(patch.vNormal, b.vNormal);
            patch.before[k] = {a.vPosition + Cross(vSide, vBefore), vBefore};
            patch.after[k] = {b.vPosition - Cross(vSide, vAfter), vAfter};
        }
    }
}

SBMesh::Vertex SBMesh::GetParticleVertex(u32 uiParticle) const
{
    // With 10 static particles, 12 is simulated particle 2, already in world space, while 9 is
    // static and gets its place from its bones here.
    if (const u32 uiNbStatic = mData.staticParticles.GetCount(); uiParticle >= uiNbStatic) {
        const SBSpringParticle& particle = mSpringParticlesArray[uiParticle - uiNbStatic];
        return {particle.vPosition, particle.vNormal};
    }
    const SBMeshStaticParticle& stored = mData.staticParticles[uiParticle];
    const BUMatrix transform = GetSkinTransform(stored.skin);
    return {transform.TransformPoint(stored.vPosition), transform.TransformVector(stored.vNormal)};
}

// Blends the three edge curves by the vertex's weights, then keeps only the part of the bulge that
// lies along the patch normal.
SBMesh::Vertex SBMesh::InterpolateVertex(const SBMeshVertexToParticleInfo& info,
                                         const Patch& patch) const
{
    const SBSpringParticleIndexedSurface& surface = mData.surfaces[info.uiSurfaceIndex];
    const auto Weight = [&](u32 k) {
        return mData.particleMap[info.uiStartIndex + k % 3].uiParticleWeight * kfParticleWeightUnit;
    };

    BUVector3 vFlat = kvZero, vCurved = kvZero, vNormal = kvZero;
    for (u32 k = 0; k < 3; ++k) {
        const float fEdgeWeight = Weight(k) + Weight(k + 1);
        // A vertex on corner 2 has no weight on the edge from 0 to 1, where the division would be
        // 0 / 0.
        if (IsZero(fEdgeWeight))
            continue;
        // Each weight counts in two edges, hence the half. Weights 0.5, 0.3 and 0.2 give shares
        // 0.4, 0.25 and 0.35, which sum to 1, and fT 0.375 on the first edge.
        const float fT = Weight(k + 1) / fEdgeWeight, fShare = 0.5f * fEdgeWeight;
        const Vertex a = GetCorner(surface, k), b = GetCorner(surface, k + 1);
        const Vertex &before = patch.before[k], &after = patch.after[k];
        vFlat += a.vPosition * Weight(k);
        vCurved += Cubic(before.vPosition, a.vPosition, b.vPosition, after.vPosition, fT) * fShare;
        vNormal += Cubic(before.vNormal, a.vNormal, b.vNormal, after.vNormal, fT) * fShare;
    }

    // Sliding along the surface would drag the texture with it.
    return {vFlat + patch.vNormal * Dot(patch.vNormal, vCurved - vFlat), vNormal};
}
