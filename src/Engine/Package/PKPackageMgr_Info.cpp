/*
 * Reads lists of package descriptions from chunks and keeps the records that LoadPackage later
 * consults. Each entry goes through Decode, which checks ranges, and StoreInfo, which refuses
 * cycles, so that recursive walks over dependencies come to an end. A stored record keeps its
 * address: a later entry for the same ID overwrites it in place. The kLoadFlag_Pooled bit tells
 * where a record was allocated, and is therefore masked out of flags that come from data or
 * callers.
 */
#include "Engine/Loading/LDChunk.h"
#include "Engine/Package/PKLibrary.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Package/PKPackageSet.h"

#include <cstdio>
#include <string_view>

namespace {

/// The first version of the list that begins with a count.
constexpr u16 kCountedInfoVersion = 2;

/// The list is meant to be in this file, and the packages to lie beside it.
constexpr std::string_view kMainFileName = "Main.pak";

// Cuts 8 characters, the length of kMainFileName, so "L:/Main.pak" gives "L:/". The result is a
// view into the argument's characters, which must outlive it.
std::string_view GetDirectory(std::string_view holderName)
{
    holderName.remove_suffix(BUMin(holderName.size(), kMainFileName.size()));
    return holderName;
}

bool LeavesDirectory(std::string_view name)
{
    if (name.starts_with('/') || name.starts_with('\\') || name.find(':') != name.npos)
        return true;
    // For "a/../b" the parts tested are "a" and "..". The part after the last separator is not
    // tested: DecodePath appends ".pak" to it, so ".." there becomes the file name "...pak".
    for (size_t uiEnd; (uiEnd = name.find_first_of("/\\")) != name.npos;
         name.remove_prefix(uiEnd + 1))
        if (name.substr(0, uiEnd) == "..")
            return true;
    return false;
}

bool DecodePath(BUByteReader& in, std::string_view directory, PKPackageInfo& out)
{
    // One character more than is read, so a name that fills all 128 still ends in a zero.
    char szName[PKPackageInfo::kNameSize + 1] = {};
    in.Array(std::span(szName).first(PKPackageInfo::kNameSize));
    if (LeavesDirectory(szName))
        return BUFail("package \"%s\" lies outside its directory", szName);

    const int iLength = std::snprintf(out.zName, sizeof(out.zName), "%.*s%s.pak",
                                      static_cast<int>(directory.size()), directory.data(), szName);
    // snprintf returns the length it wanted, so a cut name shows as 128 or more. Behind "L:/" a
    // name may have 120 characters at most: 3 + 120 + 4 is 127, which leaves room for the final
    // zero.
    return iLength < static_cast<int>(sizeof(out.zName)) || BUFail("a package's name is too long");
}

bool Decode(BUByteReader& in, std::string_view directory, u32& uiPackageID, PKPackageInfo& out)
{
    uiPackageID = in.U32();
    if (!DecodePath(in, directory, out))
        return false;
    out.uiPakDepCount = in.U32();
    in.Array(out.puiPakDeps);
    out.uiLoadFlags = in.U32() & ~PKPackageInfo::kLoadFlag_Pooled;
    out.uiCachePriority = in.U32();
    out.uiPackagePausableMask = in.U32();

    if (!in.Ok())
        return BUFail("a package's description is cut short");
    if (uiPackageID >= kMaxPackages)
        return BUFail("%s has the ID %u, which is out of range", out.zName, uiPackageID);
    // Tested before the loop below, as GetDependencies spans as many elements as the count says.
    if (out.uiPakDepCount > PKPackageInfo::kMaxDependencies)
        return BUFail("%s has %u dependencies, which is too many", out.zName, out.uiPakDepCount);
    for (const u16 uiDependency : out.GetDependencies())
        if (uiDependency >= kMaxPackages)
            return BUFail("%s needs package %u, which is out of range", out.zName, uiDependency);
    return true;
}

// Searches depth first for uiID. A package without a description counts as one that needs nothing,
// and visited has a package that several others need searched only once.
bool Needs(const PKPackageMgrBC& manager, const PKPackageInfo* pInfo, u32 uiID,
           PKPackageSet& visited)
{
    if (!pInfo)
        return false;
    for (const u16 uiDependency : pInfo->GetDependencies()) {
        if (uiDependency == uiID)
            return true;
        if (visited.Add(uiDependency) &&
            Needs(manager, manager.GetPackageInformation(uiDependency), uiID, visited))
            return true;
    }
    return false;
}

} // namespace

void PKPackageMgrBC::CreateBuiltInInfos()
{
    mEmbeddedPackageInfo = {.zName = "WiiEmbeddedPak.pak",
                            .uiLoadFlags = kPKLoadFlag_FromMemory | kPKLoadFlag_Activate,
                            .uiCachePriority = 0};
    mpPackagesInfo[kPackageID_Embedded] = &mEmbeddedPackageInfo;
    mpPackagesInfo[kPackageID_Main] = new PKPackageInfo{.zName = "L:/Main.pak"};
}

