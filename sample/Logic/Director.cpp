#include "API/APIDebug.h"
#include "API/APIEngine.h"
#include "API/APIHUD.h"
#include "API/APIInput.h"
#include "API/APIMessages.h"
#include "API/APIMovie.h"
#include "API/APIPackage.h"
#include "API/APIParamBlock.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"
#include "Logic/SubtitleLine.h"

#include <cstdio>
#include <cstring>

namespace {

/// Loads the scene that "-Scene NAME" asks for, or else the first. It opens the first, asked for
/// or not, with the title movie, full screen and subtitled while the scene loads; A skips it.
/// The objects of the other scenes tell what they do only with "-Trace". Its arguments list the
/// scenes: a count, then for each the CRC of its name and the ID of its package, then their names
/// in 16 bytes each.
class Director final : public BaseObject {
public:
    explicit Director(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Loading, StateFn(&Director::WatchLoad), StateFn(&Director::StartLoad));
        SetStateFn(kState_Playing, StateFn(&Director::WatchMovie));
        ChooseScene(ReadParams(pArgs, "Scenes"_crc));
        SetNextState(kState_Loading);
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if (uiMessage == kMessage_SubTitle) {
            mSubtitle.Start(*static_cast<const AudioSubTitle_MsgData*>(pData));
            return 1;
        }
        if (uiMessage == kMessage_MovieEnded &&
            *static_cast<MovieHandle*>(pData) == kMovieHandleStream) {
            mbMovie = false;
        }
        if (uiMessage != kMessage_PackageActivated || *static_cast<u32*>(pData) != muiPackageID)
            return 0;
        SetNextState(kState_Playing);
        return 1;
    }

private:
    enum States_e : u32 { kState_Loading, kState_Playing, kState_Count };

    void ChooseScene(BUByteReader scenes)
    {
        const bool bAsked = gpAPIDebug->GetCmdLineStrOption("Scene", mszScene);
        const u32 uiCount = scenes.U32();
        for (u32 i = 0; i < uiCount && scenes.Ok(); ++i) {
            const u32 uiNameCRC = scenes.U32();
            const u32 uiPackageID = scenes.U32();
            if (muiPackageID == kPackageID_Invalid &&
                (!bAsked || uiNameCRC == BUCRCGenerate(mszScene))) {
                muiPackageID = uiPackageID;
                mbTitle = i == 0;
            }
        }
        for (u32 i = 0; i < uiCount && scenes.Ok(); ++i)
            AppendSceneName(scenes.Bytes(kSceneNameSize));
        bool bTrace = false;
        gpAPIDebug->GetCmdLineBoolOption("Trace", &bTrace);
        SetTelling(mbTitle || bTrace || muiPackageID == kPackageID_Invalid);
    }

    /// For the answer to a wrong name: the names, comma-separated, cut short if they do not fit.
    void AppendSceneName(std::span<const u8> name)
    {
        if (name.empty())
            return;
        const char* pszName = reinterpret_cast<const char*>(name.data());
        const size_t uiUsed = std::strlen(mszSceneNames);
        std::snprintf(mszSceneNames + uiUsed, sizeof(mszSceneNames) - uiUsed, "%s%.*s",
                      uiUsed ? ", " : "", static_cast<int>(strnlen(pszName, name.size())), pszName);
    }

    void StartLoad(u32)
    {
        if (muiPackageID == kPackageID_Invalid) {
            std::fprintf(stderr, "The sample has no scene \"%s\"; it has %s.\n", mszScene,
                         mszSceneNames);
            return gpAPIEngine->Quit();
        }
        gpAPIPackage->Load(muiPackageID, kPKLoadFlag_Activate, kLoadingPriority_Urgent);
        if (mbTitle)
            PlayTitle();
    }

    void PlayTitle()
    {
        MovieParams params;
        std::strcpy(params.szPath, "Data/Title");
        params.hGameObjToNotify = kGameObjHandleCurrent;
        // The scene's display takes the subtitles over once it opens.
        mSubtitle.SetWindow(gpAPIHUD->FindHUDWndFromCRC("TitleSubtitle"_crc));
        gpAPIHUD->SubTitleSetManager(kGameObjHandleCurrent, nullptr);
        params.SubtitleParams.uiSubtitleStringId = gpAPIHUD->FindStringFromCRC("TitleLine"_crc);
        params.hAudioEvent =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AudioEvent, "PlayTitleMovie"_crc);
        mbMovie = gpAPIMovie->PlayMovie(kMovieHandleStream, params);
    }

    void WatchLoad(float fDelta)
    {
        WatchMovie(fDelta);
        if (gpAPIPackage->HasLoadFailed(muiPackageID))
            gpAPIEngine->Quit();
    }

    void WatchMovie(float fDelta)
    {
        if (mSubtitle.ShowsMovieLine() && !mbMovie)
            mSubtitle.End();
        mSubtitle.Follow(fDelta);
        const float* pfPad = gpAPIInput->GetPadInput(0);
        if (mbMovie && pfPad != nullptr && pfPad[kPadInput_A] > 0.5f) {
            gpAPIMovie->StopMovie(kMovieHandleStream);
            mbMovie = false;
        }
    }

    static constexpr size_t kSceneNameSize = 16;

    char mszScene[kCmdLineTextSize] = {};
    char mszSceneNames[128] = {};
    u32 muiPackageID = kPackageID_Invalid;
    bool mbTitle = false; ///< The scene is the first, which the title movie opens.
    bool mbMovie = false; ///< The title movie plays.
    SubtitleLine mSubtitle;
};

} // namespace

LOGIC_CLASS(Director);
