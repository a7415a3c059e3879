#pragma once

#include "API/APIAudio2Types.h"
#include "API/APIGameObjTypes.h"
#include "API/APIResourceTypes.h"
#include "BaseUtils/BUTimer.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "Engine/Audio2/ADAudioInput.h"
#include "Platform/Movie/CriMv.h"

#include <memory>
#include <vector>

class MVCriToWwise;

/// What one audio input is given as its user data.
struct MVCriToWwiseInfos {
    MVCriToWwise* pThis = nullptr;
    u32 uiOutputIndex = 0;
};

/// One block of PCM, planar, kept until every output has taken it.
struct ADAudioBuffer {
    u32 uiBufCapacity = 0; ///< Bytes, both channels.
    u32 uiDataSize = 0;
    std::unique_ptr<u8[]> pMemory;
    s16* pBuffer = nullptr;      ///< Left.
    s16* pBufferRight = nullptr; ///< Right, at half the capacity.
    u32 uiOutputUsedBits = 0;    ///< Bit i: output i has not taken it yet.
    ADAudioBuffer* pNext = nullptr;
};

/// The inputs of a sound that several emitters play, and the blocks they share.
struct ADMultipleOutputInfos {
    explicit ADMultipleOutputInfos(u32 uiOutputs) : uiNbOutputs(uiOutputs) {}
    ~ADMultipleOutputInfos();

    u32 uiNbOutputs;
    ADAudioBuffer* pFirstBuf = nullptr;
    ADAudioBuffer* pLastBuf = nullptr;
    std::vector<MVCriToWwiseInfos> pCriToWwiseInfosArray;
    std::vector<std::unique_ptr<ADAudioInput>> ppAudioInput;
};

/// Carries a movie track's PCM from the kit's PCM function to the sound engine's audio inputs,
/// on the sound engine's thread: one input directly, several through a list of shared blocks so
/// that each receives every block once. Owned by its output.
class MVCriToWwise {
public:
    using GetDataCallback = u32 (*)(void* pObject, u32 uiChannels, s16* ppBuffers[], u32 uiSamples);

    MVCriToWwise(const ADAudioInputFormat& format, u32 uiTotalSamples, u32 uiOutputs,
                 bool bLooping);
    ~MVCriToWwise();

    void SetCallback(GetDataCallback pfnCallback, void* pObject);
    void ResetCallback() { SetCallback(nullptr, nullptr); }
    [[nodiscard]] ADAudioInput* GetInput(u32 uiIndex) const;
    /// How many blocks the outputs share now; 0 with a single output.
    [[nodiscard]] u32 GetNbSharedBlocks() const;

    static bool DispatchToMVCriToWwise(const AudioDataCallbackParams* pParams, u16& uiCopied);

    /// Fills the buffers of one input. False when the track is over.
    bool GetAudioData(const AudioDataCallbackParams& params, u16& uiCopied, u32 uiIndex);

private:
    bool FetchSingle(s16* pLeft, s16* pRight, u32 uiFramesMax, u32 uiChannels, u32& uiCopied);
    bool FetchShared(s16* pLeft, s16* pRight, u32 uiFramesMax, u32 uiChannels, u32& uiCopied,
                     u32 uiIndex);

    GetDataCallback mCriGetDataCallback = nullptr;
    void* mpCriInternalObj = nullptr;
    u32 muiTotalSamples;
    u32 muiTotalSamplesSent = 0;
    bool mbLooping;
    std::unique_ptr<MVCriToWwiseInfos> mpOutputInfos;
    std::unique_ptr<ADAudioInput> mpAudioInput;
    std::unique_ptr<ADMultipleOutputInfos> mpMultipleOutputInfos;
    mutable BUCriticalSection mCallbackCritical;
};

class MVMovieBC;

/// The kit's sound interface for one track of a movie: plays it as an ordinary sound event on
/// each emitter, its source an audio input that pulls the movie's PCM, and reports how far it has
/// played. Owned by the movie; the kit calls it on the main and the decoding thread, and the pull
/// comes on the sound engine's thread.
class CriMvSound final : public CriMvSoundInterface {
public:
    enum Flags_e : u32 {
        kFlag_Looping = 0x1,
        kFlag_SubOutput = 0x10,
        kFlag_NoOutputYet = 0x100,
        kFlag_TimeScaled = 0x1000,
    };

    CriMvSound(MVMovieBC* pMovie, bool bSubAudioOutput, ResourceHandle hAudioEvent);
    ~CriMvSound() override;

    bool CreateOutput(CriHeap heap, u32 uiChannels, u32 uiSampleRate) override;
    void DestroyOutput() override;
    CriMvPcmFormat GetPcmFormat() override { return kCriMvPcm_Sint16; }
    void SetCallbackGetFloat32PcmData(CriMvFloat32PcmFunc, void*) override {}
    void SetCallbackGetSint16PcmData(CriMvSint16PcmFunc pfnFunc, void* pObject) override;
    void Start() override;
    void Stop() override;
    CriMvSoundStatus GetStatus() override { return mStatus; }
    void Pause(long iSwitch) override;
    void GetTime(u64& uiCount, u64& uiUnit) override;

    void SetMovieSoundFlags(bool bLooping, bool bTimeScaled);
    void SetGameObjOwners(u32 uiCount, const GameObjHandle* phOwners, const u32* puiBones);
    void SetNbTotalSamples(u32 uiSamples) { muiNbTotalSamples = uiSamples; }
    [[nodiscard]] u32 GetNbTotalSamples() const { return muiNbTotalSamples; }
    [[nodiscard]] u32 GetSampleRate() const { return muiSamplerate; }
    [[nodiscard]] bool SupportAudio() const { return mpCriToWwise != nullptr; }
    /// Whether anything will pull its PCM: an event to play it on, and an emitter.
    [[nodiscard]] bool IsPulled() const;
    void SyncMovieSoundSpeed() {}

    /// The PCM function that the bridge calls: mono tracks fill the left buffer only.
    static u32 CriMvSoundCallback(void* pSound, u32 uiChannels, s16* ppBuffers[], u32 uiSamples);

private:
    void CreateWwiseObjects();

    MVMovieBC* mpOwnerMovie;
    CriMvSoundStatus mStatus = kCriMvSound_Stop;
    u32 muiChannel = 0, muiSamplerate = 0;
    CriMvSint16PcmFunc mUsrFunc = nullptr;
    void* mpUsrObj = nullptr;
    volatile u32 muiTotalGotNbSmpls = 0;
    u32 muiNbTotalSamples = 0;
    u32 muiPreviousNbSmpls = 0, muiPreviousGotNbSmpls = 0, muiLoopCount = 0;
    volatile float mfTimeGotSmpls = -1.0f; ///< On `mTmrGotSmpls`, at the last delivery.

    BUTimer mTmrGotSmpls;
    u32 muiMovieSoundFlags = 0;
    std::vector<GameObjHandle> mphGameObjOwnerArray;
    std::vector<u32> mpuiBoneIndexArray;
    bool mbPaused = false;
    ResourceHandle mhAudioEvent;
    u32 muiAudioEventCRC = 0xFFFFFFFF;
    bool mb3D = false;
    float mfMaxDistance = 1.0e18f;
    std::vector<AudioHandle> mphAudioHandle;
    std::vector<AudioObjectHandle> mphAudioObjectHandle;
    std::unique_ptr<MVCriToWwise> mpCriToWwise;
};
