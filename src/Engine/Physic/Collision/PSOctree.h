#pragma once

#include "BaseUtils/BUByteReader.h"
#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Math/BUShapes.h"

#include <array>
#include <bit>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/// Child i covers the positive half of the box along x, y and z where bit 0, 1 and 2 of i is set.
struct PSOctreeNode {
    static constexpr u32 kChildrenMask = 0xFF;
    static constexpr u32 kLeafBit = 0x100;

    [[nodiscard]] bool IsLeaf() const { return uiFlags & kLeafBit; }
    [[nodiscard]] bool HasChild(u32 uiOctant) const { return uiFlags >> uiOctant & 1; }

    u32 uiFlags;
    BUBox box;
    u32 uiIndex; ///< A leaf's number, or else the first of the node's children, which lie in a row.
};

/// Makes rays enter octree nodes one axis after another, as on hosts without vector registers,
/// and walk the nodes' full records rather than the walk's own, so that a test can compare the
/// two.
inline bool gbPSOctreePlainEntry = false;

/// The nodes of a collision map or a navigation map. What a leaf holds is its owner's business: the
/// tree knows only the leaf's number. Read-only once decoded, and walks may nest.
class PSOctree {
public:
    /// In a stored node, where the children's offsets or the leaf's own fields begin.
    static constexpr u32 kStoredBodyOffset = 28;

    /// Reads and checks a blob of nodes; no bytes give an empty tree. `leafBodies` receives the
    /// position in the blob of each leaf's own fields, by the leaf's number.
    [[nodiscard]] bool Decode(const BUByteReader& blob, BUArray<u32>& leafBodies);

    /// Null for an empty tree.
    [[nodiscard]] const PSOctreeNode* GetRoot() const { return mNodes.data(); }

    /// All the nodes, the root first and each node's children in a row. An owner may keep data of
    /// its own by a node's position in it.
    [[nodiscard]] std::span<const PSOctreeNode> GetNodes() const { return mNodes; }
    [[nodiscard]] u32 GetPosition(const PSOctreeNode& node) const
    {
        return static_cast<u32>(&node - mNodes.data());
    }

    /// A point at the origin for an empty tree.
    [[nodiscard]] BUAABB GetBounds() const
    {
        return GetRoot() ? GetRoot()->box.ToAABB() : BUAABB{};
    }

    /// Descends, in the order of the octants, into each node for which `Enters(box)` holds, and
    /// calls `Visit(node)` for the leaves among them.
    template <class EnterFn, class VisitFn>
    void ForEachLeaf(EnterFn&& Enters, VisitFn&& Visit) const
    {
        if (GetRoot())
            Descend(*GetRoot(), Enters, Visit);
    }

    template <class VisitFn>
    void ForEachLeafInSphere(const BUSphere& sphere, VisitFn&& Visit) const
    {
        ForEachLeaf([&](const BUBox& box) { return box.ToAABB().IntersectWithSphere(sphere); },
                    Visit);
    }

    /// Calls `Hits(node)` for the leaves along a ray, front to back, as far as the fraction
    /// `fMaxK`, which the calls may lower. Returns whether any of them returned true.
    ///
    /// As the ray enters a node with children, `FetchChildren(uiFirst, uiCount)` is told their
    /// positions, so that an owner who keeps data by position can start to load it before the
    /// walk comes to them.
    template <class HitFn, class FetchFn>
    bool CastRay(const BUVector3& vOrigin, const BUVector3& vRay, const float& fMaxK,
                 bool bStopAtFirst, HitFn&& Hits, FetchFn&& FetchChildren) const
    {
        if (!GetRoot())
            return false;
        const Ray ray(vOrigin, vRay);
        if (mWalkWords.GetCount() != 0 && !gbPSOctreePlainEntry)
            return CastFromWalkWord(0, 0, LoadCentre(mWalkRoot), ray, fMaxK, bStopAtFirst, Hits,
                                    FetchChildren);
        if (mWalkNodes.GetCount() != 0 && !gbPSOctreePlainEntry)
            return CastFromWalkNode(0, 0, ray, fMaxK, bStopAtFirst, Hits, FetchChildren);
        return CastFrom(*GetRoot(), ray, fMaxK, bStopAtFirst, Hits, FetchChildren);
    }

