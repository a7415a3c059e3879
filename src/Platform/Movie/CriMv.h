#pragma once

#include "Platform/Types.h"

// The movie kit: a player that decodes ".usm" movies (docs/formats/movies.md) into frames of the
// graphics layer's RGBA8 texel layout and into 16-bit PCM. It reads, keeps time and plays sound
// only through interfaces that the game supplies, and takes its own memory from the game's heap.
//
// Threads: the game calls a player from its main thread, except `ExecuteDecode`, which it calls
// from a decoding thread of its own and which does all the decoding. The sound interface's PCM
// function is called from the sound engine's thread. All other calls return at once.

// ---- Kit-wide set-up --------------------------------------------------------------------------

/// The kit reports each error with a short text: what failed and why, on the thread of the call
/// that met it (mostly `ExecuteDecode`), once for each start of a movie. The parameters are unused.
using CriErrCbFunc = void (*)(const char* pszErrorId, u32 uiParam1, u32 uiParam2, u32* puiParams);

void criErr_SetCallback(CriErrCbFunc pfnCallback);
/// 0 reports every error, 1 only those that end a movie.
void criErr_SetErrorNotificationLevel(u32 uiLevel);
void criHeap_Initialize();
void criHeap_Finalize();

/// The game's allocator: a table of functions, handed to the kit as a pointer to an object whose
/// first member points at the table. Allocations are made on the main and decoding threads.
struct CriHeapVFunctionTable {
    void* (*AllocFix)(void* pHeap, u32 uiSize, const char* pszName, u32 uiAlignment);
    void* (*AllocTemporary)(void* pHeap, u32 uiSize, const char* pszName, u32 uiAlignment);
    void* (*AllocDynamic)(void* pHeap, u32 uiSize, const char* pszName, u32 uiAlignment);
    s32 (*Free)(void* pHeap, void* pMemory);
};

struct CriHeapObj {
    const CriHeapVFunctionTable* vtbl = nullptr;
};
using CriHeap = CriHeapObj*;

namespace CriMv {
void Initialize();
void Finalize();
/// Frames are fetched in the graphics layer's RGBA8 layout (the only one this kit writes).
void InitializeFrame32bitARGB();
[[nodiscard]] u32 GetMaxNumberOfHandles();
/// The work memory that `uiHandles` players need beyond what they allocate themselves.
[[nodiscard]] u32 CalcMovieHandleWork(u32 uiHandles);
void SetupMovieHandleWork(u32 uiHandles, void* pWork, u32 uiSize);
} // namespace CriMv

// ---- Interfaces that the game supplies --------------------------------------------------------

enum CriMvAsyncStatus : u32 {
    kCriMvAsync_Stop = 0,
    kCriMvAsync_Busy = 1,
    kCriMvAsync_Complete = 2,
    kCriMvAsync_Error = 3,
};
using AsyncStatus = CriMvAsyncStatus;

enum CriMvSeekOrigin : u32 { kCriMvSeek_Begin = 0, kCriMvSeek_Current = 1, kCriMvSeek_End = 2 };
using SeekOrigin = CriMvSeekOrigin;

/// Reads a movie asynchronously and sequentially: every call starts or polls, none waits. The
/// kit seeks only back to the start of the file, when a looping movie wraps. A completed read of 0
/// bytes is the end of the file.
class CriMvFileReaderInterface {
public:
    virtual void Open(char* pszFileName) = 0;
    virtual void Close() = 0;
    virtual void Read(u8* pBuffer, s64 iRequestSize) = 0;
    virtual AsyncStatus GetOpenStatus() = 0;
    virtual AsyncStatus GetCloseStatus() = 0;
    virtual AsyncStatus GetReadStatus() = 0;
    virtual s64 GetReadSize() = 0;
    virtual s64 Seek(s64 iPosition, SeekOrigin eOrigin) = 0;
    virtual s64 GetFileSize() = 0;
    virtual ~CriMvFileReaderInterface() = default;
};

/// The clock that the player shows frames by: `count / unit` seconds since `Start`.
class CriMvSystemTimerInterface {
public:
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void Pause(long iSwitch) = 0;
    virtual void GetTime(u64& uiCount, u64& uiUnit) = 0;
    virtual ~CriMvSystemTimerInterface() = default;
};

enum CriMvSoundStatus : u32 { kCriMvSound_Stop = 0, kCriMvSound_Exec = 1, kCriMvSound_Error = 2 };
enum CriMvPcmFormat : u32 { kCriMvPcm_Float32 = 0, kCriMvPcm_Sint16 = 1 };

/// The kit's PCM source: writes up to `uiSamples` samples of each of `uiChannels` channels into
/// the planar buffers and returns how many it wrote (0 when nothing is decoded yet, or at the end).
using CriMvSint16PcmFunc = u32 (*)(void* pObject, u32 uiChannels, s16* ppBuffers[], u32 uiSamples);
using CriMvFloat32PcmFunc = u32 (*)(void* pObject, u32 uiChannels, float* ppBuffers[],
                                    u32 uiSamples);

