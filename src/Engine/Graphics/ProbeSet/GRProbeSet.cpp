/*
 * Reads a set of light probes from a chunk into GRProbeSet's tables. A fixed header comes first
 * and supplies the lengths of the tables that follow, so the reads must keep the order of the
 * stored data. They all share one reader, which holds on to a failure until the end, where Load
 * reports it once.
 */
#include "Engine/Graphics/ProbeSet/GRProbeSet.h"

#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/Loading/LDChunk.h"

namespace {

constexpr u32 kPaddingSize = 2 + 128;

void Decode(BUByteReader& in, CMProbeSetData& out)
{
    out.bBox = ReadAABB(in);
    out.fSqrFadeInRange = in.F32();
    out.fSqrFullyLitRange = in.F32();
    out.vCellSize = ReadVector3(in);
    out.uiFlags = in.U16();
    out.uiNumProbes = in.U16();
    out.uiNumCellX = in.U16();
    out.uiNumCellY = in.U16();
    out.uiNumCellZ = in.U16();
    out.uiNumTetraHedra = in.U16();
    out.uiNumCHullInfos = in.U16();
    out.uiPlanesCount = in.U16();
    out.uiTreeNodesCount = in.U16();
    in.Skip(kPaddingSize);
}

/// Every record here is as long in the file as in memory.
template <class T>
void ReadTable(BUByteReader& in, BUHeapArray<T>& table, u64 uiCount, auto decode)
{
    // A count that the remaining data cannot hold leaves the table as it was, before any memory is
    // asked for.
    if (!in.Expect(uiCount, sizeof(T)))
        return;
    table.Allocate(static_cast<u32>(uiCount));
    for (T& record : table)
        decode(record);
}

} // namespace

bool GRProbeSet::Load(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadPayload(stream);
    Decode(in, mCMData);

    // The first cast makes the whole product 64 bits wide; 2048 cells on each axis give 2 to the
    // power 33, which 32 bits cannot hold.
    const u64 uiCellCount = u64(mCMData.uiNumCellX) * mCMData.uiNumCellY * mCMData.uiNumCellZ;
    ReadTable(in, mppGridTrees, uiCellCount, [&](u32& uiRoot) {
        uiRoot = in.U32();
        // A root has to index mpTrees, which is read next, so it is checked against the header's
        // count.
        in.Require(uiRoot < mCMData.uiTreeNodesCount);
    });
    ReadTable(in, mpTrees, mCMData.uiTreeNodesCount, [&](CMProbeSetTreeNode& node) {
        node.uiFlags = in.U32();
        in.Array(node.uiData);
    });
    ReadTable(in, mpPlanes, mCMData.uiPlanesCount, [&](BUPlane& plane) { plane = ReadPlane(in); });
    ReadTable(in, mpTetraHedra, mCMData.uiNumTetraHedra, [&](CMProbeSetTetraHedron& tetra) {
        in.Array(tetra.uiProbeIdx);
        tetra.barycentricMtx = ReadMatrix3(in);
    });
    ReadTable(in, mpConvexHullInfos, mCMData.uiNumCHullInfos,
              [&](CMProbeSetConvexHull& hull) { in.Array(hull.uiPlaneIdx); });
    ReadTable(in, mpProbePoints, mCMData.uiNumProbes, [&](BUVector3& v) { v = ReadVector3(in); });

    // Without baked data a single word takes the table's place and mpfBakedData is not filled.
    // Otherwise 10 probes bring 120 floats.
    if (mCMData.uiFlags & CMProbeSetData::kFlag_NoBakedData) {
        in.Skip(sizeof(u32));
    } else {
        ReadTable(in, mpfBakedData, mCMData.uiNumProbes * kBakedFloatsPerProbe,
                  [&](float& fValue) { fValue = in.F32(); });
    }
    return in.Ok() || BUFail("a set of light probes is malformed");
}
