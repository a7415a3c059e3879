/*
 * Collects triangles, primitives, props and placed instances, and writes them as a collision
 * chunk. The Add methods append, and later steps refer to the entries by index. Chunk drives the
 * writing: WriteSections fills the geometry sections, with WriteNodes making the octree and
 * FindInteriorBits the triangle flags, and an info part then gives sizes or offsets, counts and
 * material names. Both parts describe the same sections, so a change to a section's layout or
 * order touches both.
 */
#include "DiscWriter/DWCollisionMap.h"

#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DWCollisionOctree.h"
#include "DiscWriter/DWMath.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace {

constexpr u32 kPointInteriorShift = 8;
constexpr u32 kTwoSidedBit = 1 << 16;

u32 Count(const auto& range)
{
    return static_cast<u32>(range.size());
}

u32 SizeOf(const DWBytes& bytes)
{
    return static_cast<u32>(bytes.Size());
}

BUAABB GetBounds(const DWColPrim& prim, const BUMatrix& toWorld = BUMatrix::Identity())
{
    const BUBox local = ToBox({prim.shape.vMin, prim.shape.vMax});
    return (prim.pose * toWorld).TransformBox(local).ToAABB().Grown(kCollisionMargin);
}

/// Whether nothing can catch on the edge between a triangle and its neighbour: the two are level,
/// or they form a valley that is open on one side only.
bool IsSmoothJoin(const DWTriangle& triangle, u32 uiEdge, const DWTriangle& neighbor,
                  bool bTwoSided)
{
    // The sine of about a degree.
    constexpr float kfLevel = 0.02f;

    const BUVector3 vNormal =
        Normalized(Cross(triangle[1] - triangle[0], triangle[2] - triangle[0]));
    const BUVector3 vAlong = Normalized(triangle[(uiEdge + 1) % 3] - triangle[uiEdge]);
    // Points from the edge towards the neighbour's centre, at right angles to the edge. Its dot
    // product with the normal is thus the sine of the angle by which the neighbour rises: 0.5 for
    // 30 degrees.
    const BUVector3 vOnward =
        Normalized(ProjectOnPlane(DWCenter(neighbor) - triangle[uiEdge], vAlong));
    const float fRise = Dot(vOnward, vNormal);
    // A level neighbour also has to lie beyond the edge; one folded back over the triangle is
    // level too, but points inwards.
    if (BUAbs(fRise) <= kfLevel)
        return Dot(vOnward, Cross(vAlong, vNormal)) > 0.0f;
    // A rising neighbour makes a valley in front, but the same edge is a ridge from behind, which
    // matters once both sides count.
    return fRise > 0.0f && !bTwoSided;
}

} // namespace

struct DWCollisionMap::Sections {
    DWBytes nodes, materials, triangles, shapes, prims, lists, instances;

    [[nodiscard]] auto InOrder() const
    {
        return std::array{&nodes, &materials, &triangles, &shapes, &prims, &lists, &instances};
    }

    // Sums the sizes of the sections ahead: nodes of 64 bytes and materials of 40 put the
    // triangles at 104. The search goes by address, so it needs a member of this same object, not
    // a copy.
    [[nodiscard]] u32 OffsetOf(const DWBytes& section) const
    {
        u32 uiOffset = 0;
        for (u32 i = 0; InOrder()[i] != &section; ++i)
            uiOffset += SizeOf(*InOrder()[i]);
        return uiOffset;
    }
};

u32 DWCollisionMap::AddMaterial(DWColMaterial material)
{
    mMaterials.push_back(std::move(material));
    return Count(mMaterials) - 1;
}

DWCollisionMap& DWCollisionMap::AddTriangles(std::span<const DWTriangle> triangles, u32 uiMaterial,
                                             bool bTwoSided)
{
    mTriangles.insert(mTriangles.end(), triangles.begin(), triangles.end());
    // Resizing fills only the new entries, so mFaces stays parallel to mTriangles and earlier
    // faces keep their material.
    mFaces.resize(mTriangles.size(), {uiMaterial, bTwoSided});
    return *this;
}

DWCollisionMap& DWCollisionMap::AddQuad(const std::array<BUVector3, 4>& corners, u32 uiMaterial,
                                        bool bTwoSided)
{
    const auto& [a, b, c, d] = corners;
    // The corners have to go round the quad in order; both halves then keep that winding and share
    // the diagonal from a to c.
    const DWTriangle halves[] = {{a, b, c}, {a, c, d}};
    return AddTriangles(halves, uiMaterial, bTwoSided);
}

DWCollisionMap& DWCollisionMap::AddShape(DWColPrim prim)
{
    // Primitives listed here enter the octree by themselves; those of a prop get there only
    // through its instances.
    mUniquePrims.push_back(Count(mPrims));
    mPrims.push_back(std::move(prim));
    return *this;
}

