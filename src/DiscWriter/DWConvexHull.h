#pragma once

#include "API/CMConvexHullDef.h"
#include "DiscWriter/DWBytes.h"

#include <vector>

/// The convex hull of a cloud of points, with the adjacency that the engine's tests walk.
/// Points inside the hull, on its faces or on its edges are dropped; coplanar facets become one
/// face.
class DWConvexHull {
public:
    /// Throws if the points have no volume, or give more of anything than the format can count.
    explicit DWConvexHull(std::span<const BUVector3> points);

    static DWConvexHull Box(const BUVector3& vHalfExtents,
                            const BUVector3& vCenter = BUVector3(0.0f));

    /// A definition that points into this builder, for tests that need no file.
    [[nodiscard]] CMConvexHullDef GetDef();

    void Write(DWBytes& out) const;

private:
    void AddFace(const BUVector3& vNormal, std::span<const u16> corners);
    void LinkFaces();
    void PullInCore();
    void FillHeader();

    CMConvexHullBaseDef mHeader;
    std::vector<BUVector3> mVertices;
    std::vector<BUVector3> mOffsetVertices;
    std::vector<CMConvexHullDef::Face> mFaces;
    std::vector<CMConvexHullDef::FaceEdge> mEdges;
    std::vector<u16> mTriIndices;
};
