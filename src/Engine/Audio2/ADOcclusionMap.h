#pragma once

#include "API/APIAudio2Types.h"
#include "BaseUtils/Containers/BUCRCTable.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Containers/BUList.h"
#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Math/BUShapes.h"
#include "Engine/Audio2/ADPropagationGraph.h"

class BUByteReader;
class BUStream;
class LDChunk;

/// The material of an occluding triangle: `fVolume` is the fraction of sound that passes it.
struct CMEnvSoundPrimAttrib {
    static constexpr u32 kStoredSize = 8;
    ADOcclusionMatFlags_e uiFlags;
    float fVolume;
};

/// An occluding triangle: its plane, corners, and one plane per edge, positive outside.
struct ADMeshColPrim {
    BUPlane Plane;
    BUVector3 Vertex[3];
    BUPlane Edges[3];
};

struct ADOcclusionPrim {
    static constexpr u32 kStoredSize = 108;
    const CMEnvSoundPrimAttrib* pAttrib;
    ADMeshColPrim mPrim;
    mutable u32 uiCount; ///< The last ray that tested it, so that no ray tests it twice.
};

/// A cell of the map's octree. An inner node names the cells of its present children; a leaf
/// names its triangles, as a run of the map's leaf entries.
struct ADOctreeNode {
    static constexpr u32 kFlag_Leaf = 0x100;
    static constexpr u32 kNoChild = 0xFFFFFFFF;

    [[nodiscard]] bool IsLeaf() const { return uiFlags & kFlag_Leaf; }
    [[nodiscard]] bool HasChild(u32 i) const { return uiFlags & (1u << i); }

    u32 uiFlags;      ///< Bit i: child i is there; kFlag_Leaf.
    BUVector3 origin; ///< The cell's centre.
    BUVector3 dims;   ///< Its half extents.
    u32 puiChilds[8]; ///< Node indices. Child i lies on the positive side of x, y, z by bits 1,
                      ///< 2, 4.
    u32 uiFirstPrim;  ///< Of a leaf, in the map's leaf entries.
    u32 uiNbPrims;
};

/// A segment from `origin` to `origin` + `ray`.
struct ADRayIntersectionIn {
    static constexpr u32 kFlag_FirstHit = 0x1; ///< Stop at the first triangle hit.
    BUVector3 origin;
    BUVector3 ray;
    u32 uiFlags = 0;
};

struct ADRayIntersectionOut {
    float fDistance;               ///< From the origin, in units.
    float fVolume;                 ///< Of the material hit.
    ADOcclusionMatFlags_e uiFlags; ///< Of the material hit.
};

inline constexpr u32 kADMaxRayHits = 4;

/// What blocks sound in one environment: triangles in an octree, each with a material that lets a
/// fraction of the sound through, and a graph of nodes along which sound goes round them.
///
/// Made by its package on the loading thread, which owns it; while its environment is active it
/// sits in the occlusion manager's list, and every query runs in the audio manager's update.
class ADOcclusionMapBC {
public:
    static constexpr u32 kChunkPrimCount = 1024;

    /// Reads the sub-chunks of the occlusion chunk whose header has just been read. False, with a
    /// reason, if they are cut short or name what is not there.
    [[nodiscard]] bool Load(LDChunk& chunk, BUStream& stream);

    /// Adds this map's hits after the `uiCount` already in `pOut`, up to `uiMax` in all.
    /// `fFirstContactK` (in and out) is the segment parameter of the nearest hit so far, and
    /// `firstContactPoint` that hit's position; both change only for a nearer hit.
    void CheckRayIntersection(const ADRayIntersectionIn& in, ADRayIntersectionOut* pOut,
                              u32& uiCount, u32 uiMax, u32 uiRayNumber,
                              BUVector3& firstContactPoint, float& fFirstContactK) const;

    /// The material's index, or -1.
    [[nodiscard]] int FindAudioOcclusionMatIndexFromCRC(u32 uiCRC, bool bUnused) const;
    /// Tells the occlusion manager when the flags change. Ignores a bad index.
    void AudioOcclusionMaterialSetFlags(u32 uiIndex, ADOcclusionMatFlags_e uiFlags);
    [[nodiscard]] const CMEnvSoundPrimAttrib* GetMaterial(u32 uiIndex) const
    {
        return uiIndex < muiNbAttribs ? &mpAttribs[uiIndex] : nullptr;
    }

    [[nodiscard]] u32 GetNbPrims() const { return muiNbPrims; }
    [[nodiscard]] u32 GetNbPrimChunks() const { return muiPrimChunkCount; }
    [[nodiscard]] u32 GetNbPrimsInChunk(u32 uiChunk) const { return mppPrims[uiChunk].GetCount(); }
    [[nodiscard]] const ADOcclusionPrim& GetPrim(u32 uiIndex) const
    {
        return mppPrims[uiIndex / kChunkPrimCount][uiIndex % kChunkPrimCount];
    }
    [[nodiscard]] u32 GetNbNodes() const { return muiNbNodes; }

    ADPropagationGraph mNodeGraph;

private:
    struct Info;

    bool LoadInfo(LDChunk& chunk, BUStream& stream, Info& info);
    bool LoadData(LDChunk& chunk, BUStream& stream, Info& info);
    bool LoadGraph(LDChunk& chunk, BUStream& stream);
    bool LoadPrimChunk(BUByteReader& in, u32 uiCount);
    /// Turns the node at a byte offset of the stored block, and those below it, into native
    /// nodes; returns its index, or kNoChild with a reason.
    u32 InitNode(BUByteReader block, u32 uiOffset, u32 uiDepth);

    void CheckNode(const ADOctreeNode& node, const ADRayIntersectionIn& in,
                   ADRayIntersectionOut* pOut, u32& uiCount, u32 uiMax, u32 uiRayNumber,
                   BUVector3& contactPoint, float& fContactK) const;
    void CheckRayIntersectionLeaf(const ADOctreeNode& leaf, const ADRayIntersectionIn& in,
                                  ADRayIntersectionOut* pOut, u32& uiCount, u32 uiMax,
                                  u32 uiRayNumber, BUVector3& contactPoint, float& fContactK) const;

    BUHeapArray<BUHeapArray<ADOcclusionPrim>> mppPrims; ///< Blocks of kChunkPrimCount.
    u32 muiPrimChunkCount = 0;
    u32 muiNbPrims = 0;
    BUHeapArray<CMEnvSoundPrimAttrib> mpAttribs;
    u32 muiNbAttribs = 0;
    BUCRCTable<> mAudioOcclusionMatCRCTable;
    BUHeapArray<ADOctreeNode> mpRoot; ///< The root first; empty for a map without octree.
    u32 muiNbNodes = 0;
    BUHeapArray<const ADOcclusionPrim*> mLeafPrims;
    u32 muiNbLeafPrims = 0;
};

using ADOcclusionMapImp = ADOcclusionMapBC;

class ADOcclusionMap final : public ADOcclusionMapImp, public BUListNode<ADOcclusionMap> {
public:
    BU_POOLED(ADOcclusionMap, 16, 16, 8, kMemoryHeap_Custom);
};
