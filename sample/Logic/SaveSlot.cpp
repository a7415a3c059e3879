#include "API/APIDebug.h"
#include "API/APIGameObj.h"
#include "API/APIInput.h"
#include "API/APIMessages.h"
#include "API/APIPhysic.h"
#include "API/APIResource.h"
#include "API/APISaveGame.h"
#include "API/APIString.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

/// Keeps the ball's place in one saved game, and whether the garden's cutscene has been seen:
/// button 1 saves them, button 2 puts them back. "-FreshStart" on the command line forgets the
/// saved game as the yard opens. It says what became of each request, and the HUD shows whether a
/// save was made.
class SaveSlot final : public BaseObject {
public:
    explicit SaveSlot(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Watching, StateFn(&SaveSlot::Watch), StateFn(&SaveSlot::Open));
        SetNextState(kState_Watching);
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        const auto eResult =
            pData ? *static_cast<SaveGameResults_e*>(pData) : kSaveGameResult_Failure;
        if (uiMessage == kMessage_GameSaved)
            Saved(eResult);
        else if (uiMessage == kMessage_GameListRefreshed)
            Listed(eResult);
        else if (uiMessage == kMessage_GameLoaded)
            Loaded(eResult);
        else if (uiMessage == kMessage_GameDeleted)
            Forgotten(eResult);
        else
            return 0;
        return 1;
    }

