/*
 * Bakes the light around a position into a small lattice of directions, stored as layers of a 2D
 * texture. The constructor prepares what stays the same: the cube face weights of each direction,
 * and an indirect texture that splits a coordinate into layer and fraction. Fetch interpolates the
 * cube, takes the next of nine slots, has Bake fill it, and returns the shared texture with the
 * slot's centre. The textures lie in memory that lasts until the next flip, so none may be used
 * beyond it.
 */
#include "Engine/Graphics/wii/GRLightGridsMgr_wii.h"

#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Platform/GX/GX.h"
#include "Platform/OS/OSCache.h"

#include <cstring>
#include <new>

namespace {

constexpr u32 kTexelAlignment = 32;
constexpr u32 kTexelSize = 2;
constexpr u32 kLayerSize = 16;
constexpr u32 kBakeHeight = 80;
constexpr u32 kBakeBytes = kLayerSize * kBakeHeight * kTexelSize;
// Three lattices side by side must fit into kLayerSize, so a lattice may have at most five texels
// a side.
constexpr u32 kSlotsPerRow = 3;
constexpr u32 kSlotCount = kSlotsPerRow * kSlotsPerRow;

constexpr u32 kIndWidth = 160;
constexpr u32 kIndHeight = 4;
constexpr u32 kIndStepsPerLayer = 32;

/// In bytes. Texels of two bytes lie in tiles of four by four.
constexpr u32 GetTexelOffset(u32 uiX, u32 uiY, u32 uiWidth)
{
    // The width must be a multiple of four. For x = 5, y = 6 and width 16 this is 2 * (64 + 16 + 8
    // + 1) = 178.
    return kTexelSize * (uiY / 4 * uiWidth * 4 + uiX / 4 * 16 + uiY % 4 * 4 + uiX % 4);
}

u32 ToRGB565(const BUVector3& vColor)
{
    const auto bits = [](float fValue, u32 uiSteps) {
        // Full light would give 32 of 32 steps, which overflows five bits, hence the limit of 31.
        return BUMin(BUFloatToInt<u32>(fValue * float(uiSteps)), uiSteps - 1);
    };
    return bits(vColor.x, 32) << 11 | bits(vColor.y, 64) << 5 | bits(vColor.z, 32);
}

void InitTexObj(GXTexObj* pTexture, const u8* pTexels, u16 uiWidth, u16 uiHeight, GXTexFmt format,
                GXTexFilter filter)
{
    GXInitTexObj(pTexture, pTexels, uiWidth, uiHeight, format, GX_CLAMP, GX_CLAMP, false);
    GXInitTexObjLOD(pTexture, filter, filter, 0.0f, 0.0f, 0.0f, false, false, GX_ANISO_1);
}

} // namespace

GRLightGridsMgrImp::GRLightGridsMgrImp()
{
    InitWeights();
    InitIndirectTexture();
}

void GRLightGridsMgrImp::InitWeights()
{
    const BUVector3 vCentre(float(kLatticeSize / 2));
    for (u32 z = 0; z < kLatticeSize; ++z) {
        for (u32 y = 0; y < kLatticeSize; ++y) {
            for (u32 x = 0; x < kLatticeSize; ++x) {
                // Halved, so that a texel can stand for up to twice full light.
                const BUVector3 v =
                    NormalizedOr(BUVector3(float(x), float(y), float(z)) - vCentre, kvZero) * 0.5f;
                Direction& direction = mDirections[z][y][x];
                for (u32 i = 0; i < 3; ++i) {
                    // The direction (1, 0, -1) takes faces 0, 3 and 5 with weights of about 0.354,
                    // 0 and 0.354. A zero component picks the odd face, but adds nothing.
                    direction.uiFaceIndexes[i] = u8(v[i] > 0.0f ? 2 * i : 2 * i + 1);
                    direction.fFacesWeights[i] = BUAbs(v[i]);
                }
            }
        }
    }
}

