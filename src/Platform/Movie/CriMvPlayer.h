#pragma once

// The player behind `CriMvEasyPlayer`. Private to the kit.

#include "Platform/Movie/CriMv.h"
#include "Platform/Movie/CriMvStream.h"
#include "Platform/Movie/CriMvUsm.h"
#include "Platform/OS/OSMutex.h"

#include <string>
#include <vector>

inline constexpr u32 kCriMvMaxFramePools = 8;

/// Decoded frames waiting to be shown, in the heap's memory.
struct CriMvFrameSlot {
    enum State_e : u8 { kFree, kFilling, kReady };
    u8* pTexels = nullptr;
    State_e eState = kFree;
    CriMvFrameInfo info;
};

/// Planar PCM of one output, in the heap's memory. Written by the decoding thread, read by the
/// sound engine's thread, both under the player's mutex.
struct CriMvPcmRing {
    s16* pSamples[2] = {};
    u32 uiCapacity = 0; ///< Samples per channel.
    u32 uiChannels = 0;
    u64 uiWritten = 0, uiRead = 0;
    u32 uiPassWritten = 0; ///< Of the track's exact length, in this pass.

    [[nodiscard]] u32 Free() const { return uiCapacity - static_cast<u32>(uiWritten - uiRead); }
};

class CriMvPlayer;

/// What the PCM function of one output is given as its object.
struct CriMvOutputLink {
    CriMvPlayer* pPlayer = nullptr;
    u32 uiOutput = 0;
};

class CriMvPlayer {
public:
    CriMvPlayer(CriHeap heap, CriMvFileReaderInterface* pReader, CriMvSystemTimerInterface* pTimer,
                CriMvSoundInterface* pSound);
    ~CriMvPlayer();

    // The calls of `CriMvEasyPlayer`, each under the mutex.
    void SetNumberOfFramePools(u32 uiPools);
    void SetSource(const char* pszPath, bool bMemory);
    void SetLoopFlag(bool bLoop);
    void SetMinimumBufferSize(u32 uiBytes);
    /// `uiOutput` is 0 for the main output, 1 for the sub output.
    void SetTrack(u32 uiOutput, u32 uiTrack);
    void AttachSub(CriMvSoundInterface* pSound);
    void DecodeHeader();
    void Prepare();
    void Start();
    void Stop();
    void Pause(bool bPause);
    void Update();
    void ExecuteDecode();
    [[nodiscard]] CriMvEasyPlayerStatus Status() const;
    bool GetMovieInfo(CriMvStreamingParameters& info) const;
    bool IsNextFrameOnTime();
    bool FetchFrame(u8* pDest, u32 uiPitch, u32 uiSize, CriMvFrameInfo& info);
    void DiscardNextFrame();
    void SyncMasterTimer();

    /// The PCM function that the outputs are given.
    static u32 PullPcm(void* pObject, u32 uiChannels, s16* ppBuffers[], u32 uiSamples);

private:
    friend class CriMvLock;

    // Decoding steps (decoding thread, mutex free while they decode).
    void DecodeHeaderStep();
    void DecodeStreamStep();
    bool OpenStream();
    void PumpReader();
    void EndReaderPass(bool bSizeKnown = false);
    void DemuxPackets();
    void DecodeFrames();
    void EndPass();
    void WriteAudio(u32 uiOutput, const CriMvPcm& pcm);

    // Under the mutex.
    [[nodiscard]] bool HoldsLock() const;
    void Fail(const char* pszWhy);
    void BeginPlaying();
    void Teardown();
    void AllocateBuffers();
    void FreeBuffers();
    [[nodiscard]] double Now();
    [[nodiscard]] double FrameTime(const CriMvFrameInfo& info) const;
    [[nodiscard]] int EarliestReady() const;
    [[nodiscard]] int LatestDue(double dNow) const;
    void DropSuperseded(double dNow);
    void DropUnheard(double dNow);
    [[nodiscard]] bool AudioNeedsRoom() const;
    [[nodiscard]] u32 FrameBytes() const;
    void* HeapAlloc(u32 uiSize, const char* pszName);
    void HeapFree(void* pMemory);

    CriHeap mHeap;
    CriMvFileReaderInterface* mpReader;
    CriMvSystemTimerInterface* mpTimer;
    CriMvSoundInterface* mpSound[2] = {};
    u32 muiTrack[2] = {0, 0xFFFFFFFF};
    CriMvOutputLink mLinks[2];
    bool mbOutputMade[2] = {};
    mutable OSMutex mMutex;

    CriMvEasyPlayerStatus meStatus = kCriMvEasy_Stop;
    std::string mPath;
    bool mbLoop = false;
    u32 muiPools = 2;
    u32 muiMinBuffer = 0;
    bool mbStartRequested = false;
    bool mbPrepareRequested = false;
    bool mbPaused = false;
    bool mbStopRequested = false;
    bool mbDecoding = false;

    // Reading: the reader's bytes gather in `mInput`; the stream reads them in order.
    bool mbOpened = false;
    bool mbReadInFlight = false;
    bool mbReaderEnded = false; ///< The reader gave 0 bytes and the movie does not loop.
    std::vector<u8> mChunk;
    CriMvByteQueue mInput;
    u64 muiPassBytes = 0; ///< Read from the reader in its current pass.

    bool mbHeaderKnown = false;
    CriMvUsmHeader mHeader;

    CriMvStream mStream;
    u32 muiPass = 0;
    u32 muiPassFrames = 0;     ///< Frames decoded in this pass.
    bool mbAllDecoded = false; ///< The last pass is drained: no more frames will come.

    CriMvFrameSlot mSlots[kCriMvMaxFramePools];
    CriMvPcmRing mRings[2];
    u32 muiFramesShown = 0;
};