    template <class HitFn>
    bool CastRay(const BUVector3& vOrigin, const BUVector3& vRay, const float& fMaxK,
                 bool bStopAtFirst, HitFn&& Hits) const
    {
        return CastRay(vOrigin, vRay, fMaxK, bStopAtFirst, Hits, [](u32, u32) {});
    }

private:
    /// Four floats in a row, the fourth never read: a box's centre, or the step from a node's
    /// centre to a child's.
    struct alignas(16) WalkLanes {
        float f[4];
    };

    /// A box's centre as a walk carries it down from a node to its children, in a vector register
    /// where the host has them.
#if defined(__SSE2__)
    using WalkCentre = __m128;
    static WalkCentre LoadCentre(const WalkLanes& lanes)
    {
        return _mm_load_ps(lanes.f);
    }
    static WalkCentre StepTo(WalkCentre vCentre, const WalkLanes& step)
    {
        return _mm_add_ps(vCentre, _mm_load_ps(step.f));
    }
#else
    using WalkCentre = WalkLanes;
    static WalkCentre LoadCentre(const WalkLanes& lanes)
    {
        return lanes;
    }
    static WalkCentre StepTo(WalkCentre vCentre, const WalkLanes& step)
    {
        for (u32 i = 0; i < 4; ++i)
            vCentre.f[i] += step.f[i];
        return vCentre;
    }
#endif

    /// A ray's way through the octants of one node.
    struct Crossing {
        /// Goes on to the next octant. False if the ray leaves the node first, or ends at `fMaxK`.
        bool Advance(float fMaxK)
        {
            const u32 uiLesser = fMiddleK[1] < fMiddleK[0] ? 1 : 0;
            const u32 uiAxis = fMiddleK[2] < fMiddleK[uiLesser] ? 2 : uiLesser;
            if (!(fMiddleK[uiAxis] <= BUMin(fMaxK, fExitK)) || fMiddleK[uiAxis] == kfFloatMax)
                return false;
            uiOctant ^= 1 << uiAxis;
            fMiddleK[uiAxis] = kfFloatMax;
            return true;
        }

        u32 uiOctant;
        float fMiddleK[3]; ///< Where it has yet to pass the middle of each axis; else kfFloatMax.
        float fExitK;
    };

    struct Ray {
        Ray(const BUVector3& vStart, const BUVector3& vRay);

        /// False if the ray does not reach the box by `fMaxK`.
        bool Enter(const BUBox& box, float fMaxK, Crossing& crossing) const;
        bool EnterAt(const float* pOrigin, const float* pHalfDims, float fMaxK,
                     Crossing& crossing) const;
        bool EnterAt(WalkCentre vCentre, const float* pHalfDims, float fMaxK,
                     Crossing& crossing) const;

        /// The same, one axis after another; EnterSlanted gives its bits when `bSlanted` holds.
        bool EnterPlain(const BUBox& box, float fMaxK, Crossing& crossing) const;
        bool EnterSlanted(const BUBox& box, float fMaxK, Crossing& crossing) const;

        /// The same for a box given by its centre and its half sizes, each three floats that a
        /// fourth follows in memory; the fourth is never used.
        bool EnterPlain(const float* pOrigin, const float* pHalfDims, float fMaxK,
                        Crossing& crossing) const;
        bool EnterSlanted(const float* pOrigin, const float* pHalfDims, float fMaxK,
                          Crossing& crossing) const;
#if defined(__SSE2__)
        bool EnterSlanted(__m128 vCentre, const float* pHalfDims, float fMaxK,
                          Crossing& crossing) const;
#endif

        alignas(16) float fOrigin[4];  ///< The fourth of each is 0, for vector registers.
        alignas(16) float fInverse[4]; ///< 0 along an axis on which the ray does not move.
        alignas(16) float fAbsInverse[4];
        bool bSlanted; ///< Whether the ray moves along all three axes.
    };

    class Decoder;

    /// What a ray's walk reads of a node, in 16 bytes rather than 32: the centre of its box, and
    /// in one word its flags and the first of its children or its leaf's number. The nodes at one
    /// depth share their half sizes, kept once for the depth, so that a row of eight children
    /// spans three cache lines at most in place of five, and the walk's nodes half the bytes.
    struct WalkNode {
        static constexpr u32 kFlagBits = 9;
        static constexpr u32 kMaxIndex = (1u << (32 - kFlagBits)) - 1;

