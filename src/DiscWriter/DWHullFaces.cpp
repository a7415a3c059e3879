// First a hull of triangles, in exact arithmetic on a fine grid so that it always closes. Only then
// does a tolerance come in, to merge the triangles that lie in one plane.

#include "DiscWriter/DWHullFaces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

namespace {

// Both relative to the largest coordinate.
constexpr double kfGridSteps = 1 << 30;
// With a largest coordinate of 100, a point up to 0.001 from a plane still counts as lying in it.
constexpr float kfFlatness = 1e-5f;

using GridPoint = std::array<s64, 3>;
using Edge = std::pair<u32, u32>;

// Three indices into the points, anticlockwise as seen from outside. Two neighbours therefore run
// along their common edge in opposite directions, which is how the code below finds one from the
// other.
struct Triangle {
    [[nodiscard]] std::array<Edge, 3> GetEdges() const { return {{{a, b}, {b, c}, {c, a}}}; }

    u32 a, b, c;
};

Edge Reversed(const Edge& edge)
{
    return {edge.second, edge.first};
}

void Require(bool bCondition)
{
    if (!bCondition)
        throw std::invalid_argument("the points of a convex hull are flat or not finite");
}

// The constructor builds a closed hull of triangles, and MergeTriangles then joins them into
// faces. The points are only viewed, not copied, so they must outlive this object.
class HullFinder {
public:
    explicit HullFinder(std::span<const BUVector3> points) : mPoints(points)
    {
        for (const BUVector3& vPoint : points) {
            Require(IsFinite(vPoint));
            mfSize = std::max(mfSize, MaxComponent(Abs(vPoint)));
        }
        // Catches an empty cloud and one with all its points at the origin, before the division by
        // the size.
        Require(mfSize > 0.0f);
        // The largest coordinate lands on 2^30 steps: with a size of 4, a coordinate of 1 becomes
        // 2^28.
        const double fScale = kfGridSteps / mfSize;
        for (const auto [x, y, z] : points)
            mGrid.push_back(
                {std::llround(x * fScale), std::llround(y * fScale), std::llround(z * fScale)});

        StartWithTetrahedron();
        // The tetrahedron's own corners come round again here, but a point on or inside the hull
        // is above no triangle and changes nothing. The same goes for duplicates.
        for (u32 i = 0; i < points.size(); ++i)
            AddPoint(i);
    }

    std::vector<DWHullFace> MergeTriangles()
    {
        // A large triangle knows its plane best; slivers are absorbed before their turn comes.
        std::ranges::stable_sort(mTriangles, std::greater(), [&](const Triangle& tri) {
            return SqrLength(GetAreaVector(tri));
        });
        for (const Triangle& tri : mTriangles) {
            for (const Edge& edge : tri.GetEdges())
                mUnmerged[edge] = tri;
        }

        std::vector<DWHullFace> faces;
        for (const Triangle& tri : mTriangles) {
            // A triangle's three edges leave the map together, so looking for one of them tells
            // whether a face has already taken the triangle.
            if (mUnmerged.contains({tri.a, tri.b}))
                faces.push_back(GrowFace(tri));
        }
        return faces;
    }

private:
    // Points outwards, and is twice as long as the triangle's area.
    [[nodiscard]] BUVector3 GetAreaVector(const Triangle& tri) const
    {
        return Cross(mPoints[tri.b] - mPoints[tri.a], mPoints[tri.c] - mPoints[tri.a]);
    }

    [[nodiscard]] float GetHeight(const Triangle& tri, u32 uiPoint) const
    {
        return Dot(Normalized(GetAreaVector(tri)), mPoints[uiPoint] - mPoints[tri.a]);
    }

    [[nodiscard]] bool IsInPlane(const Triangle& tri, u32 uiPoint) const
    {
        return BUAbs(GetHeight(tri, uiPoint)) <= kfFlatness * mfSize;
    }

    // Takes the sign of a triple product on the grid, with no rounding. For a = (0,0,0), b =
    // (1,0,0), c = (0,1,0) and the point (0,0,1) it is 1, so the point is above. A point exactly
    // in the plane gives 0 and is not.
    [[nodiscard]] bool IsAbove(const Triangle& tri, u32 uiPoint) const
    {
        // Differences reach 2^31 and three of them are multiplied, which is too much for 64 bits.
        const auto From = [&](u32 uiTo, u32 uiAxis) -> __int128 {
            return mGrid[uiTo][uiAxis % 3] - mGrid[tri.a][uiAxis % 3];
        };
        __int128 iVolume = 0;
        for (u32 i = 0; i < 3; ++i)
            iVolume += From(uiPoint, i) * (From(tri.b, i + 1) * From(tri.c, i + 2) -
                                           From(tri.b, i + 2) * From(tri.c, i + 1));
        return iVolume > 0;
    }

    // Ties go to the lowest index. There must be at least one point, which the size check in the
    // constructor has ensured.
    template <class Score>
    [[nodiscard]] u32 FindBestPoint(Score score) const
    {
        u32 uiBest = 0;
        for (u32 i = 1; i < mPoints.size(); ++i) {
            if (score(i) > score(uiBest))
                uiBest = i;
        }
        return uiBest;
    }

