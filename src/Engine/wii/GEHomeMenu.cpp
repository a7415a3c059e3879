/*
 * Runs the HOME menu on top of the HBM library: it hands over the files, steps through the menu's
 * states, feeds in the controllers and draws. Activate starts Opening, Update goes on through
 * OpeningDelay to Active, and Draw moves to Closing when HBMCalc reports a choice. Update then
 * either returns to Inactive after the fade or leaves the program. mfDelayTime and mfFadeTime time
 * these steps and are zeroed where a step begins. mbCreated tells whether the library has a menu
 * to work with.
 */
#include "Engine/wii/GEHomeMenu.h"

#include "API/APIMessages.h"
#include "API/APIWII.h"
#include "BaseUtils/Math/BUMath.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRVertexFormat.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Input/INInputMgr.h"
#include "Engine/Memory/MMMemoryMgr.h"
#include "Engine/Resources/RZBinaryData.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/OS/OSReset.h"
#include "Platform/OS/SCSettings.h"
#include "Platform/Video/VI.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

namespace {

constexpr u32 kMemoryAlignment = 32;

/// The layout of each console language, and the language that the menu is told.
const ResourceHandle& LayoutFor(const WIIHomeMenuFilesID& files, SCLanguage_e& eRegion)
{
    switch (eRegion) {
    case kSCLanguage_Japanese: return files.hHomeBtn_arc;
    case kSCLanguage_German: return files.hHomeBtn_GER_arc;
    case kSCLanguage_French: return files.hHomeBtn_FRA_arc;
    case kSCLanguage_Spanish: return files.hHomeBtn_SPA_arc;
    case kSCLanguage_Italian: return files.hHomeBtn_ITA_arc;
    case kSCLanguage_Dutch: return files.hHomeBtn_NED_arc;
    case kSCLanguage_SimplifiedChinese: return files.hHomeBtn_CHN_arc;
    case kSCLanguage_Korean: return files.hHomeBtn_KOR_arc;
    case kSCLanguage_English: break;
    // A language without a layout is changed to English for the caller too, so that the region
    // given to the library matches the layout.
    default: eRegion = kSCLanguage_English; break;
    }
    return files.hHomeBtn_ENG_arc;
}

bool IsClassic(WPADDevice_e eDevice)
{
    return eDevice == kWPADDevice_Classic || eDevice == kWPADDevice_MotionPlusClassic;
}

} // namespace

void GEHomeMenu::Init(const WIIHomeMenuFilesID& files)
{
    if (mbInitialized)
        return;
    // Set before InitHBMInfo, as SetAdjustValue multiplies by it.
    mfTargetFrameRateModifier = 2.0f;
    InitHBMInfo(files);
    // Set even if the library could not create the menu; mbCreated then stays false and Activate
    // does not open it.
    mbInitialized = true;
    mbAllowed = true;
}

void GEHomeMenu::InitHBMInfo(const WIIHomeMenuFilesID& files)
{
    SCLanguage_e eRegion = SCGetLanguage();
    const ResourceHandle hLayout = LayoutFor(files, eRegion);
    mHBMInfo.region = eRegion;
    mHBMInfo.layoutBuf = GetBinData(hLayout, &mHBMInfo.layoutBufSize);
    mHBMInfo.spkSeBuf = GetBinData(files.hSpeakerSe_arc);
    mHBMInfo.msgBuf = GetBinData(files.hHome_csv, &mHBMInfo.msgBufSize);
    mHBMInfo.configBuf = GetBinData(files.hConfig_txt, &mHBMInfo.configBufSize);
    mHBMInfo.sound_callback = nullptr;
    mHBMInfo.backFlag = mHBMInfo.cursor = mHBMInfo.messageFlag = 0;
    mHBMInfo.mem = gpMemoryMgr->Alloc(kMemSize, kMemoryAlignment, kMemoryHeap_Custom);
    mHBMInfo.memSize = mHBMInfo.mem ? kMemSize : 0;
    // SetAdjustValue reads the TV mode that InitTVFormat finds, so the order matters.
    InitTVFormat();
    SetAdjustValue();
    if (!HBMCreate(&mHBMInfo)) {
        // A menu with its own texts beats no menu at all.
        HBMDataInfo plain = mHBMInfo;
        // Only the local copy loses its files; mHBMInfo keeps its pointers.
        plain.layoutBuf = plain.msgBuf = plain.configBuf = nullptr;
        if (!HBMCreate(&plain))
            return;
    }
    InitSound(files);
    mbCreated = true;
}

