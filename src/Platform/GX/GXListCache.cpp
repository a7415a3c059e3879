/*
 * Looks up a display list by address, size and vertex layout, parses it if it is new or its memory
 * has changed, then looks among its variants for a mesh decoded from the same arrays. Leases from
 * the memory watch decide at both levels whether the kept result still holds. EndFrame moves the
 * clock by which entries and variants age, and sweeps out old entries.
 */
#include "Platform/GX/GXListCache.h"

#include "Platform/GX/GXReport.h"

#include <algorithm>

namespace {

constexpr size_t kMaxVariants = 64;

} // namespace

GXListCache::Found GXListCache::Find(GXBytes bytes, const GXVertexLayout& layout,
                                     const GXVertexArrays& arrays)
{
    Key key = {bytes.data(), layout.uiFormatsHash, u32(bytes.size()), 0};
    // Arrays that the layout does not index stay empty here, so that a change to one of them does
    // not look like a new variant.
    GXVertexArrays arraysUsed = {};
    for (u32 uiSlot = 0; uiSlot < kSlot_Count; ++uiSlot) {
        key.uiTypes |= layout.types[uiSlot] << 2 * uiSlot;
        if (layout.IsIndexed(uiSlot))
            arraysUsed[uiSlot] = arrays[uiSlot];
    }

    const auto [place, bNew] = mEntries.try_emplace(key);
    Entry& entry = place->second;
    entry.age = {muiFrame};
    // A new entry's lease is empty and would pass as unchanged, so bNew has to be asked first.
    if (bNew || !mWatch.IsUnchanged(entry.lease))
        Parse(entry, bytes, layout);

    if (entry.commands.mIndices.empty())
        return {entry.commands, nullptr};
    return {entry.commands, &FindMesh(entry, {entry.commands, bytes, layout, arraysUsed})};
}

void GXListCache::Parse(Entry& entry, GXBytes bytes, const GXVertexLayout& layout)
{
    ++gGXCounters.uiListsParsed;
    entry.lease = mWatch.Watch(bytes);
    entry.variants.clear();
    if (const char* pszFault = entry.commands.Parse(bytes, layout, false)) {
        GXRefuse(pszFault);
        entry.commands = {};
    }
}

const GXMesh& GXListCache::FindMesh(Entry& entry, const GXMesh::Source& source)
{
    const auto isUnchanged = [&](GXMemoryWatch::Lease& lease) { return mWatch.IsUnchanged(lease); };
    const auto found = std::ranges::find(entry.variants, source.arrays, &Variant::arrays);
    const bool bKnown = found != entry.variants.end();

    Variant& variant = bKnown ? *found : MakeRoomForVariant(entry);
    if (!bKnown || !std::ranges::all_of(variant.leases, isUnchanged))
        Decode(variant, source);
    variant.age = {muiFrame};
    return variant.mesh;
}

GXListCache::Variant& GXListCache::MakeRoomForVariant(Entry& entry) const
{
    const auto oldest = std::ranges::min_element(
        entry.variants, {}, [](const Variant& variant) { return variant.age.uiUsedInFrame; });
    // In frame 10 a variant last used in frame 7 is overwritten, while one used in frame 8 is
    // still recent and makes the vector grow, up to 64.
    if (oldest != entry.variants.end() &&
        (!oldest->age.IsRecent(muiFrame) || entry.variants.size() == kMaxVariants))
        return *oldest;
    return entry.variants.emplace_back();
}

void GXListCache::Decode(Variant& variant, const GXMesh::Source& source)
{
    gGXCounters.uiListVerticesDecoded += source.list.mVertexOffsets.size();
    variant.arrays = source.arrays;
    variant.mesh.Decode(source);
    variant.leases.clear();
    // Direct attributes add nothing here: they lie in the list itself, which the entry's lease
    // covers.
    for (const GXBytes bytes : variant.mesh.GetBytesRead())
        variant.leases.push_back(mWatch.Watch(bytes));
}

void GXListCache::EndFrame()
{
    if (++muiFrame % GXAge::kSweepInterval != 0)
        return;

    for (auto place = mEntries.begin(); place != mEntries.end();) {
        Entry& entry = place->second;
        // An entry unused for 3 to 1800 frames stays only while its memory is unchanged. Erasing
        // one deletes its OpenGL objects.
        const bool bKeep = entry.age.IsRecent(muiFrame) ||
                           (!entry.age.IsForgotten(muiFrame) && mWatch.IsUnchanged(entry.lease));
        place = bKeep ? std::next(place) : mEntries.erase(place);
    }
}