        float fOrigin[3];
        u32 uiWord; ///< The node's flags, then its index from bit kFlagBits.
    };
    static_assert(sizeof(WalkNode) == 16);

    /// Depth for depth, the half sizes of the nodes' boxes and a fourth float that is never read.
    struct alignas(16) WalkHalfDims {
        float fHalfDims[4];
    };

    /// Lays the nodes out for rays' walks where every depth's boxes have the same half sizes, to
    /// the bit, and the indices fit; a tree that does not is walked by its full records. Where
    /// besides every child's centre is its parent's moved by its depth's step, the walk's records
    /// are the nodes' words alone.
    void MakeWalkNodes();

    /// Finds for each depth below the root one step along each axis such that every child's centre
    /// is, to the bit, its parent's plus the step on the child's positive sides and minus it on the
    /// others, and keeps them in mWalkSteps; false if some child's centre is not.
    bool MakeWalkSteps(std::span<const u8> depths, u32 uiNbDepths);

    static constexpr u32 kCacheLine = 64;

    /// The number of bits set in each byte. This host's baseline has no instruction for it, and a
    /// ray asks for it at every node that it passes through.
    static constexpr auto kBitsInByte = [] {
        std::array<u8, 256> counts{};
        for (u32 i = 0; i < counts.size(); ++i)
            counts[i] = static_cast<u8>(std::popcount(i));
        return counts;
    }();

    [[nodiscard]] const PSOctreeNode& GetChild(const PSOctreeNode& node, u32 uiOctant) const
    {
        const u32 uiEarlier = node.uiFlags & ((1 << uiOctant) - 1);
        return mNodes[node.uiIndex + kBitsInByte[uiEarlier]];
    }

    template <class EnterFn, class VisitFn>
    void Descend(const PSOctreeNode& node, EnterFn& Enters, VisitFn& Visit) const
    {
        if (!Enters(node.box))
            return;
        if (node.IsLeaf())
            return Visit(node);
        u32 uiChild = node.uiIndex;
        for (u32 uiLeft = node.uiFlags; uiLeft != 0; uiLeft &= uiLeft - 1)
            Descend(mNodes[uiChild++], Enters, Visit);
    }

    template <class HitFn, class FetchFn>
    bool CastFrom(const PSOctreeNode& node, const Ray& ray, const float& fMaxK, bool bStopAtFirst,
                  HitFn& Hits, FetchFn& FetchChildren) const
    {
        Crossing crossing;
        if (!ray.Enter(node.box, fMaxK, crossing))
            return false;
        if (node.IsLeaf())
            return Hits(node);

        // The children lie in a row; the ray enters several of them, so all are fetched at once.
        const PSOctreeNode* pFirst = &mNodes[node.uiIndex];
        const u32 uiNbChildren = kBitsInByte[node.uiFlags & PSOctreeNode::kChildrenMask];
        const auto uiEnd = reinterpret_cast<uintptr_t>(pFirst + uiNbChildren);
        for (auto uiLine = reinterpret_cast<uintptr_t>(pFirst) & ~uintptr_t{kCacheLine - 1};
             uiLine < uiEnd; uiLine += kCacheLine)
            __builtin_prefetch(reinterpret_cast<const void*>(uiLine));
        FetchChildren(node.uiIndex, uiNbChildren);

        bool bHit = false;
        do {
            if (node.HasChild(crossing.uiOctant))
                bHit |= CastFrom(GetChild(node, crossing.uiOctant), ray, fMaxK, bStopAtFirst, Hits,
                                 FetchChildren);
        } while (!(bHit && bStopAtFirst) && crossing.Advance(fMaxK));
        return bHit;
    }