private:
    enum States_e : u32 { kState_Watching, kState_Count };

    static constexpr const char* kFileName = "ball";
    static constexpr u32 kVersion = 2;
    /// A save of the first version holds the ball's place alone.
    static constexpr u32 kVersionBallOnly = 1;

    /// What a save holds, in this machine's byte order: it is read back only by this class.
    struct Saved_s {
        u32 uiVersion;
        BUVector3 vBall;
        u32 uiGardenSceneSeen; ///< 0 or 1.
    };
    static constexpr u32 kBallOnlySize = offsetof(Saved_s, uiGardenSceneSeen);

    void Open(u32)
    {
        mhBall = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "Ball"_crc);
        gpAPISaveGame->SetLogicSaveGameMgr(kGameObjHandleCurrent, nullptr);
        // The console's data manager shows the ball's stripes and the welcome under each save.
        const ResourceHandle hPicture =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_Texture, "Ball"_crc);
        const WIISaveBannerInfo banner = {
            .hBannerTexId = hPicture,
            .hIconsTexId = {hPicture, kResourceHandleInvalid},
            .hTitleTextId = gpAPIString->FindString(kPackageID_Main, "Welcome"_crc)};
        gpAPISaveGame->SetSaveBannerInfo(&banner);
        mbFreshStart = gpAPIDebug->GetCmdLineBoolOption("FreshStart", &mbFreshStart);
    }

    void Watch(float)
    {
        // The banner is written first; the saved game is forgotten once the storage is free.
        if (mbFreshStart && gpAPISaveGame->GetCurrentState() == kSaveGameMgrState_Idle)
            Forget();
        const float* pfPad = GamePad();
        const float* pfLast = GamePad(true);
        const auto Pressed = [&](u32 uiButton) {
            return pfPad[uiButton] > 0.5f && pfLast[uiButton] <= 0.5f;
        };
        if (Pressed(kPadInput_1))
            Save();
        else if (Pressed(kPadInput_2))
            Load();
    }

    void Save()
    {
        if (gpAPISaveGame->GetCurrentState() != kSaveGameMgrState_Idle)
            return Refuse("The game cannot be saved now.");
        constexpr u32 kSize = sizeof(Saved_s);
        if (gpAPISaveGame->HasEnoughRoomFor(kSize) != kSaveGameResult_Success)
            return NoRoom(kSize);
        auto* pSaved = static_cast<Saved_s*>(gpAPISaveGame->AllocSaveGameData(kSize));
        if (!pSaved)
            return Refuse("The game cannot be saved now.");
        *pSaved = {kVersion, {}, GardenSceneSeen() ? 1u : 0u};
        gpAPIGameObj->GetPos(mhBall, nullptr, nullptr, nullptr, nullptr, &pSaved->vBall);
        mvSaving = pSaved->vBall;
        // The engine takes its own copy of the data as the save begins.
        mbSaving = gpAPISaveGame->SaveGame(kFileName, u"The ball's place", pSaved, kSize, {}) ==
                   kSaveGameResult_Pending;
        gpAPISaveGame->ReleaseGameData(pSaved);
        if (!mbSaving)
            Refuse("The game cannot be saved now.");
    }

    /// Tells the player that there is no save, on the screen as well.
    static void Refuse(const char* pszWhy)
    {
        Say(pszWhy);
        TellHud(kSampleMessage_GameNotSaved);
    }

    /// Tells the player what the storage lacks for a save of that many bytes.
    void NoRoom(u32 uiSize)
    {
        const u32 uiBytes = gpAPISaveGame->GetSaveGameTotalSize(uiSize);
        if (gpAPISaveGame->GetActiveDeviceState() == kDeviceState_NotEnoughSpace)
            Tell("The game cannot be saved: its %u bytes need %u more blocks of storage.\n",
                 uiBytes, gpAPISaveGame->GetNeededUserBlockCount());
        else
            Tell("The game cannot be saved: the storage holds too many files for its %u "
                 "bytes.\n",
                 uiBytes);
        TellHud(kSampleMessage_GameNotSaved);
    }

    /// A load begins by listing the saves, to tell a missing one from one that fails to load.
    void Load()
    {
        if (gpAPISaveGame->RefreshGameList(false) != kSaveGameResult_Pending)
            Say("The game cannot be loaded now.");
    }

    void Listed(SaveGameResults_e eResult)
    {
        bool bFound = false;
        for (u32 i = 0; eResult == kSaveGameResult_Success && i < gpAPISaveGame->GetGameInfoCount();
             ++i) {
            const SGSaveGameInfo* pInfo = gpAPISaveGame->GetGameInfo(i);
            bFound |= pInfo && std::strcmp(pInfo->mszFilename, kFileName) == 0;
        }
        if (eResult != kSaveGameResult_Success)
            Say("The game cannot be loaded now.");
        else if (!bFound)
            Say("There is no saved game to load.");
        else if (gpAPISaveGame->LoadGame(kFileName) != kSaveGameResult_Pending)
            Say("The game cannot be loaded now.");
    }

    void Saved(SaveGameResults_e eResult)
    {
        // The banner, which the engine writes by itself, is answered too.
        if (!std::exchange(mbSaving, false))
            return;
        if (eResult != kSaveGameResult_Success)
            return Refuse("The game could not be saved.");
        Tell("Saved the ball at (%.2f, %.2f, %.2f).\n", mvSaving.x, mvSaving.y, mvSaving.z);
        TellHud(kSampleMessage_GameSaved);
    }

    void Loaded(SaveGameResults_e eResult)
    {
        u32 uiSize = 0;
        void* pData = eResult == kSaveGameResult_Success ? gpAPISaveGame->GetLoadedGameData(&uiSize)
                                                         : nullptr;
        Saved_s saved = {};
        if (pData && (uiSize == sizeof(saved) || uiSize == kBallOnlySize))
            std::memcpy(&saved, pData, uiSize);
        if (pData)
            gpAPISaveGame->ReleaseGameData(pData);
        const bool bWhole = saved.uiVersion == kVersion && uiSize == sizeof(saved);
        if (!bWhole && !(saved.uiVersion == kVersionBallOnly && uiSize == kBallOnlySize))
            return Say("The saved game could not be read.");
        // An older save does not know about the cutscene, which stays as it is.
        if (bWhole)
            SetGardenSceneSeen(saved.uiGardenSceneSeen != 0);
        BUVector3 vWas{};
        gpAPIGameObj->GetPos(mhBall, nullptr, nullptr, nullptr, nullptr, &vWas);
        PutBallAt(saved.vBall);
        Tell("Loaded the ball back to (%.2f, %.2f, %.2f) from (%.2f, %.2f, %.2f).\n", saved.vBall.x,
             saved.vBall.y, saved.vBall.z, vWas.x, vWas.y, vWas.z);
        TellHud(kSampleMessage_GameLoaded);
    }

    void Forget()
    {
        mbFreshStart = false;
        mbForgetting = gpAPISaveGame->DeleteGame(kFileName) == kSaveGameResult_Pending;
        if (!mbForgetting)
            Say("The saved game cannot be forgotten now.");
    }

    void Forgotten(SaveGameResults_e eResult)
    {
        if (!std::exchange(mbForgetting, false))
            return;
        Say(eResult == kSaveGameResult_Success ? "Forgot the saved game; the yard starts afresh."
                                               : "No saved game was forgotten.");
    }

    void PutBallAt(const BUVector3& vPlace)
    {
        gpAPIGameObj->SetPos(mhBall, nullptr, nullptr, nullptr, &vPlace);
        gpAPIPhysic->ResetPhysicGOTransform(mhBall, nullptr);
        gpAPIPhysic->SetLinearVelocity(mhBall, nullptr, kvZero);
        gpAPIPhysic->SetAngularVelocity(mhBall, nullptr, kvZero);
    }

    GameObjHandle mhBall = kGameObjHandleInvalid;
    BUVector3 mvSaving{};
    bool mbSaving = false;     ///< A save of ours is under way.
    bool mbFreshStart = false; ///< The saved game is to be forgotten as soon as it can be.
    bool mbForgetting = false; ///< Our deletion is under way.
};

} // namespace

LOGIC_CLASS(SaveSlot);
