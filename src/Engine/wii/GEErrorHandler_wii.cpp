/*
 * Turns the drive conditions reported by the error thread into begin and end messages for the
 * logic, or into a text in the engine's own window during start-up. ChangeCondition edits the set
 * of current errors under mErrorCS; once a frame, Update compares it with the announced set and
 * sends the differences. For the window the order is CreateTRCResources, InitTRCWindow, then
 * ActivateEngineUI. After FreeTRCResources the window is no longer touched.
 */
#include "Engine/wii/GEErrorHandler_wii.h"

#include "API/APIMessages.h"
#include "BaseUtils/Multithread/BUScopedLock.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameLogic/common/GLAPIEngine.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDTextWindow.h"
#include "Engine/Hud/HUDWindow.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/BigEndian.h"

namespace {

constexpr int kThreadPriority = 24;
constexpr u32 kThreadStackSize = 16384;
// A block of 1024 bytes holds two texts of 1024 / 2 / 2 = 256 characters.
constexpr u32 kTextLength = GEErrorHandlerWii::kTextBlockSize / 2 / sizeof(char16_t);

constexpr u32 Bit(u32 uiCode)
{
    // NoError has no bit, so passing it to ChangeCondition adds or removes nothing. The other
    // codes must stay below 32.
    return uiCode == kIOErrorCode_NoError ? 0 : 1u << uiCode;
}

u32 GetTextBlock(Languages_e eLanguage)
{
    switch (eLanguage) {
    case kLanguage_FrenchFrance: return 1;
    case kLanguage_SpanishUS: return 2;
    case kLanguage_German: return 3;
    case kLanguage_Italian: return 4;
    case kLanguage_Dutch: return 5;
    // Languages without a block of their own, English among them, use the first.
    default: return 0;
    }
}

void SendForEach(u32 uiErrors, MessageIds_e eMessage)
{
    for (u32 uiCode = 0; uiCode < kIOErrorCode_Count; ++uiCode) {
        IOError_MsgData data = {IOErrorCodes_e{uiCode}};
        if (uiErrors & Bit(uiCode))
            gpGameObjMgrPtr->SendMessage(GLAPIEngine::GetFileIOErrorHandler(), eMessage, &data);
    }
}

} // namespace

bool GEErrorHandlerWii::Init()
{
    return mErrorThread.StartThread(kThreadPriority, kThreadStackSize, "IOErrorThread");
}

void GEErrorHandlerWii::Terminate()
{
    // The thread reports into this object, so it must have ended before the object is destroyed.
    mErrorThread.StopThread();
    mErrorThread.JoinThread();
}

IOErrorCodes_e GEErrorHandlerWii::ConvertDVDErrorCode(s32 iStatus)
{
    switch (iStatus) {
    case kDVDStatus_FatalError: return kIOErrorCode_FatalError;
    case kDVDStatus_Busy: return kIOErrorCode_Busy;
    case kDVDStatus_NoDisc: return kIOErrorCode_NoDisk;
    case kDVDStatus_WrongDisc: return kIOErrorCode_WrongDisk;
    case kDVDStatus_MotorStopped: return kIOErrorCode_MotorSpeed;
    case kDVDStatus_Pausing: return kIOErrorCode_Pausing;
    case kDVDStatus_Retry: return kIOErrorCode_Retry;
    default: return kIOErrorCode_NoError;
    }
}

void GEErrorHandlerWii::ChangeCondition(IOErrorCodes_e eEnded, IOErrorCodes_e eBegun)
{
    const BUScopedLock lock(mErrorCS);
    muiCurrentErrors |= Bit(eBegun);
    // The disc has gone again, so the check of the one that came back is called off.
    if (eBegun == kIOErrorCode_NoDisk)
        mbDiskIdentityPending = false;
    // The bit for NoDisk stays set here; ValidateDiskIdentity clears it once the drive reports
    // that it is ready.
    if (eEnded == kIOErrorCode_NoDisk)
        mbDiskIdentityPending = true;
    else
        muiCurrentErrors &= ~Bit(eEnded);
}

// Both callers hold mErrorCS, which this needs, as it changes state shared with the error thread.
void GEErrorHandlerWii::ValidateDiskIdentity()
{
    if (mbDiskIdentityPending && DVDGetDriveStatus() == kDVDStatus_Ready) {
        mbDiskIdentityPending = false;
        muiCurrentErrors &= ~Bit(kIOErrorCode_NoDisk);
    }
}

void GEErrorHandlerWii::Update()
{
    // The lock is released when TakeNews returns, so the receivers of the messages run without it.
    // Ends are sent before beginnings: when one error replaces another, the logic hears first that
    // the old one is over.
    const News news = TakeNews();
    SendForEach(news.uiEnded, kMessage_IOErrorResolved);
    SendForEach(news.uiBegun, kMessage_IOError);
}

