#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/wii/GEEngineMgr_wii.h"
#include "Platform/BigEndian.h"

/// Made by the build: two header words, the disc-error texts, then a package.
extern const u8 sgEmbeddedPakData[];

namespace {

constexpr u32 kHeaderSize = 8;
constexpr u32 kTextBlockSize = 1024;

} // namespace

const u8* GEEngineMgrImp::GetEmbeddedPakData()
{
    const u32 uiTextBlockCount = LoadBigEndian<u32>(sgEmbeddedPakData) >> 1 & 7;
    return sgEmbeddedPakData + kHeaderSize + uiTextBlockCount * kTextBlockSize;
}

u32 GEEngineMgrImp::GetEmbeddedPakDataSize()
{
    return LoadBigEndian<u32>(sgEmbeddedPakData) >> 4;
}

void GEEngineMgrImp::LoadEmbeddedPak()
{
    const PKPackage* pPackage = gpPackageMgrPtr->LoadPackage(
        kPackageID_Embedded, kGameObjHandleInvalid, 0, kLoadingPriority_Urgent,
        GetEmbeddedPakData(), GetEmbeddedPakDataSize());
    WaitForPackageRead(*pPackage);
    mbEmbeddedPakLoaded = FinishPackage(*pPackage);
}

void GEEngineMgrImp::PostMainPackageLoad()
{
    gpPackageMgrPtr->UnloadPackage(kPackageID_Embedded);
}
