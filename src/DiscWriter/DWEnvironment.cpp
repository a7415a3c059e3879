/*
 * Builds an environment resource from ready-made component chunks, and makes one such component,
 * the occluders, as two parallel lists of shapes and names.
 */
#include "DiscWriter/DWEnvironment.h"

#include "DiscWriter/DWMath.h"

namespace {

constexpr size_t kOccluderVertexSlots = 4;

} // namespace

DWChunk DWOccluders(const std::vector<DWOccluder>& occluders)
{
    DWBytes prims, names;
    u32 uiIndex = 0;
    for (const DWOccluder& occluder : occluders) {
        const std::vector<BUVector3>& v = occluder.vertices;
        // Each shape takes four slots; a triangle's last one is zero, and the stored vertex count
        // tells them apart.
        for (size_t i = 0; i < kOccluderVertexSlots; ++i)
            prims << (i < v.size() ? v[i] : kvZero);
        // Vertices (0,0,0), (1,0,0), (0,1,0) give the normal (0,0,1). Fewer than three throw.
        prims << BUPlane::Through(v.at(0), Normalized(Cross(v.at(1) - v.at(0), v.at(2) - v.at(0))));
        prims.U16(static_cast<u16>(v.size())).U16(occluder.uiFlags);
        names.U32(DWNameCRC(occluder.name)).U32(uiIndex++);
    }
    return DWChunk(kCMChunkType_Env_Occlusion)
        .Add({kCMChunkType_Occlusion_Prims, prims})
        .Add({kCMChunkType_Occlusion_Names, names});
}

DWResource DWEnvironment(std::string name, std::vector<DWChunk> components)
{
    return {.eLibrary = kCMChunkType_Gen_EnvironmentLibrary,
            .name = std::move(name),
            .data = std::move(components)};
}
