// One picture, drawn through the graphics layer and straight with OpenGL: 500 patches of 200
// triangles, each with its own matrix, through four stages and two textures.

#include "DiscWriter/DWDisplayList.h"
#include "DiscWriter/DWTexels.h"
#include "Platform/GX/GXObjects.h"
#include "Platform/OS/OSHostCall.h"
#include "Support/TestGPU.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr u32 kPatchCount = 500;
constexpr u32 kPatchesPerRow = 25;
constexpr u16 kCells = 10; ///< Along each side of a patch.
constexpr u16 kTextureSize = 64;
constexpr GXColor kTint = {40, 80, 160, 64};

// Both scenes depend on this layout of 24 bytes: position at 0, color at 12, coordinates at 16.
// DirectScene uploads the struct whole, but LayerScene writes the fields one by one and still
// takes its stride and offsets from here, so a change of order or type must be made in both
// places.
struct Vertex {
    float x, y, z;
    GXColor color;
    float s, t;
};

// Row-major, with the translation in the last column. Both the layer and the direct shader's
// mat3x4 take it in this form.
struct Matrix {
    float rows[3][4];
};

/// Patches overlap their neighbours, so that the depth test has work to do.
Matrix PlaceOf(u32 uiPatch)
{
    // Patch 26 is in column 1 of row 1, so it lies at x = 25, y = 23 and z = -0.6. A patch is 40
    // wide on a pitch of 25 by 23, and the last one ends at 640 by 477, just inside the picture.
    const float fX = uiPatch % kPatchesPerRow * 25.0f, fY = uiPatch / kPatchesPerRow * 23.0f;
    return {{{40, 0, 0, fX}, {0, 40, 0, fY}, {0, 0, 1, -0.1f * (1 + uiPatch % 7)}}};
}

// Gives 11 by 11 vertices, row by row, in the order that MakeTriangles counts on. Red and green
// reach 250 at most; blue wraps, so patch 300 gets 44.
std::vector<Vertex> MakeVertices(u32 uiPatch)
{
    std::vector<Vertex> vertices;
    for (u32 y = 0; y <= kCells; ++y) {
        for (u32 x = 0; x <= kCells; ++x) {
            const float s = float(x) / kCells, t = float(y) / kCells;
            vertices.push_back({s, t, 0, {u8(25 * x), u8(25 * y), u8(uiPatch), 255}, s, t});
        }
    }
    return vertices;
}

std::vector<u16> MakeTriangles()
{
    std::vector<u16> indices;
    for (u16 y = 0; y < kCells; ++y) {
        for (u16 x = 0; x < kCells; ++x) {
            // Cell x = 2, y = 1 has the corners 13, 14, 24 and 25 and gives the triangles 24, 13,
            // 25 and 13, 14, 25. Both run counterclockwise with y pointing up, which OpenGL's
            // default culling in DirectScene keeps.
            const u16 a = y * (kCells + 1) + x, b = a + 1, c = a + kCells + 1, d = c + 1;
            indices.insert(indices.end(), {c, a, d, a, b, d});
        }
    }
    return indices;
}

GXImage MakeTexture(u32 uiMap)
{
    return DWPaintImage(kTextureSize, kTextureSize, [=](u32 x, u32 y) {
        return GXColor{u8(4 * x), u8(4 * y), u8(uiMap ? 128 : 2 * (x ^ y)), 255};
    });
}

// Uploads all vertices and display lists once; a frame then only changes the matrix and the array
// pointers between calls. The stages and textures are set in the constructor and stay as they are.
class LayerScene {
public:
    LayerScene()
    {
        // The 3 matches the three indexed attributes that SetUpStages describes.
        const DWBytes list = DWDisplayList({.uiAttributeCount = 3})
                                 .Draw(GX_TRIANGLESTRIP, DWJoinIntoStrip(MakeTriangles()))
                                 .Finish();
        for (u32 uiPatch = 0; uiPatch < kPatchCount; ++uiPatch) {
            DWBytes bytes;
            for (const auto& [x, y, z, color, s, t] : MakeVertices(uiPatch)) {
                bytes.F32(x).F32(y).F32(z);
                bytes.U8(color.r).U8(color.g).U8(color.b).U8(color.a).F32(s).F32(t);
            }
            mPatches.push_back({mGPU.Place(bytes), {mGPU.Place(list), list.Size()}});
        }
        SetUpStages();
    }

    // Stands apart from DrawFrame so that SceneDirect can read the frame buffer without a copy to
    // the display in between.
    void DrawPatches() const
    {
        for (u32 uiPatch = 0; uiPatch < kPatchCount; ++uiPatch) {
            const auto& [pVertices, list] = mPatches[uiPatch];
            GXLoadPosMtxImm(PlaceOf(uiPatch).rows, GX_PNMTX0);
            // The list holds only indices from 0 to 120, so the arrays must point at this patch
            // before the call.
            GXSetArray(GX_VA_POS, pVertices, sizeof(Vertex));
            GXSetArray(GX_VA_CLR0, pVertices + offsetof(Vertex, color), sizeof(Vertex));
            GXSetArray(GX_VA_TEX0, pVertices + offsetof(Vertex, s), sizeof(Vertex));
            GXFastCallDisplayList(list.data(), list.size());
        }
    }

