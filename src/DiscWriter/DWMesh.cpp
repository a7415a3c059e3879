/*
 * Builds indexed triangle meshes from simple shapes and edits them in place. Flat, round and
 * tubular shapes come from one grid builder, which asks a callback for the vertex at each (u, v),
 * fills in the texture coordinates itself and splits each cell into two triangles. Compound shapes
 * are made by appending such surfaces, which shifts the incoming indices past the vertices already
 * there. The editing methods return the mesh itself so that calls can be chained, and those that
 * flip geometry keep normals and winding in step.
 */
#include "DiscWriter/DWMesh.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

/// The GPU takes an index of all ones for "no vertex".
constexpr size_t kMaxVertices = 0xFFFF;

// 0xFFFF vertices take the indices 0 to 0xFFFE, so the reserved value never names one.
void RequireIndexable(size_t uiVertexCount)
{
    if (uiVertexCount > kMaxVertices)
        throw std::length_error("a mesh has more vertices than an index can name");
}

void AddIfItHasArea(DWMesh& mesh, u32 uiA, u32 uiB, u32 uiC)
{
    // Positions are compared exactly, so corners that should coincide must be computed to the same
    // bits. This is how cells at a sphere's poles or a cap's centre lose the half that has no
    // area.
    const auto at = [&mesh](u32 i) { return mesh.vertices[i].vPosition; };
    if (at(uiA) != at(uiB) && at(uiB) != at(uiC) && at(uiC) != at(uiA))
        mesh.triangles.insert(mesh.triangles.end(), {u16(uiA), u16(uiB), u16(uiC)});
}

/// A grid over u and v from 0 to 1. Seen from its front, u runs to the right and v downwards.
template <class VertexAt>
DWMesh Surface(u32 uiColumns, u32 uiRows, VertexAt vertexAt)
{
    RequireIndexable(size_t{uiColumns + 1} * (uiRows + 1));
    DWMesh mesh;
    for (u32 uiRow = 0; uiRow <= uiRows; ++uiRow) {
        for (u32 uiColumn = 0; uiColumn <= uiColumns; ++uiColumn) {
            const BUVector2 uv = {float(uiColumn) / float(uiColumns), float(uiRow) / float(uiRows)};
            DWVertex& vertex = mesh.vertices.emplace_back(vertexAt(uv.x, uv.y));
            std::ranges::fill(vertex.uv, uv);
        }
    }
    for (u32 uiRow = 0; uiRow < uiRows; ++uiRow) {
        for (u32 uiColumn = 0; uiColumn < uiColumns; ++uiColumn) {
            // Vertices lie row by row, one more in each than there are columns. With 2 columns,
            // the cell at row 1, column 0 has its top left at 3 and its bottom left at 6.
            const u32 uiTop = uiRow * (uiColumns + 1) + uiColumn;
            const u32 uiBottom = uiTop + uiColumns + 1;
            AddIfItHasArea(mesh, uiBottom, uiTop, uiBottom + 1);
            AddIfItHasArea(mesh, uiBottom + 1, uiTop, uiTop + 1);
        }
    }
    return mesh;
}

/// A level direction. A whole turn gives exactly that of none, so that seams close.
BUVector3 Around(float fTurns)
{
    // Dropping whole turns first makes 1 into 0 and -0.25 into 0.75. The sine of a full turn in
    // floats is not quite 0, which would leave a gap.
    const float fAngle = 2.0f * kfPi * (fTurns - std::floor(fTurns));
    return {std::cos(fAngle), 0.0f, std::sin(fAngle)};
}

void ReverseWinding(DWMesh& mesh)
{
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3)
        std::swap(mesh.triangles[i], mesh.triangles[i + 2]);
}

} // namespace

DWMesh DWMesh::Quad(const BUVector3& vCentre, const BUVector3& vHalfRight, const BUVector3& vHalfUp,
                    u32 uiColumns, u32 uiRows)
{
    const BUVector3 vNormal = Normalized(Cross(vHalfUp, vHalfRight));
    return Surface(uiColumns, uiRows, [&](float fU, float fV) {
        // u goes from -1 to 1 half widths, while v starts at the upper edge and goes from 1 to -1.
        return DWVertex{vCentre + vHalfRight * (2 * fU - 1) + vHalfUp * (1 - 2 * fV), vNormal};
    });
}

DWMesh DWMesh::Plane(float fHalfX, float fHalfZ, u32 uiCellsX, u32 uiCellsZ)
{
    return Quad(kvZero, kvAxisX * fHalfX, kvAxisZ * fHalfZ, uiCellsX, uiCellsZ);
}

DWMesh DWMesh::Box(const BUVector3& vHalfExtents)
{
    const BUVector3 vX = kvAxisX * vHalfExtents.x;
    const BUVector3 vY = kvAxisY * vHalfExtents.y;
    const BUVector3 vZ = kvAxisZ * vHalfExtents.z;
    // Each face brings four vertices of its own, 24 together, so that normals stay flat up to the
    // edges.
    DWMesh box = Quad(-vZ, vX, vY);
    box.Append(Quad(vX, vZ, vY)).Append(Quad(vZ, -vX, vY)).Append(Quad(-vX, -vZ, vY));
    box.Append(Quad(vY, vX, vZ)).Append(Quad(-vY, vX, -vZ));
    return box;
}

