/*
 * Links the reflection planes of registered environments into one list and builds a 1024 by 1
 * texture for alpha clipping. The octrees own the planes; the list only refers to them.
 */
#include "Engine/Graphics/GRReflectionMgr.h"

#include "Engine/Graphics/Environment/GROctree.h"
#include "Engine/Graphics/GRReflectionPlane.h"
#include "Platform/GX/GX.h"
#include "Platform/OS/OSCache.h"

namespace {

constexpr u32 kClippingWidth = 1024;
constexpr u32 kTileWidth = 8;
constexpr u32 kTileBytes = 32;

} // namespace

GRReflectionMgr::~GRReflectionMgr()
{
    while (!mReflectionPlaneList.IsEmpty())
        mReflectionPlaneList.PopFront()->Free();
}

void GRReflectionMgr::Init()
{
    mpuiAlphaClipping.Allocate(kClippingWidth / kTileWidth * kTileBytes, kMemoryHeap_All,
                               kTileBytes);
    // The right half becomes 255. An I8 tile is 8 by 4 texels in 32 bytes, and a texture one texel
    // high uses only the first 8 bytes of each, so x = 517 lands at 64 * 32 + 5 = 2053.
    for (u32 x = kClippingWidth / 2; x < kClippingWidth; ++x)
        mpuiAlphaClipping[x / kTileWidth * kTileBytes + x % kTileWidth] = 255;
    // The GPU reads main memory, not the CPU's cache, so the texels must be written back first.
    DCFlushRange(mpuiAlphaClipping.data(), mpuiAlphaClipping.GetCount());

    GXInitTexObj(&mAlphaClippingTexObj, mpuiAlphaClipping.data(), kClippingWidth, 1, GX_TF_I8,
                 GX_CLAMP, GX_CLAMP, false);
    GXInitTexObjLOD(&mAlphaClippingTexObj, GX_NEAR, GX_NEAR, 0.0f, 0.0f, 0.0f, false, false,
                    GX_ANISO_1);
}

void GRReflectionMgr::RegisterOctreeReflectionPlane(const GROctree* pOctree)
{
    for (const BUOwned<GRReflectionPlane>& pPlane : pOctree->mppReflectionPlane)
        mReflectionPlaneList.PushFront(pPlane.Get());
}

void GRReflectionMgr::UnregisterReflectionPlane(const GROctree* pOctree)
{
    for (const BUOwned<GRReflectionPlane>& pPlane : pOctree->mppReflectionPlane) {
        if (mReflectionPlaneList.Remove(pPlane.Get())) {
            // It would still name the plane after it, which may belong to an environment that
            // goes before this one comes back.
            pPlane->SetNext(nullptr);
            pPlane->Free();
        }
    }
}
