// The registry through which materials are shared.

#include "Engine/Graphics/Materials/GRMaterial.h"

#include "BaseUtils/Containers/BUMTHash.h"
#include "BaseUtils/Multithread/BUScopedLock.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTextStyle.h"

namespace {

using Registry = BUMTHash<u64, GRMaterial*, 2048>;

constexpr u32 kRegistryBuckets = 1021;

// Guards the registry, the ID counter and both counts in each material. It must let its owner
// enter again, because LoadMaterial calls Share while holding it.
BUCriticalSection sMaterialListCritical;
Registry* spRegistry = nullptr;
u16 suiLastUniqueID = 0;

} // namespace

GRMaterialBC::~GRMaterialBC()
{
    // Without this test, a material that shows no text would allocate a MaterialText3DInfo just to
    // clear its style. The cast picks the pointer overload.
    if (mpTextInfo)
        SetTextStyle(static_cast<RZTextStyle*>(nullptr));
}

void GRMaterialBC::SetTextStyle(ResourceHandle hStyle)
{
    SetTextStyle(RZFromHandle<RZTextStyle>(hStyle));
}

void GRMaterialBC::SetTextStyle(RZTextStyle* pStyle)
{
    if (!mpTextInfo)
        mpTextInfo = BUMakeOwned<MaterialText3DInfo>();
    // The style's data holds its font, and the font its pages: they load for as long as the
    // material shows text in that style.
    if (pStyle) {
        // The new style is taken before the old one is let go, so setting the same style again
        // does not drop its last usage in between.
        pStyle->Get();
        if (gpResourceMgrPtr)
            gpResourceMgrPtr->AcquireDiscardableData(pStyle, kResDiscardablePriority_Medium, false);
    }
    if (RZTextStyle* pOld = std::exchange(mpTextInfo->pStyle, pStyle)) {
        if (gpResourceMgrPtr)
            gpResourceMgrPtr->ReleaseDiscardableData(pOld, false);
        pOld->Release();
    }
}

void GRMaterial::StaticInitRegistry()
{
    // Materials are shared from the first package load on, which should find its entries ready.
    Registry::PreAllocatePool();
    spRegistry = new Registry(kRegistryBuckets);
}

void GRMaterial::StaticRelease()
{
    // A null registry makes a later UnloadMaterial skip its erase. Share has no such test, so no
    // load may follow.
    delete std::exchange(spRegistry, nullptr);
}

GRMaterial* GRMaterial::Share(u64 uiCRC)
{
    const BUScopedLock lock(sMaterialListCritical);
    GRMaterial* pMaterial = nullptr;
    // The count rises under the same lock as the lookup, so UnloadMaterial cannot remove the last
    // usage between the two.
    if (spRegistry->find(uiCRC, pMaterial))
        ++pMaterial->miRefCount;
    return pMaterial;
}

GRMaterial* GRMaterial::LoadMaterial(BUStream& stream, LDChunk& chunk, bool)
{
    LDPayload key = chunk.ReadSubPayload(stream);
    const u64 uiCRC = key.U64();
    if (!key.Ok()) {
        (void)BUFail("a material has no key");
        return nullptr;
    }
    if (GRMaterial* pShared = Share(uiCRC))
        return pShared;

    // It is entered only when whole, so another thread may have been quicker.
    BUOwned<GRMaterial> pMaterial(new GRMaterial(uiCRC));
    if (!pMaterial->Load(chunk, stream))
        return nullptr;
    // The slow reading above ran without the lock. If Share now finds a rival, the lock is
    // released before pMaterial destroys the duplicate, since locals die in reverse order.
    const BUScopedLock lock(sMaterialListCritical);
    if (GRMaterial* pShared = Share(uiCRC))
        return pShared;
    pMaterial->muiUniqueID = ++suiLastUniqueID;
    spRegistry->insert(uiCRC, pMaterial.Get());
    return pMaterial.Release();
}

bool GRMaterial::Load(LDChunk& chunk, BUStream& stream)
{
    LDPayload names = chunk.ReadSubPayload(stream);
    const u32 uiAnimCount = names.U32();
    if (names.Expect(uiAnimCount, 2 * sizeof(u32))) {
        for (BUCRCTableEntry& entry : mMatAnimCRCTable.Allocate(uiAnimCount)) {
            entry = {names.U32(), names.U32()};
            // IDs index mppMatAnims, so with 3 animations an ID of 3 fails the payload.
            names.Require(entry.uiID < uiAnimCount);
        }
    }
    if (!names.Ok())
        return BUFail("a material's table of animations is malformed");

    LDPayload record = chunk.ReadSubPayload(stream);
    if (!GRMaterialImp::Load(record, record.Version()))
        return false;

    mppMatAnims.Allocate(uiAnimCount);
    for (GRMaterialAnimation& anim : mppMatAnims) {
        LDChunk sub;
        if (!chunk.RequireSub(sub, stream) || !anim.Load(sub, stream))
            return false;
    }
    return true;
}

void GRMaterial::UnloadMaterial_HACK_UNTIL_RZMaterial(GRMaterial* pMaterial)
{
    const BUScopedLock lock(sMaterialListCritical);
    ++pMaterial->miUnloadCount_HACK_UNTIL_RZMaterial;
    if (--pMaterial->miRefCount <= 0 && spRegistry)
        spRegistry->erase(pMaterial->mui64CRC);
}

void GRMaterial::ReleaseMaterial(GRMaterial* pMaterial, bool bDelayedDeletion)
{
    {
        const BUScopedLock lock(sMaterialListCritical);
        // Each owner must unload before it releases. With two owners, if both unload first, the
        // counts are 0 references and 2 unloads: the first release leaves 1 and returns, the
        // second reaches 0 and goes on to delete. If one owner does both first, the other's
        // reference stops it here.
        if (--pMaterial->miUnloadCount_HACK_UNTIL_RZMaterial > 0 || pMaterial->miRefCount > 0)
            return;
    }
    // No lock is needed now: the last unload took the material out of the registry, so Share can
    // no longer find it.
    if (bDelayedDeletion)
        pMaterial->RequestDelayedDeletion();
    else
        delete pMaterial;
}