u32 DWCollisionMap::AddProp(const std::vector<DWColPrim>& prims)
{
    mProps.push_back({Count(mPrims), Count(prims)});
    mPrims.insert(mPrims.end(), prims.begin(), prims.end());
    return Count(mProps) - 1;
}

DWCollisionMap& DWCollisionMap::AddInstance(u32 uiProp, const BUMatrix& pose)
{
    const Prop& prop = mProps.at(uiProp);
    // A prop of no primitives gets a single point, its position, as bounds.
    BUAABB bounds = prop.uiNbPrims != 0 ? BUAABB::Empty() : BUAABB{pose.Trans(), pose.Trans()};
    for (const DWColPrim& prim : std::span(mPrims).subspan(prop.uiFirstPrim, prop.uiNbPrims))
        bounds.Include(GetBounds(prim, pose));
    mInstances.push_back({uiProp, pose, bounds});
    return *this;
}

// Gives each triangle bits 0 to 2 for interior edges and 8 to 10 for interior corners: edge 1 and
// corner 2 make 0x402. An edge without a neighbour is exposed.
std::vector<u32> DWCollisionMap::FindInteriorBits() const
{
    const auto Key = [](const BUVector3& v) { return std::array{v.x, v.y, v.z}; };
    const auto neighbors = DWFindNeighbors(mTriangles);

    // A corner is interior if all the edges that meet there are.
    std::vector<u32> bits(mTriangles.size());
    std::set<std::array<float, 3>> exposedCorners;
    for (size_t uiTri = 0; uiTri < bits.size(); ++uiTri) {
        const DWTriangle& triangle = mTriangles[uiTri];
        for (u32 i = 0; i < 3; ++i) {
            const u32 uiOther = neighbors[uiTri][i];
            if (uiOther != kDWNoNeighbor &&
                IsSmoothJoin(triangle, i, mTriangles[uiOther], mFaces[uiTri].bTwoSided))
                bits[uiTri] |= 1 << i;
            else
                exposedCorners.insert({Key(triangle[i]), Key(triangle[(i + 1) % 3])});
        }
    }
    // Needs the finished set, as any triangle can expose a corner that others share. Corners are
    // matched by exact coordinates.
    for (size_t uiTri = 0; uiTri < bits.size(); ++uiTri) {
        for (u32 i = 0; i < 3; ++i) {
            if (!exposedCorners.contains(Key(mTriangles[uiTri][i])))
                bits[uiTri] |= 1 << (kPointInteriorShift + i);
        }
    }
    return bits;
}

DWBytes DWCollisionMap::WriteNodes() const
{
    // The octree's items, in the order of a leaf's three lists.
    struct Item {
        u32 uiList;
        u32 uiIndex;
        BUAABB bounds;
    };
    // An item's position here is its number in the octree. Triangles come first, so a number below
    // mTriangles.size() is also a triangle index, which Touches relies on.
    std::vector<Item> items;
    for (u32 i = 0; i < mTriangles.size(); ++i)
        items.push_back({0, i, DWBounds(mTriangles[i])});
    for (u32 i = 0; i < mInstances.size(); ++i)
        items.push_back({1, i, mInstances[i].bounds});
    for (const u32 i : mUniquePrims)
        items.push_back({2, i, GetBounds(mPrims[i])});

    BUAABB bounds = BUAABB::Empty();
    for (const Item& item : items)
        bounds.Include(item.bounds);

    const auto Touches = [&](u32 uiItem, const BUBox& box) {
        return uiItem < mTriangles.size() ? DWTouches(mTriangles[uiItem], box)
                                          : items[uiItem].bounds.Overlaps(box.ToAABB());
    };
    const auto WriteLeaf = [&](DWBytes& out, std::span<const u32> held) {
        constexpr u32 kBodySize = 32;
        constexpr u32 kUnusedSize = 8;
        u32 uiCounts[3] = {};
        for (const u32 uiItem : held)
            ++uiCounts[items[uiItem].uiList];
        out.Array(uiCounts);
        // The fixed part is 12 bytes of counts, 12 of offsets and 8 unused, so counts of 2, 1 and
        // 0 give offsets of 32, 40 and 44.
        u32 uiOffset = kBodySize;
        for (const u32 uiCount : uiCounts)
            out.U32(std::exchange(uiOffset, uiOffset + uiCount * sizeof(u32)));
        out.Zeros(kUnusedSize);
        // The three lists are written as one run, so the offsets hold only if `held` has its items
        // grouped in list order, as ascending numbers are.
        for (const u32 uiItem : held)
            out.U32(items[uiItem].uiIndex);
    };
    return DWCollisionOctree{Count(items), bounds, Touches, WriteLeaf}.Bytes();
}

