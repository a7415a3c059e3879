/*
 * Splits up the data block carried in the executable, gives its texts to the disc-error handler
 * and loads its package. CreateErrorTexts has to run before LoadEmbeddedPak, because InitTRCWindow
 * finds its window by the CRC stored with the texts. PostMainPackageLoad lets go of both.
 */
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/wii/GEEngineMgr_wii.h"
#include "Engine/wii/GEErrorHandler_wii.h"
#include "Platform/BigEndian.h"

/// Made by the build: two header words, the disc-error texts, then a package.
extern const u8 sgEmbeddedPakData[];

namespace {

constexpr u32 kHeaderSize = 8;
constexpr u32 kWindowCRCOffset = 4;

} // namespace

const u8* GEEngineMgrImp::GetEmbeddedPakData()
{
    // The first word packs two values: 0x1234C gives 0x1234C >> 1 & 7 = 6 text blocks and 0x1234C
    // >> 4 = 0x1234 bytes of package, which then starts at 8 + 6 * 1024 = 6152.
    const u32 uiTextBlockCount = LoadBigEndian<u32>(sgEmbeddedPakData) >> 1 & 7;
    return sgEmbeddedPakData + kHeaderSize + uiTextBlockCount * GEErrorHandlerWii::kTextBlockSize;
}

u32 GEEngineMgrImp::GetEmbeddedPakDataSize()
{
    return LoadBigEndian<u32>(sgEmbeddedPakData) >> 4;
}

void GEEngineMgrImp::CreateErrorTexts() const
{
    gpErrorHandlerPtr->CreateTRCResources(LoadBigEndian<u32>(sgEmbeddedPakData + kWindowCRCOffset),
                                          muiActiveLanguage,
                                          {sgEmbeddedPakData + kHeaderSize, GetEmbeddedPakData()});
}

void GEEngineMgrImp::LoadEmbeddedPak()
{
    const PKPackage* pPackage = gpPackageMgrPtr->LoadPackage(
        kPackageID_Embedded, kGameObjHandleInvalid, 0, kLoadingPriority_Urgent,
        GetEmbeddedPakData(), GetEmbeddedPakDataSize());
    WaitForPackageRead(*pPackage);
    mbEmbeddedPakLoaded = FinishPackage(*pPackage);
    gpErrorHandlerPtr->InitTRCWindow();
}

void GEEngineMgrImp::PostMainPackageLoad()
{
    // The handler drops its window pointer before the package is unloaded.
    gpErrorHandlerPtr->FreeTRCResources();
    gpPackageMgrPtr->UnloadPackage(kPackageID_Embedded);
}