const void* GEHomeMenu::GetBinData(ResourceHandle hData, u32* puiSize)
{
    auto* pData = RZFromHandle<RZBinaryData>(hData);
    // A file that is missing or not loaded, or one too many for mpFiles, gives null and a size of
    // 0, so pointer and size agree.
    const bool bUsable = pData && pData->IsResLoaded(false) && muiFileCount < kMaxFiles;
    if (puiSize)
        *puiSize = bUsable ? pData->GetRezDataSize() : 0;
    if (!bUsable)
        return nullptr;
    // The reference keeps the data in place while the library uses it. Terminate gives back one
    // for each entry in mpFiles.
    pData->Get();
    mpFiles[muiFileCount++] = pData;
    return pData->mData.pData;
}

void GEHomeMenu::SetAdjustValue()
{
    constexpr float kWideAdjust = 1.3684211f;
    const bool bWide = SCGetAspectRatio() == kSCAspectRatio_16x9;
    mHBMInfo.adjust = {bWide ? kWideAdjust : 1.0f, 1.0f};
    const bool b60Hz = miTVMode == kTVMode_NTSC || miTVMode == kTVMode_EURGB60;
    // The menu's step for one frame, counted in frames at 60 Hz. A 50 Hz picture needs 60 / 50 =
    // 1.2 times as much, so with the modifier of 2.0 the step is 2.0 or 2.4.
    mHBMInfo.frameDelta = (b60Hz ? 1.0f : 1.2f) * mfTargetFrameRateModifier;
}

void GEHomeMenu::InitTVFormat()
{
    switch (VIGetTvFormat()) {
    case VI_NTSC: miTVMode = kTVMode_NTSC; break;
    case VI_PAL: miTVMode = kTVMode_PAL; break;
    case VI_EURGB60: miTVMode = kTVMode_EURGB60; break;
    default: break; // The menu knows no other format, and keeps the one it has.
    }
}

void GEHomeMenu::InitSound(const WIIHomeMenuFilesID& files)
{
    u32 uiSize = 0;
    mpSoundData = GetBinData(files.hHomeButtonSe_arc, &uiSize);
    mpSoundBuffer = gpMemoryMgr->Alloc(kSoundBufferSize, kMemoryAlignment, kMemoryHeap_Custom);
    HBMCreateSound(mpSoundData, uiSize, mpSoundBuffer, mpSoundBuffer ? kSoundBufferSize : 0);
}

void GEHomeMenu::Activate(bool bOpen)
{
    // False does not close the menu; it just refreshes the controller data.
    if (!bOpen) {
        UpdateControllerData();
        return;
    }
    // Opening starts only from Inactive, so further presses of HOME change nothing. It also waits
    // for the sound of the last closing to end.
    if (mbCreated && miState == kHomeMenuState_Inactive && !IsPlaying(mhAudioHandleLeave)) {
        mhAudioHandleEnter = PlaySound(mhResourceEnter);
        miState = kHomeMenuState_Opening;
    }
}

void GEHomeMenu::SetEvents(ResourceHandle hEnter, ResourceHandle hLeave)
{
    mhResourceEnter = hEnter;
    mhResourceLeave = hLeave;
}

void GEHomeMenu::SetBackgroundOpaque(bool bOpaque)
{
    if (mbCreated)
        mHBMInfo.backFlag = bOpaque;
}

void GEHomeMenu::Update(float fDeltaT)
{
    // The rest time runs before the menu has its files too, so that the logic hears that HOME
    // cannot open it.
    mfFadeTime += fDeltaT;
    if (!mbInitialized)
        return;
    mfDelayTime += fDeltaT;

    switch (miState) {
    case kHomeMenuState_Opening:
        // The delay is counted from the end of the opening sound, hence the reset of the timer
        // here.
        if (!IsPlaying(mhAudioHandleEnter)) {
            mfDelayTime = 0.0f;
            miState = kHomeMenuState_OpeningDelay;
        }
        return;
    case kHomeMenuState_OpeningDelay:
        if (mfDelayTime > kOpeningDelay)
            FinishOpening();
        return;
    case kHomeMenuState_Active:
    case kHomeMenuState_Closing:
        UpdateControllerData();
        HBMUpdateSound();
        // Goes before the test of the fade: while a save is running it sets mfFadeTime back to 0,
        // which keeps a menu that waits to leave from closing normally.
        ServeSelection();
        if (miState == kHomeMenuState_Closing && mfFadeTime >= kFadeSeconds)
            FinishClosing();
        return;
    case kHomeMenuState_Inactive: return;
    }
}

