/*
 * Keeps a drawable's entry in step with its clippable: registration and new bounds lock the clip
 * tree, write the entry and tell the node that holds it. Entries live in the manager's arrays, one
 * for each entry class, and the tree only links them, so an entry can exist without a place in the
 * tree. Movable entries are out of it while their mask is zero; environment entries stay in
 * whatever the mask.
 */
#include "Engine/Graphics/Clipping/GRClippable.h"

#include "Engine/Graphics/Clipping/GRClippingMgr.h"

namespace {

[[nodiscard]] BUScopedLock<BUCriticalSection> LockTree()
{
    return BUScopedLock(gpClippingMgrPtr->mClipTreeCritical);
}

template <class Entry>
Entry& NewEntry(GRClippable* pOwner, u8 uiType, u32 uiRenderCamMask)
{
    Entry& entry = *gpClippingMgrPtr->GetEntryArray<Entry>().Insert(pOwner);
    entry.uiType = uiType;
    entry.uiRenderCamMask = static_cast<u16>(uiRenderCamMask);
    return entry;
}

template <class Entry>
void DeleteEntry(Entry& entry)
{
    // The links go first, or the tree would still lead to a removed entry. A movable entry with a
    // zero mask has no node.
    if (entry.pParentNode)
        entry.pParentNode->RemoveEntry(entry);
    gpClippingMgrPtr->GetEntryArray<Entry>().Remove(&entry);
}

} // namespace

template <class Entry, class Base>
void GRClippableDynamic<Entry, Base>::Register(GRClipObjType_e eType)
{
    if (this->mpClipEntry)
        return;
    const auto lock = LockTree();
    Entry& entry = NewEntry<Entry>(this, eType, this->muiRenderCamMask);
    if (this->muiRenderCamMask != 0)
        gpClippingMgrPtr->mClipTree.InsertEntry(entry);
}

template <class Entry, class Base>
void GRClippableDynamic<Entry, Base>::Unregister()
{
    if (!this->mpClipEntry)
        return;
    const auto lock = LockTree();
    DeleteEntry(*GetClippingEntry());
}

template <class Entry, class Base>
void GRClippableDynamic<Entry, Base>::SetBoundingVolume(const Volume& volume)
{
    if (!this->mpClipEntry)
        return;
    const auto lock = LockTree();
    Entry& entry = *GetClippingEntry();
    entry.boundingVolume = volume;
    // Outside the tree the volume is just stored, ready for when a non-zero mask inserts the
    // entry.
    if (entry.pParentNode)
        entry.pParentNode->OnVolumeChanged(entry);
}

template <class Entry, class Base>
void GRClippableDynamic<Entry, Base>::SetRenderCamMask(u32 uiMask)
{
    this->muiRenderCamMask = uiMask;
    if (!this->mpClipEntry)
        return;

    const auto lock = LockTree();
    Entry& entry = *GetClippingEntry();
    entry.uiRenderCamMask = static_cast<u16>(uiMask);
    // Only a change to or from zero touches the tree: 0xF to 0 removes the entry, 0 to 0x1 inserts
    // it, and 0xF to 0x3 leaves it linked.
    if (uiMask == 0 && entry.pParentNode)
        entry.pParentNode->RemoveEntry(entry);
    else if (uiMask != 0 && !entry.pParentNode)
        gpClippingMgrPtr->mClipTree.InsertEntry(entry);
}

// The members are defined in this source file, so other files can link only to the combinations
// listed here; a new entry class needs its own line.
template class GRClippableDynamic<GRClipEntrySphere, GRClippableRCMask>;
template class GRClippableDynamic<GRClipEntryBox, GRClippableRCMask>;
template class GRClippableDynamic<GRClipEntrySimpleSphere, GRClippableRCMask>;
template class GRClippableDynamic<GRClipEntrySphereObj, GRClippableObj>;
template class GRClippableDynamic<GRClipEntryBoxObj, GRClippableObj>;

void GRClippableEnv::Register(GRClipEnvType_e eType, u32 uiRenderCamMask)
{
    if (mpClipEntry)
        return;
    const auto lock = LockTree();
    gpClippingMgrPtr->mClipTree.InsertEntry(
        NewEntry<GRClipEntryBoxEnv>(this, eType, uiRenderCamMask));
}

void GRClippableEnv::Unregister()
{
    if (!mpClipEntry)
        return;
    const auto lock = LockTree();
    DeleteEntry(*GetClippingEntry());
}

void GRClippableEnv::SetBoundingVolume(const BUBox& box)
{
    if (!mpClipEntry)
        return;
    const auto lock = LockTree();
    GRClipEntryBoxEnv& entry = *GetClippingEntry();
    entry.boundingVolume = box;
    entry.pParentNode->OnVolumeChanged(entry);
}

void GRClippableEnv::SetRenderCamMask(u32 uiMask)
{
    if (mpClipEntry)
        mpClipEntry->uiRenderCamMask = static_cast<u16>(uiMask);
}