DWMesh DWMesh::Sphere(float fRadius, u32 uiSegments)
{
    return Surface(uiSegments, (uiSegments + 1) / 2, [&](float fU, float fV) {
        // Measured from the nearer pole, so that the ring at each is a single point.
        const float fRing = std::sin(kfPi * BUMin(fV, 1 - fV));
        // The ring's radius and the height are sine and cosine of one angle, so this has length 1
        // without being normalized.
        const BUVector3 vNormal = Around(fU) * fRing + kvAxisY * std::cos(kfPi * fV);
        return DWVertex{vNormal * fRadius, vNormal};
    });
}

DWMesh DWMesh::Cylinder(float fRadius, float fHalfHeight, u32 uiSegments, u32 uiRings)
{
    const BUVector3 vTop = kvAxisY * fHalfHeight;
    DWMesh cylinder = Surface(uiSegments, uiRings, [&](float fU, float fV) {
        return DWVertex{Around(fU) * fRadius + vTop * (1 - 2 * fV), Around(fU)};
    });
    cylinder.Append(Surface(uiSegments, 1, [&](float fU, float fV) {
        return DWVertex{Around(fU) * (fRadius * fV) + vTop, kvAxisY};
    }));
    // The radius shrinks with v here but grows in the upper cap, which turns these triangles to
    // face down.
    cylinder.Append(Surface(uiSegments, 1, [&](float fU, float fV) {
        return DWVertex{Around(fU) * (fRadius * (1 - fV)) - vTop, -kvAxisY};
    }));
    return cylinder;
}

DWMesh& DWMesh::AddTriangle(const BUVector3& vA, const BUVector3& vB, const BUVector3& vC)
{
    // A triangle without area has no direction of its own and gets the y axis; it is still added.
    const BUVector3 vNormal = NormalizedOr(Cross(vB - vA, vC - vA), kvAxisY);
    return Append({{{vA, vNormal}, {vB, vNormal}, {vC, vNormal}}, {0, 1, 2}});
}

DWMesh& DWMesh::Append(const DWMesh& other)
{
    const size_t uiFirst = vertices.size();
    // Checked before anything is added, so a mesh that would grow too large stays as it was.
    RequireIndexable(uiFirst + other.vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (const u16 uiVertex : other.triangles)
        triangles.push_back(static_cast<u16>(uiFirst + uiVertex));
    return *this;
}

DWMesh& DWMesh::Transform(const BUMatrix& matrix)
{
    // The cofactors keep normals upright on a surface that is scaled unevenly.
    const BUVector3 vRight = Cross(matrix.Up(), matrix.At());
    const BUVector3 vUp = Cross(matrix.At(), matrix.Right());
    const BUVector3 vAt = Cross(matrix.Right(), matrix.Up());
    // This dot product is the determinant, negative for a mirror. The cofactors then turn normals
    // inwards, so each is negated beforehand, and the winding is reversed at the end.
    const bool bMirrors = Dot(vRight, matrix.Right()) < 0.0f;
    for (DWVertex& vertex : vertices) {
        const BUVector3 vOld = bMirrors ? -vertex.vNormal : vertex.vNormal;
        // A matrix that flattens the mesh can reduce a normal to nothing; the old one is then
        // kept.
        vertex.vNormal = NormalizedOr(vRight * vOld.x + vUp * vOld.y + vAt * vOld.z, vOld);
        vertex.vPosition = matrix.TransformPoint(vertex.vPosition);
    }
    if (bMirrors)
        ReverseWinding(*this);
    return *this;
}

DWMesh& DWMesh::TurnInsideOut()
{
    for (DWVertex& vertex : vertices)
        vertex.vNormal = -vertex.vNormal;
    ReverseWinding(*this);
    return *this;
}

DWMesh& DWMesh::Paint(u32 uiColor)
{
    for (DWVertex& vertex : vertices)
        vertex.uiColor = uiColor;
    return *this;
}

DWMesh& DWMesh::ScaleUVs(const BUVector2& vScale, u32 uiSet)
{
    for (DWVertex& vertex : vertices)
        vertex.uv[uiSet] = {vertex.uv[uiSet].x * vScale.x, vertex.uv[uiSet].y * vScale.y};
    return *this;
}

DWMesh& DWMesh::BindToBone(u8 uiBone)
{
    for (DWVertex& vertex : vertices) {
        std::ranges::fill(vertex.fWeights, 0.0f);
        vertex.uiBones[0] = uiBone;
        vertex.fWeights[0] = 1.0f;
    }
    return *this;
}

BUAABB DWMesh::GetBounds() const
{
    // Starting from a vertex keeps the origin out of the box of a mesh that lies elsewhere. An
    // empty mesh gives a box of no size at the origin.
    const BUVector3 vFirst = vertices.empty() ? kvZero : vertices.front().vPosition;
    BUAABB bounds = {vFirst, vFirst};
    for (const DWVertex& vertex : vertices)
        bounds = {Min(bounds.mMin, vertex.vPosition), Max(bounds.mMax, vertex.vPosition)};
    return bounds;
}

BUSphere DWMesh::GetBoundingSphere() const
{
    const BUAABB bounds = GetBounds();
    // The centre is that of the box, so the sphere holds each vertex but need not be the smallest
    // that does.
    BUSphere sphere = {(bounds.mMin + bounds.mMax) * 0.5f, 0.0f};
    for (const DWVertex& vertex : vertices)
        sphere.mfRadius = BUMax(sphere.mfRadius, Distance(vertex.vPosition, sphere.mOrigin));
    return sphere;
}
