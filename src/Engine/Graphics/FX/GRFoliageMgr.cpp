/*
 * Lists foliage libraries in a fixed table and passes the frame time to them; each library carries
 * its own slot index, so leaving needs no search.
 */
#include "Engine/Graphics/FX/GRFoliageMgr.h"

#include "Engine/Graphics/FX/GRFoliageInfo.h"
#include "Platform/Assert.h"
#include "Platform/Host/HostExit.h"

u32 GRFoliageMgrBC::Register(GRFoliageInfo* pFoliage)
{
    const u32 uiSlot = FindFreeList();
    if (uiSlot == kNoSlot) {
        HostWarn("foliage is left out: %u libraries are active already", kMaxFoliageLists);
        return kNoSlot;
    }
    // A library is listed once; a second listing would outlive its unregistering.
    BUAssert(pFoliage->muiRegisteredIndex == GRFoliageInfo::kNotRegistered);
    // The index is written only after this call, and until then the library's SetRenderCamMask()
    // just stores its mask.
    pFoliage->Register();
    mpRegisteredFoliage[uiSlot] = pFoliage;
    pFoliage->muiRegisteredIndex = uiSlot;
    ++muiNbFoliageList;
    return uiSlot;
}

void GRFoliageMgrBC::Unregister(GRFoliageInfo* pFoliage)
{
    const u32 uiSlot = pFoliage->muiRegisteredIndex;
    pFoliage->Unregister();
    // A library that was never listed carries kNotRegistered, which fails the range test, so
    // neither the table nor the count changes.
    if (uiSlot < kMaxFoliageLists && mpRegisteredFoliage[uiSlot] == pFoliage) {
        mpRegisteredFoliage[uiSlot] = nullptr;
        BUAssert(muiNbFoliageList > 0);
        --muiNbFoliageList;
    }
    pFoliage->muiRegisteredIndex = GRFoliageInfo::kNotRegistered;
}

u32 GRFoliageMgrBC::FindFreeList() const
{
    // Takes the lowest empty slot, so the table may have gaps, which Update() skips.
    for (u32 i = 0; i < kMaxFoliageLists; ++i) {
        if (!mpRegisteredFoliage[i])
            return i;
    }
    return kNoSlot;
}

void GRFoliageMgrBC::Update(float fDeltaT)
{
    for (GRFoliageInfo* pFoliage : mpRegisteredFoliage) {
        if (pFoliage)
            pFoliage->Update(fDeltaT);
    }
}