    // Picks points far apart, so that the first solid is as stout as is cheaply possible: a far
    // from point 0, b far from a, c for the largest triangle, d farthest from its plane.
    void StartWithTetrahedron()
    {
        const u32 a = FindBestPoint([&](u32 i) { return SqrDistance(mPoints[0], mPoints[i]); });
        u32 b = FindBestPoint([&](u32 i) { return SqrDistance(mPoints[a], mPoints[i]); });
        u32 c = FindBestPoint([&](u32 i) { return SqrLength(GetAreaVector({a, b, i})); });
        const u32 d = FindBestPoint([&](u32 i) { return BUAbs(GetHeight({a, b, c}, i)); });
        // If even the farthest point lies in the plane within the tolerance, the cloud has no
        // usable volume.
        Require(!IsInPlane({a, b, c}, d));
        // The base must face away from d. Swapping two corners turns it over, and the other three
        // triangles are written to match: a-b in the base returns as b-a in the second.
        if (IsAbove({a, b, c}, d))
            std::swap(b, c);
        mTriangles = {{a, b, c}, {b, a, d}, {c, b, d}, {a, c, d}};
    }

    /// Replaces the triangles that a point can see with a fan from their rim.
    void AddPoint(u32 uiPoint)
    {
        std::set<Edge> seenEdges;
        std::erase_if(mTriangles, [&](const Triangle& tri) {
            if (!IsAbove(tri, uiPoint))
                return false;
            for (const Edge& edge : tri.GetEdges())
                seenEdges.insert(edge);
            return true;
        });
        // An edge between two seen triangles was collected in both directions and is skipped. Seen
        // triangles abc and acd leave ab, bc, cd and da, so four new ones are made. Keeping each
        // edge's direction keeps them facing outwards.
        for (const Edge& edge : seenEdges) {
            if (!seenEdges.contains(Reversed(edge)))
                mTriangles.push_back({edge.first, edge.second, uiPoint});
        }
    }

    /// Pushes the rim of a triangle outwards over every neighbour that lies in its plane.
    DWHullFace GrowFace(const Triangle& seed)
    {
        std::set<Edge> rim;
        std::vector<Edge> untried;
        // The triangle is taken by value because the caller passes one that lives in mUnmerged,
        // and the first erase would destroy it.
        const auto Absorb = [&](Triangle tri) {
            for (const Edge& edge : tri.GetEdges()) {
                mUnmerged.erase(edge);
                // If the reverse is already on the rim, the two triangles meet here and the edge
                // becomes interior.
                if (!rim.erase(Reversed(edge))) {
                    rim.insert(edge);
                    untried.push_back(edge);
                }
            }
        };

        Absorb(seed);
        while (!untried.empty()) {
            const auto neighbour = mUnmerged.find(Reversed(untried.back()));
            untried.pop_back();
            if (neighbour == mUnmerged.end())
                continue;
            const Triangle& tri = neighbour->second;
            // Neighbours are measured against the seed's plane, not against each other's, so that
            // small bends cannot add up and carry a face round a curved surface.
            if (IsInPlane(seed, tri.a) && IsInPlane(seed, tri.b) && IsInPlane(seed, tri.c))
                Absorb(tri);
        }

        DWHullFace face{Normalized(GetAreaVector(seed))};
        // Follows the rim from corner to corner: 0-1, 1-2, 2-0 gives 0, 1, 2. The edges sort by
        // their start, so lower_bound finds the one that leaves the corner. A gap in the loop
        // throws.
        for (u32 uiCorner = rim.begin()->first; !rim.empty();) {
            const auto edge = rim.lower_bound({uiCorner, 0});
            Require(edge != rim.end() && edge->first == uiCorner);
            face.corners.push_back(uiCorner);
            uiCorner = edge->second;
            rim.erase(edge);
        }
        return face;
    }

    std::span<const BUVector3> mPoints;
    float mfSize = 0.0f;
    std::vector<GridPoint> mGrid;
    std::vector<Triangle> mTriangles;
    std::map<Edge, Triangle> mUnmerged; ///< Each triangle that has no face yet, by its three edges.
};

/// A point that only two faces share lies along their edge, and is no corner.
void DropPointsAlongEdges(std::vector<DWHullFace>& faces)
{
    // All faces are counted before any corner is dropped, so both faces along an edge lose the
    // same points.
    std::map<u32, u32> nbFaces;
    for (const DWHullFace& face : faces) {
        for (const u32 uiCorner : face.corners)
            ++nbFaces[uiCorner];
    }
    for (DWHullFace& face : faces) {
        std::erase_if(face.corners, [&](u32 uiCorner) { return nbFaces[uiCorner] < 3; });
        Require(face.corners.size() >= 3);
    }
}

} // namespace

std::vector<DWHullFace> DWFindHullFaces(std::span<const BUVector3> points)
{
    std::vector<DWHullFace> faces = HullFinder(points).MergeTriangles();
    DropPointsAlongEdges(faces);
    return faces;
}