bool PKPackageMgrBC::LoadChunk(LDChunk& chunk, BUStream& stream, PKPackage* pPackage)
{
    mListingPackages.set(pPackage->GetID());
    if (chunk.mChunk.uiVers >= kCountedInfoVersion) {
        u32 uiCount = 0;
        if (!PKReadEntryCount(chunk, stream, uiCount))
            return false;
        // Allocated once only, since mpPackagesInfo points into the pool. The count merely sizes
        // it: entries beyond it get single records from NewInfo.
        if (mPackageInfoPool.IsEmpty())
            mPackageInfoPool.Allocate(BUMin(uiCount, kMaxPackages));
    }
    return LoadPackagesInfo(chunk, stream, *pPackage);
}

bool PKPackageMgrBC::LoadPackagesInfo(LDChunk& chunk, BUStream& stream, const PKPackage& holder)
{
    // A copy, as the list may describe its own holder anew.
    const PKPackageInfo holderInfo = *holder.GetPackageInfo();
    const std::string_view directory = GetDirectory(holderInfo.zName);

    for (LDChunk entry; chunk.ReadSub(entry, stream);) {
        LDPayload in = entry.ReadPayload(stream);
        u32 uiPackageID = 0;
        PKPackageInfo info;
        if (!Decode(in, directory, uiPackageID, info) || !StoreInfo(uiPackageID, info))
            return false;
    }
    return true;
}

bool PKPackageMgrBC::StoreInfo(u32 uiPackageID, PKPackageInfo info)
{
    PKPackageInfo* pRecord = mpPackagesInfo[uiPackageID];

    // A package that exists must give back the very references that it took.
    if (GetPackage(uiPackageID)) {
        info.uiPakDepCount = pRecord->uiPakDepCount;
        std::memcpy(info.puiPakDeps, pRecord->puiPakDeps, sizeof(info.puiPakDeps));
    }
    // Entries may come in any order. If 5 needs 6, which is not described yet, 5 is stored; when 6
    // then arrives needing 5, the search goes from 5 to 6 and the list fails. This follows the
    // restoring of old dependencies above, as those are what gets stored.
    if (PKPackageSet visited; Needs(*this, &info, uiPackageID, visited))
        return BUFail("%s depends on itself", info.zName);

    if (!pRecord)
        pRecord = NewInfo();
    // The assignment below would otherwise wipe the bit, and the destructor would delete a record
    // that lies inside the pool.
    info.uiLoadFlags |= pRecord->uiLoadFlags & PKPackageInfo::kLoadFlag_Pooled;
    *pRecord = info;
    mpPackagesInfo[uiPackageID] = pRecord;
    return true;
}

PKPackageInfo* PKPackageMgrBC::NewInfo()
{
    if (muiPackagePoolAllocIndex == mPackageInfoPool.GetCount())
        return new PKPackageInfo;
    PKPackageInfo& record = mPackageInfoPool[muiPackagePoolAllocIndex++];
    record.uiLoadFlags = PKPackageInfo::kLoadFlag_Pooled;
    return &record;
}

bool PKPackageMgrBC::IsChildOf(u32 uiPackageID, u32 uiParentPakId) const
{
    PKPackageSet visited;
    return Needs(*this, GetPackageInformation(uiPackageID), uiParentPakId, visited);
}

void PKPackageMgrBC::SetPackageCachePriority(u32 uiPackageID, u32 uiCachePriority)
{
    if (PKPackageInfo* pInfo = GetPackageInformation(uiPackageID))
        pInfo->uiCachePriority = uiCachePriority;
}

void PKPackageMgrBC::AddPackageLoadFlags(u32 uiPackageID, u32 uiLoadFlags)
{
    PKPackageInfo* pInfo = GetPackageInformation(uiPackageID);
    if (!pInfo)
        return;
    uiLoadFlags &= ~PKPackageInfo::kLoadFlag_Pooled;
    pInfo->uiLoadFlags |= uiLoadFlags;
    if (PKPackage* pPackage = GetPackage(uiPackageID))
        pPackage->muiLoadFlags |= uiLoadFlags;
}

void PKPackageMgrBC::SetPackageLoadFlags(u32 uiPackageID, u32 uiLoadFlags)
{
    PKPackageInfo* pInfo = GetPackageInformation(uiPackageID);
    if (!pInfo)
        return;
    // The cache flag survives, so this call can set it but not clear it: passing 0 over cache and
    // activate leaves cache.
    pInfo->uiLoadFlags &= kPKLoadFlag_Cache | PKPackageInfo::kLoadFlag_Pooled;
    pInfo->uiLoadFlags |= uiLoadFlags & ~PKPackageInfo::kLoadFlag_Pooled;
    if (PKPackage* pPackage = GetPackage(uiPackageID))
        pPackage->SetLoadFlags(pInfo->GetLoadFlags());
}
