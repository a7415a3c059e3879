/*
 * Reads the size and form of a collision shape from a byte stream, checks the values, and later
 * builds shape objects from them. Decode empties the object first, then either reads a few floats
 * or goes to DecodeHull, which reads a header, allocates one block from its counts and fills the
 * arrays in stream order. CreateShape checks nothing again, so it needs a Decode that returned
 * true. A hull is given the pointer to the block held here, while other shapes are given plain
 * numbers.
 */
#include "Engine/Physic/Collision/PSShapeDef.h"

#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/Physic/Collision/PSColBox.h"
#include "Engine/Physic/Collision/PSColConvexHull.h"
#include "Engine/Physic/Collision/PSColPlane.h"
#include "Engine/Physic/Collision/PSColSphere.h"
#include "Engine/Physic/Collision/PSColSweptSphere.h"

#include <utility>

namespace {

/// Five pointers that the file leaves room for.
constexpr u32 kHullPointerSlotsSize = 20;
constexpr u32 kMinFaceEdges = 3;

// Zero passes because Decode also applies this to fields that the kind does not read, which stay
// at 0.
bool IsLength(float fValue)
{
    return IsFinite(fValue) && fValue >= 0.0f;
}

bool IsFinitePlane(const BUPlane& plane)
{
    return IsFinite(plane.mNormal) && IsFinite(plane.mfDist);
}

bool DecodeHullHeader(BUByteReader& in, CMConvexHullBaseDef& out)
{
    out.uiVertexCount = in.U16();
    out.uiFaceCount = in.U16();
    out.uiEdgeCount = in.U16();
    out.uiTriangleCount = in.U16();
    in.Array(out.uiCubeFaceIdx);
    out.BBox = ReadBox(in);
    out.fRadius = in.F32();
    out.fMinRadius = in.F32();
    in.Skip(kHullPointerSlotsSize);

    // A hull without faces has no index that could be in range, so any value is let through then.
    for (const u16 uiFace : out.uiCubeFaceIdx)
        in.Require(uiFace < out.uiFaceCount || out.uiFaceCount == 0);
    return in.Require(IsFinite(out.BBox.mOrigin) && IsFinite(out.BBox.mHalfDims) &&
                      AllLessEqual(kvZero, out.BBox.mHalfDims) && IsFinite(out.fRadius));
}

/// Takes an array from the front of a block.
template <class T>
T* Carve(u8*& pBlock, u32 uiCount)
{
    // Returns the old front and moves the cursor past the array: 36 indices of type u16 move it by
    // 72 bytes.
    return reinterpret_cast<T*>(std::exchange(pBlock, pBlock + uiCount * sizeof(T)));
}

// Copies the header to the front of one block and points its arrays at the bytes behind it, so a
// single BUFree releases everything. GetDataSize must cover all arrays carved here. The 16-bit
// indices come last, as an odd number of them would misalign an array of floats behind them.
CMConvexHullDef* AllocHull(const CMConvexHullDef& header)
{
    auto* pBlock = static_cast<u8*>(BUAlloc(sizeof(CMConvexHullDef) + header.GetDataSize()));
    auto* pHull = ::new (Carve<CMConvexHullDef>(pBlock, 1)) CMConvexHullDef(header);
    pHull->pVertices = Carve<BUVector3>(pBlock, header.uiVertexCount);
    pHull->pOffsetVertices = Carve<BUVector3>(pBlock, header.uiVertexCount);
    pHull->pFaces = Carve<CMConvexHullDef::Face>(pBlock, header.uiFaceCount);
    pHull->pEdges = Carve<CMConvexHullDef::FaceEdge>(pBlock, header.uiEdgeCount);
    pHull->pTriIndices = Carve<u16>(pBlock, 3 * header.uiTriangleCount);
    return pHull;
}

bool DecodeVertices(BUByteReader& in, std::span<BUVector3> vertices)
{
    for (BUVector3& vVertex : vertices) {
        vVertex = ReadVector3(in);
        if (!IsFinite(vVertex))
            return BUFail("a convex hull has a vertex that is not finite");
    }
    return true;
}

// Checks every stored index against the header's counts, so that the links between faces, edges
// and vertices stay within this hull's arrays.
bool DecodeTopology(BUByteReader& in, CMConvexHullDef& hull)
{
    for (CMConvexHullDef::Face& face : std::span(hull.pFaces, hull.uiFaceCount)) {
        // Braces evaluate their parts from left to right, which keeps the reads in stream order;
        // the arguments of an ordinary call would not promise that.
        face = {ReadPlane(in), in.U16(), in.U16()};
        // Both numbers come from 16-bit reads, so the sum cannot wrap: 65535 + 3 gives 65538 and
        // is refused.
        if (!IsFinitePlane(face.FacePlane) || face.uiEdgeCount < kMinFaceEdges ||
            face.uiEdgeIdx + face.uiEdgeCount > hull.uiEdgeCount)
            return BUFail("a convex hull has a bad face");
    }
    for (CMConvexHullDef::FaceEdge& edge : std::span(hull.pEdges, hull.uiEdgeCount)) {
        edge = {ReadPlane(in), in.U16(), in.U16()};
        if (!IsFinitePlane(edge.EdgePlane) || edge.uiVertexIdx >= hull.uiVertexCount ||
            edge.uiFaceIdx >= hull.uiFaceCount)
            return BUFail("a convex hull has a bad edge");
    }
    for (u16& uiIndex : std::span(hull.pTriIndices, 3 * hull.uiTriangleCount)) {
        uiIndex = in.U16();
        if (uiIndex >= hull.uiVertexCount)
            return BUFail("a convex hull has a bad triangle");
    }
    return true;
}

} // namespace

