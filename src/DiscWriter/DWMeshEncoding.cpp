/*
 * Packs a mesh into the vertex array, format word and display list that the GPU draws from. The
 * bones in use are gathered first, because each vertex is then written with slots in that palette
 * instead of bone numbers. The format word and the vertex writer read the same layout and must
 * agree on each attribute, which is checked by comparing the array's size with the stride.
 * Triangles are reordered into runs that share edges before they are joined into a single strip,
 * so that fewer joining triangles are needed.
 */
#include "DiscWriter/DWMeshEncoding.h"

#include "DiscWriter/DWDisplayList.h"
#include "DiscWriter/DWMath.h"
#include "Engine/Graphics/GRVertexFormat.h"
#include "Platform/Assert.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <stdexcept>
#include <utility>

namespace {

constexpr size_t kArrayAlignment = 32;
// With 255 vertices the highest index is 0xFE, which leaves the byte 0xFF free, as the mesh does
// with 0xFFFF.
constexpr size_t kMaxVerticesForByteIndices = 0xFF;
constexpr size_t kMaxPaletteMatrices = 10;
constexpr float kfNormalUnit = 1 << kVtxNormalFractionBits;
constexpr float kfShortUVUnit = 1 << kVtxShortUVFractionBits;
constexpr s32 kVtxFormat_FourWeights = 0x400;
constexpr long kWholeWeight = 255;

template <class Fixed>
Fixed ToFixed(float fValue, float fUnit)
{
    // Rounded before the range check, so a value just under the limit can still fail. In steps of
    // 1/1024, 1.5 becomes 1536, while 32 would be 32768, one more than an s16 holds.
    const long iValue = std::lround(fValue * fUnit);
    if (!std::in_range<Fixed>(iValue))
        throw std::range_error("a normal or a texture coordinate is too large to be stored");
    return static_cast<Fixed>(iValue);
}

// Between equal weights the first wins, so a vertex whose weights are zero throughout gives 0.
size_t Heaviest(const DWVertex& vertex)
{
    return std::ranges::max_element(vertex.fWeights) - vertex.fWeights;
}

std::vector<u32> FindBones(const DWMesh& mesh, DWSkinning_e eSkinning)
{
    // The set drops duplicates and sorts, which gives the palette its rising order.
    std::set<u32> bones;
    for (const DWVertex& vertex : mesh.vertices) {
        for (size_t i = 0; i < DWVertex::kMaxBones; ++i) {
            // With weights of 0.6 and 0.4, the palette mode takes only the first bone and the
            // weights mode both. The heaviest counts even at weight zero, because
            // WriteBonesAndWeights gives it whatever is left over.
            if ((eSkinning == kDWSkinning_Weights && vertex.fWeights[i] > 0.0f) ||
                (eSkinning != kDWSkinning_None && i == Heaviest(vertex)))
                bones.insert(vertex.uiBones[i]);
        }
    }
    if (eSkinning == kDWSkinning_Palette && bones.size() > kMaxPaletteMatrices)
        throw std::length_error("a mesh has more bones than the GPU has matrices");
    return {bones.begin(), bones.end()};
}

u8 PaletteSlot(std::span<const u32> palette, u32 uiBone)
{
    const auto found = std::ranges::find(palette, uiBone);
    // A bone outside the palette gets slot 0, which does no harm where its weight is zero. Bones
    // are bytes, so a slot fits into one too.
    return found == palette.end() ? 0 : static_cast<u8>(found - palette.begin());
}

void WriteBonesAndWeights(DWBytes& out, const DWVertex& vertex, std::span<const u32> palette)
{
    const float fTotal = std::accumulate(vertex.fWeights, std::end(vertex.fWeights), 0.0f);
    long iWeights[DWVertex::kMaxBones] = {};
    // Weights are scaled to shares of 255, and rounding can miss that sum. Two weights of 0.5 each
    // round to 128, which leaves -1, so the first is stored as 127. If the total is zero, the loop
    // is skipped and one bone receives the whole 255.
    long iLeft = kWholeWeight;
    for (size_t i = 0; i < DWVertex::kMaxBones && fTotal > 0.0f; ++i)
        iLeft -= iWeights[i] = std::lround(vertex.fWeights[i] / fTotal * kWholeWeight);

    // Weights that missed the whole would shrink the mesh towards the origin.
    iWeights[Heaviest(vertex)] += iLeft;
    BUAssert(std::ranges::all_of(
        iWeights, [](long iWeight) { return iWeight >= 0 && iWeight <= kWholeWeight; }));
    for (const u8 uiBone : vertex.uiBones)
        out.U8(PaletteSlot(palette, uiBone));
    for (const long iWeight : iWeights)
        out.U8(static_cast<u8>(iWeight));
}

void WriteVertex(DWBytes& out, const DWVertex& vertex, const DWVertexLayout& layout,
                 std::span<const u32> palette)
{
    // The order of the attributes is fixed, and the ones left out take no space.
    out << vertex.vPosition;
    if (layout.bNormals) {
        for (u32 uiAxis = 0; uiAxis < 3; ++uiAxis)
            out.S8(ToFixed<s8>(vertex.vNormal[uiAxis], kfNormalUnit));
        // Fills the three bytes of the normal up to four, which the stride has to count as well.
        out.U8(0);
    }
    if (layout.bColors)
        out.U32(vertex.uiColor);
    for (const BUVector2& uv : std::span(vertex.uv, layout.uiUVSets)) {
        if (layout.bShortUVs)
            out.S16(ToFixed<s16>(uv.x, kfShortUVUnit)).S16(ToFixed<s16>(uv.y, kfShortUVUnit));
        else
            out << uv;
    }
    if (layout.eSkinning == kDWSkinning_Weights)
        WriteBonesAndWeights(out, vertex, palette);
}

s32 FormatWord(const DWVertexLayout& layout, bool bWideIndices)
{
    s32 iFormat = kVtxFormat_Position | GRVtxFormatTexSets(layout.uiUVSets);
    iFormat |= bWideIndices ? kVtxFormat_Index16 : kVtxFormat_Index8;
    if (layout.bNormals)
        iFormat |= kVtxFormat_Normal;
    if (layout.bColors)
        iFormat |= kVtxFormat_Color;
    if (layout.bShortUVs)
        iFormat |= kVtxFormat_ShortUV;
    if (layout.eSkinning == kDWSkinning_Palette)
        iFormat |= kVtxFormat_MatrixIndex;
    if (layout.eSkinning == kDWSkinning_Weights)
        iFormat |= kVtxFormat_FourWeights;
    return iFormat;
}

/// Finds runs of triangles that form strips.
class StripFinder {
public:
    explicit StripFinder(std::span<const u16> triangles)
        : mTriangles(triangles), mTaken(triangles.size() / 3)
    {
        // Files each edge, in its own direction, under the corner where it starts. If two
        // triangles have the same directed edge, the first keeps it.
        for (size_t i = 0; i < 3 * mTaken.size(); ++i)
            mCornerByEdge.emplace(std::pair(Vertex(i, 0), Vertex(i, 1)), i);
    }