void GRLightGridsMgrImp::InitIndirectTexture()
{
    mpuiIndTexData.Allocate(kIndWidth * kIndHeight * kTexelSize, kMemoryHeap_Custom,
                            kTexelAlignment);
    for (u32 y = 0; y < kIndHeight; ++y) {
        for (u32 x = 0; x < kIndWidth; ++x) {
            // How far it is on the way to the next layer, and the layer.
            u8* pTexel = &mpuiIndTexData[GetTexelOffset(x, y, kIndWidth)];
            // For x = 70 the bytes are 6 and 64, which is step 6 of layer 2.
            pTexel[0] = u8(x % kIndStepsPerLayer);
            pTexel[1] = u8(x - pTexel[0]);
        }
    }
    DCFlushRange(mpuiIndTexData.data(), mpuiIndTexData.GetCount());
    // Filtering would mix steps 31 and 0 where two layers meet, so the nearest texel is taken.
    InitTexObj(&mIndTex, mpuiIndTexData.data(), kIndWidth, kIndHeight, GX_TF_IA8, GX_NEAR);
}

void GRLightGridsMgrImp::ReAllocLightGridTexture()
{
    // The spare 31 bytes leave room to align the texels; the texture object sits right behind
    // them.
    void* pvMemory =
        gpGraphicsMgrPtr->mMEM2RenderBuf.Get(kBakeBytes + sizeof(GXTexObj) + kTexelAlignment - 1);
    mpCurTexData =
        reinterpret_cast<u8*>(BUAlignUp(reinterpret_cast<uintptr_t>(pvMemory), kTexelAlignment));
    std::memset(mpCurTexData, 0, kBakeBytes);

    mpCurTexture = ::new (mpCurTexData + kBakeBytes) GXTexObj;
    InitTexObj(mpCurTexture, mpCurTexData, kLayerSize, kBakeHeight, GX_TF_RGB565, GX_LINEAR);
    muiCurFetchCount = 0;
}

GXTexObj* GRLightGridsMgrImp::Fetch(const BUVector3& vPosition, u32 uiRenderCamMask,
                                    float* pfTranslation)
{
    BUVector3 vFaces[kGRCubeFaceCount];
    if (GetInterpolatedCube(vPosition, uiRenderCamMask, vFaces) == 0)
        return nullptr;
    // A new texture starts at slot 0 without counting. Later calls step to 1 through 8, and the
    // ninth step opens another texture.
    if (!mpCurTexture || ++muiCurFetchCount == kSlotCount)
        ReAllocLightGridTexture();

    const u32 uiLeft = muiCurFetchCount % kSlotsPerRow * kLatticeSize;
    const u32 uiTop = muiCurFetchCount / kSlotsPerRow * kLatticeSize;
    Bake(vFaces, uiLeft, uiTop);
    // A slot is spread over all layers, so the whole texture is flushed for the GPU to see it.
    DCFlushRange(mpCurTexData, kBakeBytes);
    GXInvalidateTexAll();

    pfTranslation[0] = float(uiLeft) + 0.5f * kLatticeSize;
    pfTranslation[1] = float(uiTop) + 0.5f * kLatticeSize;
    return mpCurTexture;
}

void GRLightGridsMgrImp::Bake(const BUVector3* pFaces, u32 uiLeft, u32 uiTop)
{
    for (u32 z = 0; z < kLatticeSize; ++z) {
        for (u32 y = 0; y < kLatticeSize; ++y) {
            for (u32 x = 0; x < kLatticeSize; ++x) {
                const Direction& direction = mDirections[z][y][x];
                BUVector3 vColor = kvZero;
                for (u32 i = 0; i < 3; ++i)
                    vColor += pFaces[direction.uiFaceIndexes[i]] * direction.fFacesWeights[i];

                const u32 uiTexel = ToRGB565(vColor);
                // Each z slice keeps its place within its own layer, 16 rows further down: z = 2,
                // uiTop = 5 and y = 3 give row 40.
                u8* pTexel = mpCurTexData +
                             GetTexelOffset(uiLeft + x, z * kLayerSize + uiTop + y, kLayerSize);
                // The GPU reads the high byte first.
                pTexel[0] = u8(uiTexel >> 8);
                pTexel[1] = u8(uiTexel);
            }
        }
    }
}