DWCollisionMap::Sections
DWCollisionMap::WriteSections(std::span<const DWColMaterial> materials) const
{
    constexpr u32 kMaterialPadding = 12;
    constexpr u32 kSearchMark = 0;

    Sections out;
    out.nodes = WriteNodes();
    for (const DWColMaterial& m : materials) {
        out.materials.U16(m.uiTag).U16(m.uiType).U32(m.uiFlags).U64(m.uiCollisionType);
        out.materials.F32(m.fFriction).F32(m.fHardness).F32(m.fRebound).Zeros(kMaterialPadding);
    }

    const std::vector<u32> bits = FindInteriorBits();
    for (size_t i = 0; i < mTriangles.size(); ++i) {
        const auto& [a, b, c] = mTriangles[i];
        out.triangles.U32(mFaces[i].uiMaterial) << a << b << c;
        out.triangles.U32(bits[i] | (mFaces[i].bTwoSided ? kTwoSidedBit : 0));
    }

    for (u32 i = 0; i < mPrims.size(); ++i) {
        (out.shapes.U32(mPrims[i].shape.kind) << mPrims[i].pose).Bytes(mPrims[i].shape.definition);
        out.prims.U32(i).U32(mPrims[i].uiMaterial).U32(kSearchMark);
    }

    DWBytes indices;
    for (const Prop& prop : mProps) {
        // Offsets count from the start of the section, where each prop has 8 bytes ahead of the
        // indices: two props of 3 and 1 primitives get 16 and 28.
        out.lists.U32(prop.uiNbPrims).U32(Count(mProps) * 2 * sizeof(u32) + SizeOf(indices));
        for (u32 i = 0; i < prop.uiNbPrims; ++i)
            indices.U32(prop.uiFirstPrim + i);
    }
    out.lists.Bytes(indices);

    for (const Instance& instance : mInstances)
        (out.instances << instance.bounds << instance.pose).U32(instance.uiProp).U32(kSearchMark);
    return out;
}

DWBytes DWCollisionMap::WriteInfo(const Sections& s, u32 uiNbMaterials) const
{
    DWBytes out;
    for (const DWBytes* pSection : {&s.nodes, &s.prims, &s.lists, &s.instances})
        out.U32(SizeOf(*pSection)).U32(0);
    out.U32(uiNbMaterials).U32(Count(mTriangles)).U32(Count(mPrims)).U32(Count(mPrims));
    return out.U32(Count(mProps)).U32(Count(mInstances));
}

// Where WriteInfo gives sizes, this layout gives offsets from the start of the geometry part. The
// nodes come first, at 0, and have no entry.
DWBytes DWCollisionMap::WriteInfoV5(const Sections& s, u32 uiNbMaterials) const
{
    DWBytes out;
    out.U32(s.OffsetOf(s.triangles)).U32(Count(mTriangles));
    out.U32(s.OffsetOf(s.materials)).U32(uiNbMaterials).Zeros(2 * sizeof(u32));
    out.U32(s.OffsetOf(s.shapes)).U32(s.OffsetOf(s.prims)).U32(Count(mPrims)).U32(Count(mPrims));
    out.U32(s.OffsetOf(s.instances)).U32(Count(mInstances));
    return out.U32(s.OffsetOf(s.lists)).U32(Count(mProps));
}

void DWCollisionMap::WriteShapeTotals(DWBytes& out) const
{
    std::array<u32, kCMColPrimType_ConvexHull + 1> counts{};
    u32 uiHullsSize = 0;
    for (const DWColPrim& prim : mPrims) {
        ++counts.at(prim.shape.kind);
        if (prim.shape.kind == kCMColPrimType_ConvexHull)
            uiHullsSize += SizeOf(prim.shape.definition);
    }
    out.Array(counts).U32(uiHullsSize);
}

DWChunk DWCollisionMap::Chunk(u16 uiVersion) const
{
    // With no materials added, one default material is written, so that index 0 has an entry.
    const auto materials = mMaterials.empty() ? std::vector<DWColMaterial>(1) : mMaterials;
    const Sections sections = WriteSections(materials);

    DWBytes info = uiVersion == kOldVersion ? WriteInfoV5(sections, Count(materials))
                                            : WriteInfo(sections, Count(materials));
    WriteShapeTotals(info);
    // Sorts by CRC; a multimap keeps materials whose names are equal, in the order of their
    // indices.
    std::multimap<u32, u32> names;
    for (u32 i = 0; i < materials.size(); ++i)
        names.emplace(BUCRCGenerate(materials[i].name.c_str()), i);
    for (const auto& [uiCRC, uiIndex] : names)
        info.U32(uiCRC).U32(uiIndex);

    DWBytes geometry;
    // Has to follow the same InOrder as OffsetOf, or the offsets in the info part would miss their
    // sections.
    for (const DWBytes* pSection : sections.InOrder())
        geometry.Bytes(*pSection);

    // The two parts are told apart by their order alone.
    constexpr u32 kType = kCMChunkType_Env_Collision;
    return DWChunk(kType, {DWChunk(kType, info).Version(uiVersion), DWChunk(kType, geometry)});
}