    /// Appends the longest run that begins with this triangle, unless an earlier one has it.
    void TakeRun(size_t uiTriangle, std::vector<u16>& out)
    {
        if (mTaken[uiTriangle])
            return;
        std::vector<size_t> best;
        // The same triangle can lead to different runs depending on the edge by which it is left,
        // so each corner is tried as the start. On a tie the earlier one stays.
        for (size_t uiCorner = 3 * uiTriangle; uiCorner < 3 * uiTriangle + 3; ++uiCorner) {
            if (std::vector<size_t> run = FollowRun(uiCorner); run.size() > best.size())
                best = std::move(run);
        }
        for (const size_t uiCorner : best) {
            mTaken[uiCorner / 3] = true;
            // Entering at another corner only rotates the triangle, so its winding is unchanged.
            out.insert(out.end(), {Vertex(uiCorner, 0), Vertex(uiCorner, 1), Vertex(uiCorner, 2)});
        }
    }

private:
    /// The vertex so many steps on from a corner, round its triangle.
    [[nodiscard]] u16 Vertex(size_t uiCorner, size_t uiSteps) const
    {
        // Corner 5 belongs to the triangle that starts at 3; one step on wraps round to 3, two
        // steps lead to 4.
        return mTriangles[uiCorner / 3 * 3 + (uiCorner + uiSteps) % 3];
    }

