/*
 * Serialises sets of light probes, each as one block of data: a header with bounds and counts, a
 * value for each cell, a single empty node, the tetrahedra with their weight matrices, the probes
 * and any baked light. DWProbeSets gathers the sets behind their count.
 */
#include "DiscWriter/DWProbeSet.h"

#include "DiscWriter/DWBytes.h"
#include "Engine/Loading/CMChunkTypes.h"

#include <stdexcept>

namespace {

constexpr u32 kUnusedHeaderBytes = 130;

void Vector(DWBytes& out, const BUVector3& v)
{
    out.F32(v.x).F32(v.y).F32(v.z);
}

/// Rows that take a point's offset from the fourth probe to its weights for the first three:
/// with the edges e_i = p_i − p_3 as rows of E, (p − p_3) = w · E, so w = (p − p_3) · E⁻¹.
void Barycentric(DWBytes& out, const BUVector3& e0, const BUVector3& e1, const BUVector3& e2)
{
    // The determinant is six times the signed volume, so at 0 the four probes lie in one plane and
    // E has no inverse. Either sign is accepted.
    const float fDet = Dot(e0, Cross(e1, e2));
    if (fDet == 0.0f)
        throw std::invalid_argument("a tetrahedron of light probes is flat");
    // These are the columns of E⁻¹, which the loop writes row by row. Edges of length 1 along x, y
    // and z give the identity.
    const BUVector3 columns[3] = {Cross(e1, e2) / fDet, Cross(e2, e0) / fDet, Cross(e0, e1) / fDet};
    for (u32 i = 0; i < 3; ++i)
        out.F32(columns[0][i]).F32(columns[1][i]).F32(columns[2][i]);
}

} // namespace

DWChunk DWProbeSet::Chunk() const
{
    if (!baked.empty() && baked.size() != probes.size())
        throw std::invalid_argument("light probes carry baked light all or none");

    DWBytes out;
    Vector(out, vMin);
    Vector(out, vMax);
    // Distances are stored squared: the defaults of 30 and 20 become 900 and 400.
    out.F32(fFadeInDistance * fFadeInDistance).F32(fFullyLitDistance * fFullyLitDistance);
    // The size of one cell: a box 12 long in x with 4 cells gives 3. A cell count of 0 would
    // divide by zero.
    Vector(out, {(vMax.x - vMin.x) / cells[0], (vMax.y - vMin.y) / cells[1],
                 (vMax.z - vMin.z) / cells[2]});
    out.U16(baked.empty() ? CMProbeSetData::kFlag_NoBakedData : 0);
    out.U16(static_cast<u16>(probes.size())).U16(cells[0]).U16(cells[1]).U16(cells[2]);
    out.U16(static_cast<u16>(tetrahedra.size())).U16(0).U16(0).U16(1); // No hulls or planes.
    out.Zeros(kUnusedHeaderBytes);

    // Each cell refers to node 0, the one written below; cells of {2, 3, 4} give 24 zeros.
    for (u32 i = 0; i < u32{cells[0]} * cells[1] * cells[2]; ++i)
        out.U32(0);
    out.U32(0).Zeros(8); // The one node.
    for (const auto& corners : tetrahedra) {
        for (const u16 uiProbe : corners)
            out.U16(uiProbe);
        // The fourth corner is the origin of the edges. at() throws if a corner names no probe.
        const BUVector3& vLast = probes.at(corners[3]);
        Barycentric(out, probes.at(corners[0]) - vLast, probes.at(corners[1]) - vLast,
                    probes.at(corners[2]) - vLast);
    }
    for (const BUVector3& vProbe : probes)
        Vector(out, vProbe);
    if (baked.empty())
        out.Zeros(4);
    for (const auto& light : baked) {
        for (const float fValue : light)
            out.F32(fValue);
    }
    return DWChunk(kCMChunkType_ProbeSet_Data, out);
}

DWChunk DWProbeSets(const std::vector<DWProbeSet>& sets)
{
    DWChunk group(kCMChunkType_ProbeSet_Group, {DWChunk::Count(static_cast<u32>(sets.size()))});
    for (const DWProbeSet& set : sets)
        group.Add(set.Chunk());
    return group;
}