// The members have their default values before the swap, so the source ends up as an empty
// definition with a null hull.
PSShapeDef::PSShapeDef(PSShapeDef&& other) noexcept
{
    *this = std::move(other);
}

// Swapping hands the old hull to the other object, whose destructor frees it. When Decode assigns
// a temporary, the previous hull is therefore gone at the end of that statement, and shapes made
// from it must no longer be in use.
PSShapeDef& PSShapeDef::operator=(PSShapeDef&& other) noexcept
{
    std::swap(mKind, other.mKind);
    std::swap(mfRadius, other.mfRadius);
    std::swap(mfHalfLength, other.mfHalfLength);
    std::swap(mvHalfExtents, other.mvHalfExtents);
    std::swap(mpHullDef, other.mpHullDef);
    return *this;
}

PSShapeDef::~PSShapeDef()
{
    BUFree(mpHullDef);
}

bool PSShapeDef::Decode(BUByteReader& in, CMColPrimTypes_e kind)
{
    *this = PSShapeDef();
    mKind = kind;
    switch (kind) {
    case kCMColPrimType_Sphere: mfRadius = in.F32(); break;
    case kCMColPrimType_SweptSphere:
        mfRadius = in.F32();
        mfHalfLength = in.F32();
        break;
    case kCMColPrimType_Box: mvHalfExtents = ReadVector3(in); break;
    case kCMColPrimType_ConvexHull: return DecodeHull(in);
    // Kinds without stored dimensions read nothing and pass the checks below with their zeros.
    default: break;
    }

    if (!in.Ok())
        return BUFail("a collision shape is cut short");
    if (!IsLength(mfRadius) || !IsLength(mfHalfLength) || !IsFinite(mvHalfExtents))
        return BUFail("a collision shape has a bad size");
    return true;
}

bool PSShapeDef::DecodeHull(BUByteReader& in)
{
    CMConvexHullDef header;
    // The size check has to pass before the allocation, so that counts which the data cannot back
    // never size a block.
    if (!DecodeHullHeader(in, header) || !in.Expect(header.GetDataSize(), 1))
        return BUFail("a convex hull has a bad header or is cut short");

    // Stored before the arrays are read, so that the destructor or the next Decode frees the block
    // if a check below fails.
    mpHullDef = AllocHull(header);
    return DecodeVertices(in, {mpHullDef->pVertices, header.uiVertexCount}) &&
           DecodeVertices(in, {mpHullDef->pOffsetVertices, header.uiVertexCount}) &&
           DecodeTopology(in, *mpHullDef);
}

PSShape* PSShapeDef::CreateShape(void* pMemory) const
{
    switch (mKind) {
    case kCMColPrimType_Sphere: {
        auto* pSphere = PSShape::Construct<PSColSphere>(pMemory);
        pSphere->SetRadius(mfRadius);
        return pSphere;
    }
    case kCMColPrimType_SweptSphere: {
        auto* pCapsule = PSShape::Construct<PSColSweptSphere>(pMemory);
        // The half length goes first here, although the stream holds the radius first.
        pCapsule->SetDims(mfHalfLength, mfRadius);
        return pCapsule;
    }
    case kCMColPrimType_Box: {
        auto* pBox = PSShape::Construct<PSColBox>(pMemory);
        pBox->SetDims(mvHalfExtents);
        return pBox;
    }
    case kCMColPrimType_ConvexHull: {
        auto* pHull = PSShape::Construct<PSColConvexHull>(pMemory);
        pHull->muiHullDataSize = mpHullDef->GetDataSize();
        pHull->SetHullDef(mpHullDef);
        pHull->InitVerticesData();
        return pHull;
    }
    case kCMColPrimType_Plane: return PSShape::Construct<PSColPlane>(pMemory);
    default: return nullptr;
    }
}
