#include "API/APIAudio2.h"
#include "API/APICutscene.h"
#include "API/APIInput.h"
#include "API/APIMessages.h"
#include "API/APIMovie.h"
#include "API/APIResource.h"
#include "API/APIWII.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace {

// Handed to the engine, which keeps last frame's and clears this frame's before each message.
std::array<float, kLogicalInput_Count> sfLogicalInput{}, sfLastLogicalInput{};

/// Brings the HOME menu's files into memory and hands them to the engine, which opens the menu on
/// HOME from then on. The files stay in memory as long as the game runs. As the game's input
/// object it hears the menu open and close, and meanwhile keeps the game off the pad and holds it
/// still, as + does: the world, its cutscenes, the title movie and every sound of the game's
/// objects wait under the menu, and the display's clock with them. It also works out the game's
/// logical inputs from the pad.
class HomeButton final : public BaseObject {
public:
    explicit HomeButton(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Loading, StateFn(&HomeButton::WaitForFiles),
                   StateFn(&HomeButton::LoadFiles));
        SetNextState(kState_Loading);
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if (uiMessage == kMessage_HomeMenu && pData) {
            const bool bOpen = *static_cast<const u32*>(pData) != 0;
            if (bOpen != IsHomeMenuOpen())
                HoldGame(bOpen);
            SetHomeMenuOpen(bOpen);
            Say(bOpen ? "The HOME menu has opened." : "The HOME menu has closed.");
        } else if (uiMessage == kMessage_InputUpdate && pData) {
            ReadLogicalInputs(*static_cast<const InputUpdate_MsgData*>(pData));
        }
        return 0;
    }

private:
    enum States_e : u32 { kState_Loading, kState_Ready, kState_Count };
    static constexpr float kSoundFade = 0.1f; ///< Seconds, out as the menu opens and in again.
    enum Files_e : u32 {
        kFile_Config,
        kFile_Messages,
        kFile_English,
        kFile_French,
        kFile_German,
        kFile_Sounds,
        kFile_Count
    };

    void LoadFiles(u32)
    {
        gpAPIInput->SetLogicInputMgr(kGameObjHandleCurrent, nullptr);
        gpAPIInput->SetLogicalInputs(kLogicalInput_Count, sfLogicalInput.data(),
                                     sfLastLogicalInput.data());
        constexpr u32 kNames[kFile_Count] = {
            "HomeConfig"_crc,       "HomeMessages"_crc,     "HomeLayoutEnglish"_crc,
            "HomeLayoutFrench"_crc, "HomeLayoutGerman"_crc, "HomeSounds"_crc,
        };
        for (u32 i = 0; i < kFile_Count; ++i) {
            mhFiles[i] =
                gpAPIResource->GetResourceHandleByCRC(kCMResourceType_BinaryData, kNames[i]);
            if (!gpAPIResource->LoadDiscardableData(mhFiles[i], kResDiscardablePriority_Low))
                mhFiles[i] = kResourceHandleInvalid; // The menu does without it.
        }
    }

    void WaitForFiles(float)
    {
        const auto IsReady = [](ResourceHandle hFile) {
            return hFile == kResourceHandleInvalid || gpAPIResource->IsLoaded(hFile, false);
        };
        if (!std::all_of(std::begin(mhFiles), std::end(mhFiles), IsReady))
            return;

        constexpr ResourceHandle kNone = kResourceHandleInvalid;
        WIIHomeMenuFilesID files = {.uiVersion = 1,
                                    .hConfig_txt = mhFiles[kFile_Config],
                                    .hHome_csv = mhFiles[kFile_Messages],
                                    .hHomeBtn_arc = kNone,
                                    .hHomeBtn_CHN_arc = kNone,
                                    .hHomeBtn_ENG_arc = mhFiles[kFile_English],
                                    .hHomeBtn_FRA_arc = mhFiles[kFile_French],
                                    .hHomeBtn_GER_arc = mhFiles[kFile_German],
                                    .hHomeBtn_ITA_arc = kNone,
                                    .hHomeBtn_KOR_arc = kNone,
                                    .hHomeBtn_NED_arc = kNone,
                                    .hHomeBtn_SPA_arc = kNone,
                                    .hHomeBtnIcon_tpl = kNone,
                                    .hHomeButtonSe_arc = mhFiles[kFile_Sounds],
                                    .hSpeakerSe_arc = kNone};
        gpAPIWII->InitHomeMenu(files);
        SetNextState(kState_Ready);
    }

    void HoldGame(bool bHold)
    {
        SetGlobalPause(kGlobalPause_HomeMenu, bHold);
        gpAPICutscene->PauseAll(bHold, kGlobalPause_HomeMenu);
        GetObjParams everyObject;
        gpAPIAudio2->PauseHandlesOnOwner(bHold, kGameObjHandleGetAll, &everyObject, kSoundFade,
                                         kADAPICurveInterpolation_Sine);
        // What the game held before the menu opened stays held, without a sound in between.
        if (!bHold) {
            for (const GameObjHandle hOwner : SoundsHeld())
                gpAPIAudio2->PauseHandlesOnOwner(true, hOwner, nullptr, 0.0f,
                                                 kADAPICurveInterpolation_Linear);
        }
        // The title movie keeps its own clock; a movie that its scene has paused stays so.
        if (bHold && gpAPIMovie->IsMoviePlaying(kMovieHandleStream) &&
            !gpAPIMovie->IsMoviePaused(kMovieHandleStream)) {
            gpAPIMovie->PauseMovie(kMovieHandleStream);
            mbHeldTitle = true;
        } else if (!bHold && std::exchange(mbHeldTitle, false)) {
            gpAPIMovie->UnPauseMovie(kMovieHandleStream);
        }
    }

    /// The engine has cleared them; the pad's presses set them, unless the menu has the pad.
    static void ReadLogicalInputs(const InputUpdate_MsgData& inputs)
    {
        if (inputs.uiNbLogicInputs < kLogicalInput_Count || !(inputs.uiPlugged & 1))
            return;
        const float* pfPad = GamePad();
        inputs.pfLogicalInput[kLogicalInput_Still] = pfPad[kPadInput_1] > 0.5f ? 1.0f : 0.0f;
    }

    ResourceHandle mhFiles[kFile_Count] = {};
    bool mbHeldTitle = false; ///< The title movie waits for the menu to close.
};

} // namespace

const float* LogicalInputs(bool bLastFrame)
{
    return bLastFrame ? sfLastLogicalInput.data() : sfLogicalInput.data();
}

LOGIC_CLASS(HomeButton);
