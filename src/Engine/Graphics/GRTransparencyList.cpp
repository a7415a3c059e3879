/*
 * Gathers the translucent things of one camera and draws them from far to near. Begin takes the
 * entries from the thread's work buffer, Add fills them, Render sorts pointers to them and draws,
 * and End gives the memory back. Neighbours of the same type in the sorted order form a run, which
 * one renderer draws in one go, so shared state is set up once for a run and not for each entry.
 */
#include "Engine/Graphics/GRTransparencyList.h"

#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOEmitter.h"
#include "Engine/Graphics/Environment/GROctree.h"
#include "Engine/Graphics/FX/GRMotionTrail.h"
#include "Engine/Graphics/GRRenderTypes.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Platform/Assert.h"

#include <algorithm>

namespace {

constexpr u32 kShareOfType[eTransType_Count] = {2560, 512, 512, 256, 256};
constexpr u32 kInstanceRenderFlags = 0x2;

/// Calls `draw(item, entry)` for the run of entries of one type at the cursor.
template <class Item, class Draw>
void DrawRun(TransSortEntry**& ppCursor, Draw draw)
{
    // The type is read once, before the cursor moves. No length is checked: the end marker's type
    // matches no entry, which stops the last run. The cursor is a reference, so the caller goes on
    // where the run ended.
    for (const eTransType eType = (*ppCursor)->uiType; (*ppCursor)->uiType == eType; ++ppCursor)
        draw(static_cast<Item*>((*ppCursor)->pData), **ppCursor);
}

} // namespace

void GRTransparencyList::Begin(u32 uiMaxNbEntries)
{
    // Begin and End pair up, or the work buffer would be given back out of order.
    BUAssert(!mpSortEntries);
    mpSortEntries = static_cast<TransSortEntry*>(
        MMWorkBuffer::ForThisThread().Get(uiMaxNbEntries * sizeof(TransSortEntry)));
    muiMaxNbEntries = uiMaxNbEntries;
    muiNbEntries = 0;
    std::ranges::copy(kShareOfType, muiNbEntriesType);
}

void GRTransparencyList::End()
{
    // The size must be the one that Begin asked for, so the members are reset only afterwards.
    MMWorkBuffer::ForThisThread().Free(muiMaxNbEntries * sizeof(TransSortEntry), mpSortEntries);
    *this = {};
}

void GRTransparencyList::Add(const TransSortEntry& entry)
{
    // Outside Begin and End both counts are zero, so an entry added there is dropped here too,
    // before the assertion is reached.
    if (muiNbEntries == muiMaxNbEntries)
        return;
    BUAssert(mpSortEntries && entry.uiType < eTransType_Count);
    --muiNbEntriesType[entry.uiType];
    TransSortEntry& added = mpSortEntries[muiNbEntries++] = entry;

    // A depth that is no number has no place in an order; it becomes the farthest.
    added.fZ = BUMin(entry.fZ, kfFloatMax);
}

void GRTransparencyList::Sort(std::span<TransSortEntry*> out) const
{
    BUAssert(out.size() >= muiNbEntries);
    for (u32 i = 0; i < muiNbEntries; ++i)
        out[i] = &mpSortEntries[i];
    // The sort is not stable by itself. Entries lie in memory in the order they were added, so
    // comparing addresses settles ties and keeps equal depths from swapping between frames.
    std::ranges::sort(out.first(muiNbEntries), [](const auto* pA, const auto* pB) {
        return pA->fZ != pB->fZ ? pA->fZ > pB->fZ : pA < pB;
    });
}

void GRTransparencyList::Render(GRCamera* pCam) const
{
    // Indexed by eTransType, so the order must match that enum.
    static constexpr decltype(&RenderOctreeEnv) kRenderers[eTransType_Count] = {
        RenderOctreeEnv, RenderOctreeInstance, Render3dObject, RenderParticles, RenderMotionTrails};

    if (muiNbEntries == 0)
        return;
    // One place more than there are entries, for the end marker.
    MMAutoWorkBuffer<TransSortEntry*> sorted(muiNbEntries + 1);
    Sort(sorted);
    TransSortEntry endMarker = {.uiType = eTransType_Count};
    sorted.GetLast() = &endMarker;

    // Each renderer moves the cursor past at least one entry, so the loop ends. Particles,
    // particles, a 3D object, particles make three runs, and the particle renderer is called
    // twice.
    for (TransSortEntry** ppCursor = sorted.data(); *ppCursor != &endMarker;)
        kRenderers[(*ppCursor)->uiType](ppCursor, pCam);
}

void GRTransparencyList::RenderOctreeEnv(TransSortEntry**& ppCursor, GRCamera* pCam)
{
    DrawRun<GROctreePrim>(ppCursor, [=](GROctreePrim* pPrim, const TransSortEntry&) {
        GROctree::RenderPrimMeshes(pCam, &pPrim, 1, false);
    });
}

void GRTransparencyList::RenderOctreeInstance(TransSortEntry**& ppCursor, GRCamera* pCam)
{
    DrawRun<GROctreeObjInstance>(ppCursor, [=](auto* pInstance, const TransSortEntry& entry) {
        GROctree::RenderTransInstance(kInstanceRenderFlags, pCam, pInstance, true,
                                      entry.uiUserData);
    });
}

void GRTransparencyList::Render3dObject(TransSortEntry**& ppCursor, GRCamera* pCam)
{
    DrawRun<GO3dObj>(ppCursor, [=](GO3dObj* pObj, const TransSortEntry& entry) {
        // The first user value is a plain number, while the second holds the bits of a float and
        // must not be converted as an integer.
        pObj->Render(entry.uiUserData, pCam, entry.fOpacityFactor, kGRObjRender_Transparent,
                     std::bit_cast<float>(entry.uiUserData2));
    });
}

void GRTransparencyList::RenderParticles(TransSortEntry**& ppCursor, GRCamera* pCam)
{
    // Begin and end enclose the whole run, not each emitter.
    GOEmitter::BeginRender(pCam);
    DrawRun<GOEmitter>(ppCursor, [=](GOEmitter* pEmitter, const TransSortEntry& entry) {
        pEmitter->Render(pCam, std::bit_cast<float>(entry.uiUserData), false);
    });
    GOEmitter::EndRender(pCam);
}

void GRTransparencyList::RenderMotionTrails(TransSortEntry**& ppCursor, GRCamera* pCam)
{
    GRMotionTrail::BeginRender();
    DrawRun<GRMotionTrail>(ppCursor, [=](GRMotionTrail* pTrail, const TransSortEntry& entry) {
        pTrail->Render(pCam, std::bit_cast<float>(entry.uiUserData), false);
    });
    GRMotionTrail::EndRender();
}
