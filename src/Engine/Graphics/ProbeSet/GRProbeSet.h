#pragma once

#include "BaseUtils/Containers/BUDoubleList.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Math/BUMatrix3.h"
#include "BaseUtils/Math/BUShapes.h"
#include "Engine/Graphics/GRDelayedDeletion.h"

class BUStream;
class LDChunk;

struct CMProbeSetData {
    static constexpr u16 kFlag_NoBakedData = 0x1;

    BUAABB bBox;
    float fSqrFadeInRange;
    float fSqrFullyLitRange;
    BUVector3 vCellSize;
    u16 uiFlags;
    u16 uiNumProbes;
    u16 uiNumCellX, uiNumCellY, uiNumCellZ;
    u16 uiNumTetraHedra;
    u16 uiNumCHullInfos;
    u16 uiPlanesCount;
    u16 uiTreeNodesCount;
};

struct CMProbeSetTreeNode {
    u32 uiFlags;
    u8 uiData[8]; ///< As stored.
};

struct CMProbeSetTetraHedron {
    u16 uiProbeIdx[4];
    BUMatrix3 barycentricMtx;
};

struct CMProbeSetConvexHull {
    u16 uiPlaneIdx[6];
};

/// Baked light at scattered points of an environment, with cells and trees that lead to the four
/// points around a place. Owned by its package. This console keeps the tables but lights nothing
/// with them.
class GRProbeSet : public GRDelayedDeletion, public BUDoubleListNode<GRProbeSet> {
public:
    static constexpr u32 kBakedFloatsPerProbe = 12;

    [[nodiscard]] bool Load(LDChunk& chunk, BUStream& stream);

    CMProbeSetData mCMData{};
    BUHeapArray<u32> mppGridTrees; ///< For each cell, the index of its root in mpTrees.
    BUHeapArray<CMProbeSetTreeNode> mpTrees;
    BUHeapArray<BUPlane> mpPlanes;
    BUHeapArray<CMProbeSetTetraHedron> mpTetraHedra;
    BUHeapArray<CMProbeSetConvexHull> mpConvexHullInfos;
    BUHeapArray<BUVector3> mpProbePoints;
    BUHeapArray<float> mpfBakedData; ///< It may be empty.

    u32 muiOwnerPakID = 0;
    u32 muiIdxInPak = 0; ///< Of its environment.
    u32 muiProbeSetIdx = 0;
};
