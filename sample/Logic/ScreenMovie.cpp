#include "API/APIGameObj.h"
#include "API/APIMessages.h"
#include "API/APIMovie.h"
#include "API/APIParamBlock.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

#include <cstdio>
#include <cstring>

namespace {

/// Plays a looping movie on a texture, its sound coming from this object, from the first frame
/// in which the texture is there: it prepares the movie and shows it once prepared. Told that the
/// ball is on a mat, it holds the movie, and lets it go on once the ball is off. Its arguments:
/// the CRC of the texture's name, then the movie's name in 32 bytes.
class ScreenMovie final : public BaseObject {
public:
    explicit ScreenMovie(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader in = ReadParams(pArgs, "ScreenMovie"_crc);
        muiTexture = in.U32();
        const std::span<const u8> name = in.Bytes(kNameSize);
        if (in.Ok())
            std::memcpy(mszMovie, name.data(), kNameSize - 1);
        SetStateFn(kState_Waiting, StateFn(&ScreenMovie::Wait));
        SetStateFn(kState_Preparing, StateFn(&ScreenMovie::Show));
        SetStateFn(kState_Playing, nullptr);
        SetNextState(kState_Waiting);
    }

    ~ScreenMovie() override
    {
        if (mhMovie == kMovieHandleInvalid)
            return;
        // The screen goes with the scene: its movie ends unannounced, as nobody is left to tell.
        gpAPIMovie->CancelMovie(mhMovie);
        gpAPIMovie->ReleaseMovieHandle(mhMovie);
    }

private:
    enum States_e : u32 { kState_Waiting, kState_Preparing, kState_Playing, kState_Count };
    static constexpr size_t kNameSize = 32;

    void Wait(float)
    {
        const ResourceHandle hTexture =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_Texture, muiTexture);
        if (hTexture == kResourceHandleInvalid || !gpAPIResource->IsLoaded(hTexture, true))
            return;
        if (mhMovie == kMovieHandleInvalid)
            mhMovie = gpAPIMovie->GetNewMovieHandle();
        if (mhMovie == kMovieHandleInvalid)
            return;
        // The movie finds its owner long after this update, where "current" means another.
        GameObjHandle hSelf = gpAPIGameObj->GetGameObj(kGameObjHandleCurrent, nullptr);
        MovieParams params;
        std::memcpy(params.szPath, mszMovie, kNameSize);
        params.hResTexture = hTexture;
        params.uiMovieFlags = kMovieFlag_Loop;
        params.hAudioEvent = gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AudioEvent,
                                                                   "PlayScreenMovie"_crc);
        params.uiNbGameObjOwner = 1;
        params.phGameObjOwnerArray = &hSelf;
        if (gpAPIMovie->PrepareMovie(mhMovie, params))
            SetNextState(kState_Preparing);
    }

    void Show(float)
    {
        if (gpAPIMovie->PlayPreparedMovie(mhMovie))
            SetNextState(kState_Playing);
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if (uiMessage == kSampleMessage_BallOnMat) {
            gpAPIMovie->PauseMovie(mhMovie);
            Tell("The yard screen holds its %.2f s movie after %.2f s of playing.\n",
                 gpAPIMovie->GetMovieDuration(mhMovie), gpAPIMovie->GetMovieTime(mhMovie));
        } else if (uiMessage == kSampleMessage_BallOffMat) {
            const bool bWasHeld = gpAPIMovie->IsMoviePaused(mhMovie);
            gpAPIMovie->UnPauseMovie(mhMovie);
            Tell("The yard screen %s its movie after %.2f s of playing.\n",
                 bWasHeld ? "lets go on with" : "was already playing",
                 gpAPIMovie->GetMovieTime(mhMovie));
        } else {
            return BaseObject::HandleMessage(uiMessage, pData);
        }
        return 1;
    }

    u32 muiTexture = 0;
    char mszMovie[kNameSize] = {};
    MovieHandle mhMovie = kMovieHandleInvalid;
};

} // namespace

LOGIC_CLASS(ScreenMovie);
