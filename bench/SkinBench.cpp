/*
 * Times GRDeformVertices on 10,000 vertices with a palette of 32 bones. The mesh is built,
 * weighted and encoded before the loop.
 */
#include "DiscWriter/DWMeshEncoding.h"
#include "Engine/Graphics/GRSkinning.h"

#include <benchmark/benchmark.h>

namespace {

constexpr u32 kBoneCount = 32;

/// A sheet of 100 x 100 vertices, each under four bones.
void SkinVertices(benchmark::State& state)
{
    DWMesh mesh = DWMesh::Plane(1.0f, 1.0f, 99, 99);
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        for (u32 j = 0; j < DWVertex::kMaxBones; ++j) {
            // The bones lie seven apart and wrap at 32: vertex 30 takes 30, 5, 12 and 19. Their
            // weights of 1, 2, 3 and 4 are not normalised here.
            mesh.vertices[i].uiBones[j] = (i + 7 * j) % kBoneCount;
            mesh.vertices[i].fWeights[j] = 1.0f + j;
        }
    }
    const DWEncodedMesh encoded = DWEncodeMesh(mesh, {.eSkinning = kDWSkinning_Weights});
    const auto vertices = encoded.vertices.Span().first(mesh.vertices.size() * encoded.uiStride);

    std::vector<BUMatrix> palette;
    for (u32 i = 0; i < kBoneCount; ++i)
        palette.push_back(BUMatrix::Rotation(kvAxisZ, 0.05f * i));

    std::vector<u8> out(mesh.vertices.size() * kGRDeformedVertexSize);
    for (auto _ : state) {
        GRDeformVertices(vertices, encoded.iVertexFormat, encoded.uiStride, {}, palette,
                         out.data());
        // Makes the compiler treat the output as read, so the writes are kept.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(SkinVertices)->Name("Skin/Vertices/10000")->Unit(benchmark::kMicrosecond);

} // namespace