/// Plays one audio track. The player creates the output when the movie starts, then registers its
/// PCM function, then starts it; it destroys the output when the movie stops.
class CriMvSoundInterface {
public:
    virtual bool CreateOutput(CriHeap heap, u32 uiChannels, u32 uiSampleRate) = 0;
    virtual void DestroyOutput() = 0;
    virtual CriMvPcmFormat GetPcmFormat() = 0;
    virtual void SetCallbackGetFloat32PcmData(CriMvFloat32PcmFunc pfnFunc, void* pObject) = 0;
    virtual void SetCallbackGetSint16PcmData(CriMvSint16PcmFunc pfnFunc, void* pObject) = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual CriMvSoundStatus GetStatus() = 0;
    virtual void Pause(long iSwitch) = 0;
    /// Samples played so far, as `count / unit` seconds.
    virtual void GetTime(u64& uiCount, u64& uiUnit) = 0;
    virtual ~CriMvSoundInterface() = default;
};

// ---- What a movie holds -----------------------------------------------------------------------

inline constexpr u32 kCriMvMaxAudioTracks = 32;
inline constexpr u32 kCriMvMaxFrameSide = 1024;

struct CriMvVideoParameters {
    u32 max_width = 0, max_height = 0; ///< Pixels.
    u32 width = 0, height = 0;
    u32 screen_width = 0; ///< Width that the picture is meant to be shown at; 0 = `width`.
    u32 framerate = 0;    ///< Frames per 1000 seconds.
    u32 total_frames = 0; ///< Of one pass.
    bool alpha = false;
};

struct CriMvAudioParameters {
    u32 sampling_rate = 0; ///< Hz; 0 for no track.
    u32 num_channels = 0;
    u32 total_samples = 0; ///< Exact, per channel.
};

/// The header of a movie: known once the player leaves `kCriMvEasy_DecHdr`.
struct CriMvStreamingParameters {
    u64 file_size = 0;       ///< Bytes.
    u32 max_bitrate = 0;     ///< Bits per second.
    u32 min_buffer_size = 0; ///< Bytes that the reader should hold ahead.
    u32 num_video = 0;
    CriMvVideoParameters video[1];
    u32 num_audio = 0;
    CriMvAudioParameters audio[kCriMvMaxAudioTracks];
};

struct CriMvFrameInfo {
    u32 frame_no = 0; ///< Counted on over the passes of a looping movie.
    u32 width = 0, height = 0;
    u64 time = 0, tunit = 1; ///< The frame is shown from `time / tunit` seconds on.
};

enum CriMvEasyPlayerStatus : u32 {
    kCriMvEasy_Stop = 0,
    kCriMvEasy_DecHdr = 1,   ///< Reading the header.
    kCriMvEasy_WaitPrep = 2, ///< Header known; waiting for `Prepare` or `Start`.
    kCriMvEasy_Prep = 3,     ///< Buffering the first frames.
    kCriMvEasy_Ready = 4,    ///< Prepared; `Start` plays.
    kCriMvEasy_Playing = 5,
    kCriMvEasy_PlayEnd = 6,
    kCriMvEasy_Error = 7, ///< Only `Stop` leaves it.
};

class CriMvPlayer;

/// One movie player. Made by `Create` and ended by `Destroy`, after `Stop` has brought it to
/// `kCriMvEasy_Stop` or it has reached `kCriMvEasy_PlayEnd`.
class CriMvEasyPlayer {
public:
    /// Null when the memory is refused. The interfaces stay the caller's and must outlive it.
    [[nodiscard]] static CriMvEasyPlayer* Create(CriHeap heap, CriMvFileReaderInterface* pReader,
                                                 CriMvSystemTimerInterface* pTimer,
                                                 CriMvSoundInterface* pSound);
    void Destroy();

    /// Decoded frames kept ahead (1 to 8). Before `DecodeHeader`.
    void SetNumberOfFramePools(u32 uiPools);
    /// The movie is a block in memory, read through the reader with an empty name.
    void SetData(const u8* pData, s64 iSize);
    void SetFile(const char* pszPath);
    void SetLoopFlag(bool bLoop);
    /// Bytes that the player keeps buffered before it decodes.
    void SetMinimumBufferSize(u32 uiBytes);
    /// The main output plays track `uiTrack` (0 by default).
    void SetAudioTrack(u32 uiTrack);
    /// A second output, which plays `SetSubAudioTrack`'s track beside the main one.
    void AttachSubAudioInterface(CriMvSoundInterface* pSound);
    void SetSubAudioTrack(u32 uiTrack);

    void DecodeHeader(); ///< From stop: reads the header.
    void Prepare();      ///< Buffers the first frames and rests at `kCriMvEasy_Ready`.
    void Start();        ///< Prepares if need be and plays.
    /// Ends the movie and lets go of the file and the outputs; reaches `kCriMvEasy_Stop` at once,
    /// or at the end of a decoding step that is under way.
    void Stop();
    void Pause(bool bPause);
    /// Main thread, once a frame: moves the status on.
    void Update();
    /// Decoding thread: reads and decodes what the buffers have room for.
    void ExecuteDecode();
    [[nodiscard]] CriMvEasyPlayerStatus GetStatus() const;
    /// False until the header is known.
    bool GetMovieInfo(CriMvStreamingParameters& info) const;

    /// True when a decoded frame is due on the timer.
    [[nodiscard]] bool IsNextFrameOnTime();
    /// Writes the latest due frame (earlier due ones are dropped) as RGBA8 tiles of
    /// `uiPitch / 4` texels a row; false when none is due or `uiSize` is too small.
    bool GetFrameOnTimeAs32bitARGB(u8* pDest, u32 uiPitch, u32 uiSize, CriMvFrameInfo& info);
    void DiscardNextFrame();
    /// Reads the timer again.
    void SyncMasterTimer();

private:
    CriMvEasyPlayer() = default;
    CriMvPlayer* mpPlayer = nullptr;
};
