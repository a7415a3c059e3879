#include "API/APIGameObj.h"
#include "API/APIMessages.h"
#include "API/APIMovie.h"
#include "API/APIParamBlock.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

#include <cstring>

namespace {

/// Plays a looping movie on a texture, its sound coming from this object, from the first frame
/// in which the texture is there. Its arguments: the CRC of the texture's name, then the movie's
/// name in 32 bytes.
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
        SetStateFn(kState_Playing, nullptr);
        SetNextState(kState_Waiting);
    }

    ~ScreenMovie() override
    {
        if (mhMovie != kMovieHandleInvalid)
            gpAPIMovie->ReleaseMovieHandle(mhMovie);
    }

private:
    enum States_e : u32 { kState_Waiting, kState_Playing, kState_Count };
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
        if (gpAPIMovie->PlayMovie(mhMovie, params))
            SetNextState(kState_Playing);
    }

    u32 muiTexture = 0;
    char mszMovie[kNameSize] = {};
    MovieHandle mhMovie = kMovieHandleInvalid;
};

} // namespace

LOGIC_CLASS(ScreenMovie);
