/*
 * Keeps a clock that moves only when watched memory changes, and stamps pages and cache lines with
 * it. Watch hands out a lease that carries the present time, NoteChange stamps what was written,
 * and IsUnchanged compares the two. Pages are made by Watch alone and are never removed, so
 * IsUnchanged can count on finding those of a lease.
 */
#include "Platform/GX/GXMemoryWatch.h"

#include "Platform/OS/OSArena.h"
#include "Platform/OS/OSCache.h"

#include <algorithm>

namespace {

constexpr size_t kLinesPerPage = 128;

/// Calls `visit(page, first line, end line)` for each page of a range, until it returns false.
template <class Visit>
bool ForEachPage(GXBytes bytes, Visit visit)
{
    if (bytes.empty())
        return true;

    const auto uiStart = reinterpret_cast<std::uintptr_t>(bytes.data());
    const size_t uiEndLine = (uiStart + bytes.size() - 1) / kOSCacheLineSize + 1;
    for (size_t uiLine = uiStart / kOSCacheLineSize; uiLine < uiEndLine;) {
        const size_t uiPage = uiLine / kLinesPerPage;
        const size_t uiBase = uiPage * kLinesPerPage;
        if (!visit(uiPage, uiLine - uiBase, std::min(uiEndLine - uiBase, kLinesPerPage)))
            return false;
        uiLine = uiBase + kLinesPerPage;
    }
    return true;
}

} // namespace

size_t GXReadableSize(const void* pStart, size_t uiSize)
{
    if (!OSIsArenaAddress(pStart))
        return pStart ? uiSize : 0;
    const size_t uiOffset = static_cast<const u8*>(pStart) - gpOSArenaBase;
    return std::min(uiSize, kOSArenasSize - uiOffset);
}

GXMemoryWatch::Lease GXMemoryWatch::Watch(GXBytes bytes)
{
    ForEachPage(bytes, [&](size_t uiPage, size_t, size_t) {
        mPages.try_emplace(uiPage);
        // Pages that are equal modulo kFilterBits share a bit, so a set bit only means that the
        // map must be searched.
        mMayBeWatched[uiPage % kFilterBits] = true;
        return true;
    });
    return {bytes, muiNow};
}

bool GXMemoryWatch::IsUnchanged(Lease& lease) const
{
    if (lease.uiCheckedAt == muiNow)
        return true;

    const auto isOld = [&](u64 uiChangedAt) { return uiChangedAt <= lease.uiCheckedAt; };
    const bool bUnchanged =
        ForEachPage(lease.bytes, [&](size_t uiPage, size_t uiFirst, size_t uiEnd) {
            const Page& page = mPages.at(uiPage);
            if (isOld(page.uiChangedAt))
                return true;
            if (!isOld(page.uiWholeChangedAt))
                return false;
            // The page has changed since the lease but not as a whole, so a part of it has, and
            // the line times exist.
            const u64* const pLines = page.linesChangedAt.data();
            return std::all_of(pLines + uiFirst, pLines + uiEnd, isOld);
        });
    // Moving the lease up to now makes the next check a single comparison. A changed lease keeps
    // its old time and so stays changed.
    if (bUnchanged)
        lease.uiCheckedAt = muiNow;
    return bUnchanged;
}

void GXMemoryWatch::NoteChange(GXBytes bytes)
{
    // Time stands still for memory that nobody watches, which keeps most checks to one comparison.
    const u64 uiChangedAt = muiNow + 1;
    ForEachPage(bytes, [&](size_t uiPage, size_t uiFirst, size_t uiEnd) {
        if (!mMayBeWatched[uiPage % kFilterBits])
            return true;
        if (const auto found = mPages.find(uiPage); found != mPages.end()) {
            Page& page = found->second;
            muiNow = page.uiChangedAt = uiChangedAt;
            if (uiEnd - uiFirst == kLinesPerPage) {
                // The line times can stay as they are, since the later of the two times counts.
                page.uiWholeChangedAt = uiChangedAt;
                return true;
            }
            page.linesChangedAt.resize(kLinesPerPage);
            std::fill_n(&page.linesChangedAt[uiFirst], uiEnd - uiFirst, uiChangedAt);
        }
        return true;
    });
}

u64 GXMemoryWatch::ChangedAt(GXBytes bytes) const
{
    u64 uiLatest = 0;
    ForEachPage(bytes, [&](size_t uiPage, size_t uiFirst, size_t uiEnd) {
        const auto found = mPages.find(uiPage);
        if (found == mPages.end() || found->second.uiChangedAt <= uiLatest)
            return true;
        const Page& page = found->second;
        uiLatest = std::max(uiLatest, page.uiWholeChangedAt);
        // The end is reckoned from element 0 because uiEnd may be 128, which is no valid index.
        if (!page.linesChangedAt.empty())
            uiLatest = std::max(uiLatest, *std::max_element(&page.linesChangedAt[uiFirst],
                                                            &page.linesChangedAt[0] + uiEnd));
        return true;
    });
    return uiLatest;
}
