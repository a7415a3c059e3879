/*
 * Samples the light at the centre of each cell of a box, packs the colours in the chosen format
 * and wraps them in a chunk behind the grid's settings. DWLightGrids groups several grids under a
 * header that lists their hashed names in the same order as the grids.
 */
#include "DiscWriter/DWLightGrid.h"

#include "DiscWriter/DWMath.h"
#include "DiscWriter/DWPackage.h"

#include <cmath>

namespace {

constexpr u16 kVersion = 6;

u8 Quantise(float fValue, float fMax)
{
    // Rounds to the nearest step and clamps first, so values outside 0 to 1 cannot wrap.
    return static_cast<u8>(std::lround(BUSaturate(fValue) * fMax));
}

void WriteColor(DWBytes& out, const BUVector3& v, u32 uiCompression)
{
    switch (uiCompression) {
    case kCMLightGridCompression_Float: out << v; break;
    case kCMLightGridCompression_RGB8:
        out.U8(Quantise(v.x, 255)).U8(Quantise(v.y, 255)).U8(Quantise(v.z, 255));
        break;
    case kCMLightGridCompression_RGB565:
        // Red takes the top 5 bits, green 6, blue 5: (1, 0.5, 0) gives 31, 32, 0, which is 0xFC00.
        out.U16(
            static_cast<u16>(Quantise(v.x, 31) << 11 | Quantise(v.y, 63) << 5 | Quantise(v.z, 31)));
        break;
    // Any other format stores a single byte, taken from red.
    default: out.U8(Quantise(v.x, 255));
    }
}

} // namespace

std::function<DWLightCube(const BUVector3&)> DWLightGrid::Even(const BUVector3& vColor)
{
    DWLightCube cube;
    cube.fill(vColor);
    return [cube](const BUVector3&) { return cube; };
}

DWChunk DWLightGrid::Chunk() const
{
    const BUVector3 vCounts = {float(cells[0]), float(cells[1]), float(cells[2])};
    DWBytes faces;
    // x runs fastest, then z, then y. The half steps hit the centres: two cells are sampled at
    // shares 0.25 and 0.75.
    for (float y = 0.5f; y < vCounts.y; ++y) {
        for (float z = 0.5f; z < vCounts.z; ++z) {
            for (float x = 0.5f; x < vCounts.x; ++x) {
                const BUVector3 vShare(x / vCounts.x, y / vCounts.y, z / vCounts.z);
                for (const BUVector3& vColor : lightAt(vCorner + Mul(vShare, vSize)))
                    WriteColor(faces, vColor, uiCompression);
            }
        }
    }

    DWBytes out;
    // The translation takes a world position to one relative to the box's least corner.
    out.U32(uiCompression).U32(uiFlags)
        << vChrominance << BUMatrix::Translation(-vCorner) << vSize << vCounts;
    out.F32(fMaxIntensity).U32(static_cast<u32>(faces.Size())).Bytes(faces);
    return DWChunk(kCMChunkType_LightGrid, out).Version(kVersion);
}

DWChunk DWLightGrids(const std::vector<DWLightGrid>& grids)
{
    DWBytes names;
    names.U32(static_cast<u32>(grids.size()));
    for (const DWLightGrid& grid : grids)
        names.U32(DWNameCRC(grid.name));

    DWChunk group(kCMChunkType_LightGrid_Group,
                  {DWChunk(kCMChunkType_LightGrid_GroupHeader, names)});
    for (const DWLightGrid& grid : grids)
        group.Add(grid.Chunk());
    return group;
}
