#include "API/APIDebug.h"
#include "API/APIGameObj.h"
#include "API/APIMessages.h"
#include "API/APIMovie.h"
#include "API/APIParamBlock.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

/// An easel's page that flips through its reel, a movie held in memory in its package, and, if
/// the disc has the reel it names, shows that one between two flips of its own. Each reel says,
/// as it starts, how long its pages and its sound last; the easel waits for the longer of the two
/// before it turns to the next, so that no note is cut short. Its arguments: the CRCs of the
/// page's texture and of the reel's data, then the disc reel's name in 32 bytes.
class Flipbook final : public BaseObject {
public:
    explicit Flipbook(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader in = ReadParams(pArgs, "Flipbook"_crc);
        muiTexture = in.U32();
        muiReel = in.U32();
        const std::span<const u8> name = in.Bytes(kNameSize);
        if (in.Ok())
            std::memcpy(mszDiscReel, name.data(), kNameSize - 1);
        SetStateFn(kState_Waiting, StateFn(&Flipbook::Wait));
        SetStateFn(kState_Showing, StateFn(&Flipbook::Show));
        SetNextState(kState_Waiting);
    }

    ~Flipbook() override
    {
        if (mhMovie != kMovieHandleInvalid) {
            gpAPIMovie->CancelMovie(mhMovie);
            gpAPIMovie->ReleaseMovieHandle(mhMovie);
        }
        if (mbReelAsked)
            gpAPIResource->UnloadDiscardableData(mhReel);
    }

private:
    enum States_e : u32 { kState_Waiting, kState_Showing, kState_Count };
    static constexpr size_t kNameSize = 32;
    static constexpr float kFirstWait = 5.0f; ///< Seconds.

    /// Asks for the reel's data, which the package does not keep in memory by itself, waits for
    /// it and for the page's texture, then looks for the disc's reel.
    void Wait(float)
    {
        if (mhReel == kResourceHandleInvalid) {
            mhReel = gpAPIResource->GetResourceHandleByCRC(kCMResourceType_BinaryData, muiReel);
            if (!gpAPIResource->LoadDiscardableData(mhReel, kResDiscardablePriority_High))
                return;
            mbReelAsked = true;
        }
        mhTexture = gpAPIResource->GetResourceHandleByCRC(kCMResourceType_Texture, muiTexture);
        if (mhTexture == kResourceHandleInvalid || !gpAPIResource->IsLoaded(mhTexture, true) ||
            !gpAPIResource->IsLoaded(mhReel, false))
            return;
        mhMovie = gpAPIMovie->GetNewMovieHandle();
        if (mhMovie == kMovieHandleInvalid)
            return;
        mbDiscReel = mszDiscReel[0] != '\0' && gpAPIDebug->MovieExists(mszDiscReel);
        Tell("The flipbook %s the reel \"%s\" on the disc.\n",
             mbDiscReel ? "finds" : "does without", mszDiscReel);
        // The first reel waits until the chimes have rung their first phrase alone.
        mbTurn = true;
        mfHold = kFirstWait;
        SetNextState(kState_Showing);
    }

    /// Turns to the next reel once the last has ended and its sound has had its time.
    void Show(float fDelta)
    {
        mfShown += fDelta;
        if (!mbTurn || mfShown < mfHold)
            return;
        mbTurn = false;
        mbFromDisc = mbDiscReel && !mbFromDisc && muiReels > 0;
        MovieParams params;
        // The movie finds its owner long after this update, where "current" means another.
        mhSelf = gpAPIGameObj->GetGameObj(kGameObjHandleCurrent, nullptr);
        params.hGameObjToNotify = mhSelf;
        params.hResTexture = mhTexture;
        params.hAudioEvent = gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AudioEvent,
                                                                   "PlayScreenMovie"_crc);
        params.uiNbGameObjOwner = 1;
        params.phGameObjOwnerArray = &mhSelf;
        bool bAsked = false;
        if (mbFromDisc) {
            std::memcpy(params.szPath, mszDiscReel, kNameSize);
            bAsked = gpAPIMovie->PlayMovie(mhMovie, params);
        } else {
            bAsked = gpAPIMovie->PlayMovieFromResource(mhMovie, mhReel, params);
        }
        if (!bAsked) {
            Tell("The flipbook cannot play its reel.\n");
        }
        ++muiReels;
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if ((uiMessage != kMessage_MovieStarted && uiMessage != kMessage_MovieEnded) ||
            *static_cast<MovieHandle*>(pData) != mhMovie)
            return BaseObject::HandleMessage(uiMessage, pData);
        if (uiMessage == kMessage_MovieStarted) {
            const float fPages = gpAPIMovie->GetMovieDuration(mhMovie);
            const float fSound = gpAPIMovie->GetAudioMovieDuration(mhMovie);
            Tell("The flipbook shows reel %u, %s: %.2f s of pages, %.2f s of sound.\n", muiReels,
                 mbFromDisc ? "from the disc" : "from memory", fPages, fSound);
            // Counted from the start: the next reel waits until the sound has rung out too.
            mfHold = std::max(fPages, fSound);
            mfShown = 0.0f;
        } else {
            mbTurn = true;
        }
        return 1;
    }

    u32 muiTexture = 0, muiReel = 0;
    char mszDiscReel[kNameSize] = {};
    ResourceHandle mhTexture = kResourceHandleInvalid, mhReel = kResourceHandleInvalid;
    MovieHandle mhMovie = kMovieHandleInvalid;
    GameObjHandle mhSelf = kGameObjHandleInvalid;
    bool mbReelAsked = false, mbDiscReel = false, mbFromDisc = false, mbTurn = false;
    u32 muiReels = 0;
    float mfShown = 0.0f, mfHold = 0.0f; ///< Seconds since the reel started, and to wait.
};

} // namespace

LOGIC_CLASS(Flipbook);