    /// As CastFrom, with the node at `uiPosition`, `uiDepth` below the root, read from the
    /// walk's own records. It calls `Hits` with the node's full record, which it does not read.
    template <class HitFn, class FetchFn>
    bool CastFromWalkNode(u32 uiPosition, u32 uiDepth, const Ray& ray, const float& fMaxK,
                          bool bStopAtFirst, HitFn& Hits, FetchFn& FetchChildren) const
    {
        const WalkNode& node = mWalkNodes[uiPosition];
        Crossing crossing;
        if (!ray.EnterAt(node.fOrigin, mWalkHalfDims[uiDepth].fHalfDims, fMaxK, crossing))
            return false;
        if (node.uiWord & PSOctreeNode::kLeafBit)
            return Hits(mNodes[uiPosition]);

        const u32 uiFirst = node.uiWord >> WalkNode::kFlagBits;
        const u32 uiChildren = node.uiWord & PSOctreeNode::kChildrenMask;
        const u32 uiNbChildren = kBitsInByte[uiChildren];
        const WalkNode* pFirst = &mWalkNodes[uiFirst];
        const auto uiEnd = reinterpret_cast<uintptr_t>(pFirst + uiNbChildren);
        for (auto uiLine = reinterpret_cast<uintptr_t>(pFirst) & ~uintptr_t{kCacheLine - 1};
             uiLine < uiEnd; uiLine += kCacheLine)
            __builtin_prefetch(reinterpret_cast<const void*>(uiLine));
        FetchChildren(uiFirst, uiNbChildren);

        bool bHit = false;
        do {
            if (uiChildren >> crossing.uiOctant & 1) {
                const u32 uiEarlier = uiChildren & ((1u << crossing.uiOctant) - 1);
                bHit |= CastFromWalkNode(uiFirst + kBitsInByte[uiEarlier], uiDepth + 1, ray, fMaxK,
                                         bStopAtFirst, Hits, FetchChildren);
            }
        } while (!(bHit && bStopAtFirst) && crossing.Advance(fMaxK));
        return bHit;
    }

    /// As CastFromWalkNode, with the node's centre `vCentre` made from its parent's rather than
    /// read: the walk reads a node's word alone, four bytes, so that a row of eight children lies
    /// in one or two cache lines, and what it waits for at each node is no longer the centre that
    /// its arithmetic needs but only the word that tells it where to go next.
    template <class HitFn, class FetchFn>
    bool CastFromWalkWord(u32 uiPosition, u32 uiDepth, WalkCentre vCentre, const Ray& ray,
                          const float& fMaxK, bool bStopAtFirst, HitFn& Hits,
                          FetchFn& FetchChildren) const
    {
        const u32 uiWord = mWalkWords[uiPosition];
        Crossing crossing;
        if (!ray.EnterAt(vCentre, mWalkHalfDims[uiDepth].fHalfDims, fMaxK, crossing))
            return false;
        if (uiWord & PSOctreeNode::kLeafBit)
            return Hits(mNodes[uiPosition]);

        const u32 uiFirst = uiWord >> WalkNode::kFlagBits;
        const u32 uiChildren = uiWord & PSOctreeNode::kChildrenMask;
        const u32 uiNbChildren = kBitsInByte[uiChildren];
        const u32* pFirst = &mWalkWords[uiFirst];
        const auto uiEnd = reinterpret_cast<uintptr_t>(pFirst + uiNbChildren);
        for (auto uiLine = reinterpret_cast<uintptr_t>(pFirst) & ~uintptr_t{kCacheLine - 1};
             uiLine < uiEnd; uiLine += kCacheLine)
            __builtin_prefetch(reinterpret_cast<const void*>(uiLine));
        FetchChildren(uiFirst, uiNbChildren);

        const WalkLanes* pSteps = &mWalkSteps[(uiDepth + 1) * 8];
        bool bHit = false;
        do {
            if (uiChildren >> crossing.uiOctant & 1) {
                const u32 uiEarlier = uiChildren & ((1u << crossing.uiOctant) - 1);
                bHit |= CastFromWalkWord(uiFirst + kBitsInByte[uiEarlier], uiDepth + 1,
                                         StepTo(vCentre, pSteps[crossing.uiOctant]), ray, fMaxK,
                                         bStopAtFirst, Hits, FetchChildren);
            }
        } while (!(bHit && bStopAtFirst) && crossing.Advance(fMaxK));
        return bHit;
    }

    BUHeapArray<PSOctreeNode> mNodes;
    BUHeapArray<WalkNode> mWalkNodes; ///< Node for node beside mNodes; empty if not laid out.
    BUHeapArray<WalkHalfDims> mWalkHalfDims;
    /// The nodes' words (as in WalkNode) where the centres follow from the steps; else empty, and
    /// mWalkNodes is laid out in their place.
    BUHeapArray<u32> mWalkWords;
    BUHeapArray<WalkLanes> mWalkSteps; ///< By a child's depth, then by its octant.
    WalkLanes mWalkRoot{};             ///< The root's centre.
};