void GEHomeMenu::FinishOpening()
{
    // Speakers and rumble are silenced before the menu takes over. The state turns Active last,
    // because in that state Update and Draw call into the library, which HBMInit must have
    // prepared.
    SwitchRemoteSpeakers(false);
    gpInputMgrPtr->StopAllVibrations();
    gpEngineMgrPtr->SetShowingOverlay(true);
    SendOpenMessage(1);
    HBMInit();
    HBMSetAdjustFlag(true);
    InitHBMControllerData();
    gpInputMgrPtr->HandlePointerHomeMenu(true);
    miState = kHomeMenuState_Active;
}

void GEHomeMenu::ServeSelection()
{
    // Called in each frame of Active and Closing. The choice is asked of the library again each
    // time, so one put off by a save is found again later.
    const HBMSelection_e eSelection = HBMGetSelectBtnNum();
    if (eSelection != kHBMSelect_ReturnToMenu && eSelection != kHBMSelect_Reset)
        return;
    // Leaving in the middle of a save could cost the player the saved game, so the menu waits
    // for the save to end, in Closing, which it does not leave meanwhile.
    if (!GEEngineMgrImp::IsStorageIdle()) {
        mfFadeTime = 0.0f;
        return;
    }
    SetupForEngineShutdown();
    if (eSelection == kHBMSelect_ReturnToMenu)
        OSReturnToMenu();
    OSRestart(0);
}

void GEHomeMenu::FinishClosing()
{
    SwitchRemoteSpeakers(true);
    // Activate checks this handle and refuses to open the menu until the sound is over.
    mhAudioHandleLeave = PlaySound(mhResourceLeave);
    miState = kHomeMenuState_Inactive;
}

