#include "DiscWriter/DWCollisionOctree.h"

#include "DiscWriter/DWMath.h"
#include "Platform/Assert.h"

#include <array>
#include <limits>
#include <numeric>

namespace {

constexpr u32 kLeafBit = 0x100;
constexpr u32 kNbOctants = 8;

constexpr size_t kMaxItemsInLeaf = 12;
constexpr u32 kMaxDepth = 12;

/// A split that puts the average item into this many octants costs more than it saves.
constexpr size_t kMaxSpread = 4;

/// An item this near to a box counts as in it, so that rounding loses none at a box's side.
constexpr float kfMargin = 2e-3f;

using Items = std::vector<u32>;

BUBox GetOctant(const BUBox& box, u32 uiOctant)
{
    const auto Side = [&](u32 uiBit) { return uiOctant & uiBit ? 1.0f : -1.0f; };
    const BUVector3 vHalfDims = box.mHalfDims * 0.5f;
    return {box.mOrigin + Mul(vHalfDims, {Side(1), Side(2), Side(4)}), vHalfDims};
}

BUBox Grown(const BUBox& box, float fBy)
{
    return {box.mOrigin, box.mHalfDims + fBy};
}

/// False if the items had better stay together.
bool Split(const DWCollisionOctree& tree, const BUBox& box, const Items& items,
           std::array<Items, kNbOctants>& octants)
{
    size_t uiTotal = 0;
    for (u32 i = 0; i < kNbOctants; ++i) {
        const BUBox reach = Grown(GetOctant(box, i), kfMargin);
        for (const u32 uiItem : items) {
            if (tree.Touches(uiItem, reach))
                octants[i].push_back(uiItem);
        }
        uiTotal += octants[i].size();
    }
    return uiTotal < kMaxSpread * items.size();
}

void WriteNode(const DWCollisionOctree& tree, DWBytes& out, const BUBox& box, const Items& items,
               u32 uiDepth)
{
    std::array<Items, kNbOctants> octants;
    const bool bLeaf = items.size() <= kMaxItemsInLeaf || uiDepth == kMaxDepth ||
                       !Split(tree, box, items, octants);

    u32 uiChildren = 0;
    for (u32 i = 0; i < kNbOctants; ++i)
        uiChildren |= u32{!octants[i].empty()} << i;

    // Stored boxes overlap a little, so that no ray passes between two of them.
    out.U32(bLeaf ? kLeafBit : uiChildren) << Grown(box, kfMargin / 2);
    if (bLeaf)
        return tree.WriteLeaf(out, items);
    // Every item lies in the box, so some octant holds it: a branch without children loses them.
    BUAssert(uiChildren != 0);

    const size_t uiOffsets = out.Size();
    out.Zeros(kNbOctants * sizeof(u32));
    for (u32 i = 0; i < kNbOctants; ++i) {
        if (octants[i].empty())
            continue;
        BUAssert(out.Size() <= std::numeric_limits<u32>::max()); // Offsets are 32-bit.
        out.Patch(uiOffsets + i * sizeof(u32), static_cast<u32>(out.Size()));
        WriteNode(tree, out, GetOctant(box, i), octants[i], uiDepth + 1);
    }
}

} // namespace

DWBytes DWCollisionOctree::Bytes() const
{
    Items items(uiNbItems);
    std::iota(items.begin(), items.end(), 0);

    // A cube, so that cells are cubes. It stands on the bounds' corner: around their centre, a flat
    // floor would lie on the first cut and be stored twice.
    const BUAABB room = (items.empty() ? BUAABB{} : bounds).Grown(kfMargin);
    const BUVector3 vHalfDims(0.5f * MaxComponent(room.GetSize()));

    DWBytes out;
    WriteNode(*this, out, {room.mMin + vHalfDims, vHalfDims}, items, 0);
    return out;
}