GEErrorHandlerWii::News GEErrorHandlerWii::TakeNews()
{
    const BUScopedLock lock(mErrorCS);
    ValidateDiskIdentity();
    // The announced set is left as it is while the menu is open, so the differences are still
    // found after it closes.
    if (gpEngineMgrPtr->mHomeMenu.miState == kHomeMenuState_Active)
        return {};

    // Only differences are news, so what came and went since the last frame is never heard of.
    u32 uiChanged = muiCurrentErrors ^ muiAnnouncedErrors;
    // A NoDisk not yet announced is held back while the returned disc is being checked. If the
    // disc proves readable, the logic never hears of it.
    if (mbDiskIdentityPending)
        uiChanged &= ~Bit(kIOErrorCode_NoDisk);
    // With current errors 1100 and announced 0110 in binary, 1010 has changed: 1000 has begun,
    // 0010 has ended, and the announced set becomes 1100.
    muiAnnouncedErrors ^= uiChanged;
    return {.uiBegun = uiChanged & muiCurrentErrors, .uiEnded = uiChanged & ~muiCurrentErrors};
}

void GEErrorHandlerWii::ResetErrorHandler()
{
    const BUScopedLock lock(mErrorCS);
    ValidateDiskIdentity();
    // Drops announced errors that are over, so that no end message follows for them. A current
    // error that was never announced remains news for the next Update.
    muiAnnouncedErrors &= muiCurrentErrors;
}

void GEErrorHandlerWii::CreateTRCResources(u32 uiWindowCRC, Languages_e eLanguage,
                                           std::span<const u8> textBlocks)
{
    muiWindowCRC = uiWindowCRC;
    // A block may hold no texts at all; the window then stays empty.
    if (textBlocks.size() < kTextBlockSize) {
        mTexts.Destroy();
        return;
    }
    const size_t uiOffset = GetTextBlock(eLanguage) * kTextBlockSize;
    // A language whose block is not there in full falls back on the first. Dutch is block 5, at
    // offset 5120, and needs 6144 bytes; with 3072 bytes the first block is used.
    const u8* pBlock = &textBlocks[uiOffset + kTextBlockSize <= textBlocks.size() ? uiOffset : 0];
    mTexts.Allocate(2 * kTextLength, kMemoryHeap_Custom);
    for (u32 i = 0; i < mTexts.GetCount(); ++i)
        mTexts[i] = LoadBigEndian<u16>(pBlock + i * sizeof(char16_t));
}

void GEErrorHandlerWii::FreeTRCResources()
{
    mTexts.Destroy();
    mpWindow = nullptr;
}

void GEErrorHandlerWii::InitTRCWindow()
{
    // The CRC comes from CreateTRCResources. Without a match the pointer is null, and the methods
    // below skip the window.
    mpWindow = gpHUDMgrPtr->FindWindowFromCRC(muiWindowCRC);
    if (!mpWindow)
        return;
    if (!mpWindow->mpTextAttribute)
        mpWindow->CreateTextAttribute();
    // The window may be needed while the loaders wait for the disc, and before any frame has run
    // the resource phase that wakes them: its font is brought in now, and kept with the window.
    mpWindow->LoadUsedResourcesDiscardableData(true);
    gpResourceMgrPtr->Update(0.0f);
}

void GEErrorHandlerWii::ActivateEngineUI(bool bShow)
{
    if (mpWindow) {
        const u32 uiOtherFlags = mpWindow->muiFlags & ~kHUDWndFlag_Visible;
        mpWindow->SetFlags(bShow ? uiOtherFlags | kHUDWndFlag_Visible : uiOtherFlags);
    }
    // The text is set as the window appears, so that its first frame does not show an older one.
    if (bShow)
        UpdateEngineUI();
    else
        ResetErrorHandler();
}

void GEErrorHandlerWii::UpdateEngineUI()
{
    if (mpWindow)
        mpWindow->mpTextAttribute->SetString(GetErrorText());
}

const char16_t* GEErrorHandlerWii::GetErrorText() const
{
    const IOErrorCodes_e eCode = mErrorThread.muiLastDVDError;
    // The first text is for a missing or wrong disc; the second, from index 256, covers every
    // other code. The pointer leads into mTexts and so is good until that is destroyed.
    const bool bNeedsDisc = eCode == kIOErrorCode_NoDisk || eCode == kIOErrorCode_WrongDisk;
    return mTexts.IsEmpty() ? u"" : &mTexts[bNeedsDisc ? 0 : kTextLength];
}