    /// Each triangle of the run, by the corner at which the strip enters it.
    std::vector<size_t> FollowRun(size_t uiCorner)
    {
        std::vector<size_t> run;
        // Take (a, b, c) entered at a. The next triangle must hold c to b, say (c, b, d), and the
        // one after that c to d. Without a neighbour the corner stays where it is, and its
        // triangle, marked by now, ends the loop.
        while (!mTaken[uiCorner / 3]) {
            mTaken[uiCorner / 3] = true;
            run.push_back(uiCorner);

            // A strip leaves by the two other edges in turn, which the neighbour has reversed.
            const auto next = mCornerByEdge.find(
                run.size() % 2 ? std::pair(Vertex(uiCorner, 2), Vertex(uiCorner, 1))
                               : std::pair(Vertex(uiCorner, 0), Vertex(uiCorner, 2)));
            if (next != mCornerByEdge.end())
                uiCorner = next->second;
        }
        // The marks only kept this run from crossing itself. They are undone so that the other
        // corners start from the same state; TakeRun marks the winner for good.
        for (const size_t uiTried : run)
            mTaken[uiTried / 3] = false;
        return run;
    }

    // Only a view, so the caller's triangles must outlive the finder.
    std::span<const u16> mTriangles;
    std::vector<bool> mTaken;
    std::map<std::pair<u16, u16>, size_t> mCornerByEdge;
};

} // namespace

std::vector<u16> DWOrderForStrips(std::span<const u16> triangles)
{
    StripFinder finder(triangles);
    std::vector<u16> ordered;
    // Triangles that an earlier run took add nothing, so each comes out exactly once.
    for (size_t i = 0; i < triangles.size() / 3; ++i)
        finder.TakeRun(i, ordered);
    return ordered;
}

DWEncodedMesh DWEncodeMesh(const DWMesh& mesh, const DWVertexLayout& layout)
{
    // Emptiness is tested first because an empty range has no maximum.
    if (mesh.triangles.empty() || std::ranges::max(mesh.triangles) >= mesh.vertices.size())
        throw std::invalid_argument("a mesh has no triangles, or names a vertex that it lacks");
    if (layout.uiUVSets > DWVertex::kMaxUVSets)
        throw std::invalid_argument("a layout has more texture coordinates than a vertex");

    const bool bWide = layout.bWideIndices || mesh.vertices.size() > kMaxVerticesForByteIndices;
    DWIndexLayout indices = {
        .format = layout.bShortUVs ? GX_VTXFMT3 : GX_VTXFMT2,
        .indexType = bWide ? GX_INDEX16 : GX_INDEX8,
        .uiAttributeCount = 1 + layout.bNormals + layout.bColors + layout.uiUVSets,
        .matrices = {},
    };

    DWEncodedMesh out;
    out.iVertexFormat = FormatWord(layout, bWide);
    out.bonePalette = FindBones(mesh, layout.eSkinning);
    for (const DWVertex& vertex : mesh.vertices) {
        WriteVertex(out.vertices, vertex, layout, out.bonePalette);
        if (layout.eSkinning == kDWSkinning_Palette) {
            // FindBones put each vertex's heaviest bone in the palette.
            BUAssert(std::ranges::find(out.bonePalette, vertex.uiBones[Heaviest(vertex)]) !=
                     out.bonePalette.end());
            const u8 uiSlot = PaletteSlot(out.bonePalette, vertex.uiBones[Heaviest(vertex)]);
            // GX numbers its matrices by their first row, so slots are multiplied by the rows in
            // each.
            indices.matrices.push_back(static_cast<u8>(GX_PNMTX0 + GX_ROWS_PER_MATRIX * uiSlot));
        }
    }
    out.uiStride = CalculateStride(out.iVertexFormat);
    // The engine steps through the array by the stride that the format word gives.
    BUAssert(out.vertices.Size() == size_t{out.uiStride} * mesh.vertices.size());
    // Padded only after the size check, which the extra bytes would upset.
    out.vertices.Align(kArrayAlignment);

    out.strip = DWJoinIntoStrip(DWOrderForStrips(mesh.triangles));
    out.displayList = DWDisplayList(indices).Nop().Draw(GX_TRIANGLESTRIP, out.strip).Finish();
    return out;
}