    void DrawFrame()
    {
        DrawPatches();
        mGPU.CopyToDisplay();
        // Waits for the GPU, so that its work falls within the iteration, as glFinish does in
        // DirectScene.
        GXDrawDone();
    }

private:
    struct Patch {
        const u8* pVertices;
        std::span<const u8> list;
    };

    void SetUpStages()
    {
        for (const GXTexMapID map : {GX_TEXMAP0, GX_TEXMAP1}) {
            GXTexObj texture;
            GXInitTexObj(&texture, mGPU.Place(DWEncodeTexels(MakeTexture(map), GX_TF_RGBA8)),
                         kTextureSize, kTextureSize, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, false);
            GXLoadTexObj(&texture, map);
        }
        TestGPU::Describe({GX_VA_POS, GX_VA_CLR0, GX_VA_TEX0}, GX_INDEX16);
        GXSetNumTexGens(1);
        GXSetNumTevStages(4);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevOrder(GX_TEVSTAGE2, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR_NULL);
        GXSetTevColor(GX_TEVREG0, kTint);
        // A stage yields d + mix(a, b, c), then scales it. The four give texture 0, times the
        // vertex color, times twice texture 1, then a blend towards the tint by its alpha. With 64
        // as alpha, a red of 200 becomes about 200 * 0.75 + 40 * 0.25 = 160. kDirectPixelShader
        // repeats this sum, so the two must change together.
        TestGPU::SetStage(0, {.d = GX_CC_TEXC}, {.d = GX_CA_TEXA});
        TestGPU::SetStage(1, {.b = GX_CC_CPREV, .c = GX_CC_RASC}, {.d = GX_CA_APREV});
        TestGPU::SetStage(2, {.b = GX_CC_CPREV, .c = GX_CC_TEXC, .scale = GX_CS_SCALE_2},
                          {.d = GX_CA_APREV});
        TestGPU::SetStage(3, {.a = GX_CC_CPREV, .b = GX_CC_C0, .c = GX_CC_A0}, {.d = GX_CA_APREV});
    }

    TestGPU mGPU;
    std::vector<Patch> mPatches;
};

constexpr const char* kDirectVertexShader = R"(
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 vertexColor;
layout(location = 2) in vec2 vertexCoord;
uniform mat3x4 place;
out vec4 color;
out vec2 coord;
void main()
{
    gl_Position = vec4((position * place) * vec3(1.0 / 320.0, 1.0 / 240.0, -2.0) - 1.0, 1.0);
    color = vertexColor;
    coord = vertexCoord;
}
)";

// The min comes before the mix because the doubled stage saturates before the tint is blended in.
constexpr const char* kDirectPixelShader = R"(
uniform sampler2D map0, map1;
uniform vec4 tint;
in vec4 color;
in vec2 coord;
out vec4 pixel;
void main()
{
    vec4 base = texture(map0, coord);
    vec3 lit = min(base.rgb * color.rgb * texture(map1, coord).rgb * 2.0, 1.0);
    pixel = vec4(mix(lit, tint.rgb, tint.a), base.a);
}
)";

/// Takes over the layer's OpenGL context for good.
class DirectScene {
public:
    DirectScene()
    {
        GLuint uiDepth = 0;
        glGenRenderbuffers(1, &uiDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, uiDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, 640, 480);
        // Attaches to the framebuffer bound at this moment; mTarget is constructed before this
        // body runs.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, uiDepth);
        glViewport(0, 0, 640, 480);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glClearColor(0, 0, 0, 1);

        const GLuint uiProgram = GLLinkProgram(kDirectVertexShader, kDirectPixelShader);
        glUseProgram(uiProgram);
        // map0 needs no such call, since a sampler uniform starts at unit 0.
        glUniform1i(glGetUniformLocation(uiProgram, "map1"), 1);
        glUniform4f(glGetUniformLocation(uiProgram, "tint"), kTint.r / 255.0f, kTint.g / 255.0f,
                    kTint.b / 255.0f, kTint.a / 255.0f);
        miPlace = glGetUniformLocation(uiProgram, "place");
        UploadTextures();
        UploadPatches();
    }