void GEHomeMenu::Draw()
{
    // Closing is not drawn. The frame in which the choice is made still is, as the state changes
    // after this test.
    if (!mbCreated || miState != kHomeMenuState_Active)
        return;

    if (const HBMSelection_e eSelection = HBMCalc(&mControllerData);
        eSelection != kHBMSelect_None) {
        // Back in the game, the overlay ends and the logic is told at once. When the program is
        // about to be left, neither happens, so the game does not resume in between.
        if (eSelection != kHBMSelect_ReturnToMenu && eSelection != kHBMSelect_Reset) {
            gpEngineMgrPtr->SetShowingOverlay(false);
            SendOpenMessage(0);
            gpInputMgrPtr->HandlePointerHomeMenu(false);
        }
        mfFadeTime = 0.0f;
        miState = kHomeMenuState_Closing;
    }

    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetNumChans(1);
    state.SetChanCtrl(GX_COLOR0A0, false, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    state.SetNumTexGens(0);
    // A single stage passes the vertex colour and alpha through, without texture or blending.
    state.SetNumTevStages(1);
    state.SetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    state.SetTevColorCalc(0, {.d = GX_CC_RASC});
    state.SetTevAlphaCalc(0, {.d = GX_CA_RASA});
    state.SetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
    state.SetZMode(true, GX_LEQUAL, true);
    state.SetVtxDesc(kVtxFormat_Position | kVtxFormat_Color, GX_DIRECT);
    SetUpProjection();
    state.SetProjMatrix(&mProjection, GX_ORTHOGRAPHIC);
    // The menu's vertices are already in the projection's units.
    state.SetViewMatrix(BUMatrix::Identity());
    state.SetWorldMatrix(BUMatrix::Identity(), false);
    HBMDraw();
    state.FlushEntireCache();
}

void GEHomeMenu::SetUpProjection()
{
    // Worked out on the first draw and then kept, so a later change of aspect ratio has no effect
    // here.
    if (std::exchange(mbProjectionSet, true))
        return;
    const bool bWide = gpGraphicsMgrPtr->mfAspectRatio[kScreen_Main] >= 1.6f;
    const bool bPAL = miTVMode == kTVMode_PAL;
    const float fScaleX = bWide ? 0.9548105f : 1.0f;
    // Wide: 0.9548105 * 436 = 416.3, cut to 416, so the picture spans -416 to 416. Otherwise it
    // spans -304 to 304.
    const float fRight = std::floor(fScaleX * (bWide ? 436.0f : 304.0f));
    const float fTop = bPAL ? 224.0f : 240.0f;
    // PAL gets 224 + 232 = 456 units in height, centred 4 units below zero; the other modes get
    // 480, centred on zero.
    const float fBottom = bPAL ? -232.0f : -240.0f;
    constexpr float kNear = 0.0f, kFar = 500.0f;

    // The GPU's rows multiply column vectors; the engine's matrices multiply rows.
    BUMatrix rows;
    C_MTXOrtho(rows.m, fTop, fBottom, -fRight, fRight, kNear, kFar);
    mProjection = rows.Transposed();
}

void GEHomeMenu::StartBlackOut() const
{
    if (mbCreated)
        HBMStartBlackOut();
}

void GEHomeMenu::Terminate()
{
    if (mbCreated) {
        // The library's sound and menu are deleted before the memory they work in is freed, and
        // the files are released after that.
        HBMDeleteSound();
        HBMDelete();
        MMMemoryMgr::Free(std::exchange(mpSoundBuffer, nullptr));
        MMMemoryMgr::Free(std::exchange(mHBMInfo.mem, nullptr));
        mbCreated = false;
    }
    for (RZBinaryData*& pFile : std::span(mpFiles, muiFileCount))
        RZSafeRelease(pFile);
    // With the count at 0, a second call releases nothing twice.
    muiFileCount = 0;
}

void GEHomeMenu::InitHBMControllerData()
{
    // Puts the pointers at the centre and forgets the devices of the last time the menu was open.
    for (auto& remote : mControllerData.remotes) {
        remote.pos = {};
        remote.eDevice = kWPADDevice_None;
    }
}

void GEHomeMenu::UpdateControllerData()
{
    gpInputMgrPtr->FillHBMControllerData(mControllerData);
    for (auto& remote : mControllerData.remotes) {
        // The list is taken to end at the first remote without a sample; later entries are not
        // looked at.
        if (!remote.pSample)
            break;
        const KPADStatus& sample = *remote.pSample;
        // A classic controller's stick comes first, and the pointer is used only if the stick did
        // not move. With neither, the cursor stays where it was.
        const bool bMoved =
            IsClassic(remote.eDevice) &&
            GetAnalogCursorPos(sample.classic.lstick.x, sample.classic.lstick.y, &remote.pos);
        if (!bMoved && sample.dpd_valid_fg > 0)
            remote.pos = {sample.pos.x, sample.pos.y};
    }
}

bool GEHomeMenu::GetAnalogCursorPos(float fX, float fY, HBMVec2* pPos) const
{
    // With the modifier of 2.0 the scale is about 14.2, so a stick reading of 1.0 moves the cursor
    // by about 0.07 a call, and it gets from centre to edge in 15 calls.
    const float fScale = 28.444445f / mfTargetFrameRateModifier;
    const float fDX = BUClamp(fX / fScale, -1.0f, 1.0f);
    const float fDY = BUClamp(fY / fScale, -1.0f, 1.0f);
    // Only an exact zero counts as rest; there is no dead zone here. False lets the caller fall
    // back on the pointer.
    if (fDX == 0.0f && fDY == 0.0f)
        return false;
    pPos->x = BUClamp(pPos->x + fDX, -1.0f, 1.0f);
    // Subtracted, as the stick's y axis runs opposite to the cursor's.
    pPos->y = BUClamp(pPos->y - fDY, -1.0f, 1.0f);
    return true;
}

void GEHomeMenu::SendOpenMessage(u32 uiOpen) const
{
    // The value is 1 when the menu opens and 0 when it closes. If the receiver cannot be found,
    // the message is dropped.
    if (GOGameObj* pReceiver = gpGameObjMgrPtr->FindObj(gpInputMgrPtr->mhLogicInputMgrHandle))
        pReceiver->SendMessage(kMessage_HomeMenu, &uiOpen);
}