    void DrawFrame() const
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (u32 uiPatch = 0; uiPatch < kPatchCount; ++uiPatch) {
            // Without transposing, each row of four floats becomes one column of the mat3x4.
            glUniformMatrix3x4fv(miPlace, 1, false, PlaceOf(uiPatch).rows[0]);
            // All patches share one set of 600 indices; the base vertex moves them on, by 242 for
            // patch 2.
            glDrawElementsBaseVertex(GL_TRIANGLES, 6 * kCells * kCells, GL_UNSIGNED_SHORT, nullptr,
                                     uiPatch * (kCells + 1) * (kCells + 1));
        }
        glFinish();
    }

    /// Float and integer arithmetic round differently, hence the tolerance.
    [[nodiscard]] static bool Matches(const GXImage& picture)
    {
        // Reads the framebuffer as the last DrawFrame left it. std::equal gets no end for the
        // picture, which must therefore hold at least 640 * 480 pixels.
        std::vector<GXColor> pixels(640 * 480);
        glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return std::equal(
            pixels.begin(), pixels.end(), picture.pixels.begin(), [](GXColor p, GXColor q) {
                // Alpha is not compared. A difference of 4 in a channel passes, 5 does not.
                return std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) <=
                       4;
            });
    }

private:
    void UploadTextures() const
    {
        for (u32 uiMap = 0; uiMap < 2; ++uiMap) {
            GLBeginTexture(mTextures[uiMap], 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSize, kTextureSize, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, MakeTexture(uiMap).pixels.data());
            glActiveTexture(GL_TEXTURE0 + uiMap);
            glBindTexture(GL_TEXTURE_2D, mTextures[uiMap]);
            // A sampler object left on the unit would override the texture's own parameters.
            glBindSampler(uiMap, 0);
        }
    }

    void UploadPatches() const
    {
        std::vector<Vertex> vertices;
        for (u32 uiPatch = 0; uiPatch < kPatchCount; ++uiPatch)
            std::ranges::copy(MakeVertices(uiPatch), std::back_inserter(vertices));
        const auto upload = [](GLenum eTarget, GLuint uiBuffer, const auto& values) {
            glBindBuffer(eTarget, uiBuffer);
            glBufferData(eTarget, std::span(values).size_bytes(), values.data(), GL_STATIC_DRAW);
        };
        // Must come before the uploads, because the vertex array records the element buffer's
        // binding.
        glBindVertexArray(mVertexArray);
        upload(GL_ARRAY_BUFFER, mVertices, vertices);
        upload(GL_ELEMENT_ARRAY_BUFFER, mIndices, MakeTriangles());

        const auto describe = [](GLuint uiLocation, GLint iCount, GLenum eType, size_t uiOffset) {
            glEnableVertexAttribArray(uiLocation);
            // Integer types are normalized, so a color byte of 255 arrives as 1.0. The call also
            // captures the buffer bound to GL_ARRAY_BUFFER, which is still mVertices.
            glVertexAttribPointer(uiLocation, iCount, eType, eType != GL_FLOAT, sizeof(Vertex),
                                  reinterpret_cast<const void*>(uiOffset));
        };
        describe(0, 3, GL_FLOAT, offsetof(Vertex, x));
        describe(1, 4, GL_UNSIGNED_BYTE, offsetof(Vertex, color));
        describe(2, 2, GL_FLOAT, offsetof(Vertex, s));
    }

    GLTarget mTarget{640, 480};
    GLTexture mTextures[2];
    GLVertexArray mVertexArray;
    GLBuffer mVertices, mIndices;
    GLint miPlace = 0;
};

// Sums the work that a repeated, unchanged frame should not cause; Scene compares the sum before
// and after its loop.
u64 CountUnsteadyWork()
{
    const GXCounters counters = GXGetCounters();
    return counters.uiShadersCompiled + counters.uiTexturesDecoded + counters.uiListsParsed +
           counters.uiListVerticesDecoded + counters.uiReadBacks + counters.uiRefusals;
}

void Scene(benchmark::State& state)
{
    static auto* const spScene = new LayerScene;
    // This frame takes the one-off work, such as compiling shaders, before the counters are read.
    spScene->DrawFrame();
    const u64 uiWork = CountUnsteadyWork();
    for (auto _ : state)
        spScene->DrawFrame();
    if (CountUnsteadyWork() != uiWork)
        state.SkipWithError("a steady frame compiled, decoded or read something back");
}
BENCHMARK(Scene)->Name("GX/Scene")->Unit(benchmark::kMillisecond)->UseRealTime();

void SceneDirect(benchmark::State& state)
{
    // Must be drawn before DirectScene is constructed, as the layer loses its context then. For
    // the same reason this benchmark is registered after Scene.
    static const GXImage* const spPicture = [] {
        LayerScene().DrawPatches();
        return new GXImage(GXReadFrameBuffer());
    }();

    const OSPlatformCall platformCall;
    static const auto* const spScene = new DirectScene;
    spScene->DrawFrame();
    for (auto _ : state)
        spScene->DrawFrame();
    // Checked after the loop, so that reading the pixels back is not timed.
    if (!DirectScene::Matches(*spPicture))
        state.SkipWithError("the picture is not the layer's");
}
BENCHMARK(SceneDirect)->Name("GX/SceneDirect")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
