/*
 * Plays a movie from a file reader into a few picture slots and up to two PCM rings, in step with
 * a timer it is given. The status drives it: `DecodeHeader` opens the file, repeated
 * `ExecuteDecode` calls read and decode one step at a time, `Update` starts and ends the playing,
 * and `FetchFrame` copies out the picture that is due. One recursive mutex guards status, slots
 * and rings. It is free while a step decodes; `mbDecoding` marks that time, and a stop then waits
 * for the step to end. The `CriMvEasyPlayer` methods at the end forward to the player.
 */
#include "Platform/Movie/CriMvPlayer.h"

#include "Platform/Assert.h"
#include "Platform/OS/OSHostCall.h"
#include "Platform/OS/OSThread.h"
#include "Platform/OS/OSTime.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Shared by all players. While it is null, errors change the status but are reported to nobody.
CriErrCbFunc spfnErrorCallback = nullptr;

// Size of `mChunk`, and so the most that one read may ask for or return.
constexpr u32 kReadChunk = 32768;
constexpr size_t kMaxQueuedVideo = 64; ///< Compressed pictures read ahead of the frame pools.
constexpr u32 kRingSeconds = 2;        ///< PCM kept ahead, per output.
constexpr u32 kOpenBytes = 65536;      ///< Enough for the stream's headers.
constexpr u32 kPacketOverhead = 1024;  ///< A packet's framing, beyond its payload.
// `WriteAudio` cuts what does not fit, so this must cover the samples that one packet can decode
// to.
constexpr u32 kMinAudioRoom = 16384;   ///< Samples of room before another packet is read.

} // namespace

void CriMvReportError(const char* pszWhy)
{
    if (spfnErrorCallback != nullptr) {
        // Calls out to the heap, reader, timer, sound and error callback are made inside such a
        // scope. Scopes nest: `HeapFree` opens one within that of `BeginPlaying`.
        OSEngineCall engine;
        spfnErrorCallback(pszWhy, 0, 0, nullptr);
    }
}

void criErr_SetCallback(CriErrCbFunc pfnCallback)
{
    spfnErrorCallback = pfnCallback;
}

/// Every error this kit reports ends its movie, so both levels report the same.
void criErr_SetErrorNotificationLevel(u32) {}
void criHeap_Initialize() {}
void criHeap_Finalize() {}

/// A player allocates all it needs itself, so no work memory is asked for.
namespace CriMv {
void Initialize() {}
void Finalize() {}
void InitializeFrame32bitARGB() {}
u32 GetMaxNumberOfHandles()
{
    return 8;
}
u32 CalcMovieHandleWork(u32)
{
    return 0;
}
void SetupMovieHandleWork(u32, void*, u32) {}
} // namespace CriMv

/// The player's mutex, for a scope.
class CriMvLock {
public:
    // The player's mutex is mutable, so const methods such as `Status` can lock too. Locks may
    // nest on one thread.
    explicit CriMvLock(const CriMvPlayer& player) : mMutex(player.mMutex) { OSLockMutex(&mMutex); }
    ~CriMvLock() { OSUnlockMutex(&mMutex); }
    CriMvLock(const CriMvLock&) = delete;
    CriMvLock& operator=(const CriMvLock&) = delete;

private:
    OSMutex& mMutex;
};

CriMvPlayer::CriMvPlayer(CriHeap heap, CriMvFileReaderInterface* pReader,
                         CriMvSystemTimerInterface* pTimer, CriMvSoundInterface* pSound)
    : mHeap(heap), mpReader(pReader), mpTimer(pTimer), mpSound{pSound, nullptr}
{
    OSInitMutex(&mMutex);
    // Sized once: a read in flight writes here between decoding steps, so the buffer must not
    // move.
    mChunk.resize(kReadChunk);
    // An output gets the address of its link, from which the static `PullPcm` finds player and
    // ring. The player must therefore stay where it was built.
    for (u32 i = 0; i < 2; ++i)
        mLinks[i] = {this, i};
}

CriMvPlayer::~CriMvPlayer()
{
    // Released at the end of this body, before the members go, so the mutex still exists when it
    // is unlocked.
    CriMvLock lock(*this);
    // A player ends stopped or played to its end, never in the middle of a decoding step, whose
    // thread would go on in freed memory.
    BUAssert(meStatus == kCriMvEasy_Stop || meStatus == kCriMvEasy_PlayEnd);
    // After an error, too, `Stop` has to come before the destruction.
    BUAssert(!mbDecoding);
    Teardown();
}

void* CriMvPlayer::HeapAlloc(u32 uiSize, const char* pszName)
{
    OSEngineCall engine;
    return mHeap->vtbl->AllocFix(mHeap, uiSize, pszName, 32);
}

void CriMvPlayer::HeapFree(void* pMemory)
{
    // Slots and channels that were never allocated hold null, and `FreeBuffers` passes them here
    // as well.
    if (pMemory == nullptr)
        return;
    OSEngineCall engine;
    mHeap->vtbl->Free(mHeap, pMemory);
}

bool CriMvPlayer::HoldsLock() const
{
    // Serves the asserts of methods that expect their caller to have locked.
    return mMutex.pOwner == OSGetCurrentThread();
}

void CriMvPlayer::Fail(const char* pszWhy)
{
    BUAssert(HoldsLock());
    // The first error wins: later ones, and those after a stop, are not reported. Buffers and
    // reader stay as they are until `Stop`.
    if (meStatus == kCriMvEasy_Error || meStatus == kCriMvEasy_Stop)
        return;
    // Set before the report, so a callback that asks for the status already sees the error. The
    // callback runs with the mutex held.
    meStatus = kCriMvEasy_Error;
    CriMvReportError(pszWhy);
}

// ---- Calls --------------------------------------------------------------------------------------

void CriMvPlayer::SetNumberOfFramePools(u32 uiPools)
{
    CriMvLock lock(*this);
    // Only while stopped: every loop over `muiPools` counts on those slots having memory. A
    // request for 0 gives 1 pool, one for 20 gives 8.
    if (meStatus == kCriMvEasy_Stop)
        muiPools = std::clamp(uiPools, 1u, kCriMvMaxFramePools);
}

void CriMvPlayer::SetSource(const char* pszPath, bool bMemory)
{
    CriMvLock lock(*this);
    // The string is copied, and used by the next `DecodeHeader`; a movie already open is not
    // affected.
    mPath = bMemory || pszPath == nullptr ? "" : pszPath;
}

void CriMvPlayer::SetLoopFlag(bool bLoop)
{
    CriMvLock lock(*this);
    // Read where the file ends and again where the pass's last frame is decoded. Both should see
    // the same value, so it is best set before the start.
    mbLoop = bLoop;
}

void CriMvPlayer::SetMinimumBufferSize(u32 uiBytes)
{
    CriMvLock lock(*this);
    // Can only raise the amount read ahead: `PumpReader` takes the largest of this and the
    // header's own needs.
    muiMinBuffer = uiBytes;
}

void CriMvPlayer::SetTrack(u32 uiOutput, u32 uiTrack)
{
    BUAssert(uiOutput < std::size(muiTrack));
    CriMvLock lock(*this);
    // Not checked against the header, which may not be known yet. A track the movie lacks leaves
    // the output without ring or sound, as the sub output's default 0xFFFFFFFF does.
    muiTrack[uiOutput] = uiTrack;
}

void CriMvPlayer::AttachSub(CriMvSoundInterface* pSound)
{
    CriMvLock lock(*this);
    // The ring is allocated when the first pass opens; an interface attached after that finds no
    // samples to pull.
    mpSound[1] = pSound;
}

CriMvEasyPlayerStatus CriMvPlayer::Status() const
{
    CriMvLock lock(*this);
    return meStatus;
}

void CriMvPlayer::DecodeHeader()
{
    CriMvLock lock(*this);
    // A movie that is open in any status, even a failed one, must be stopped before another can
    // begin.
    if (meStatus != kCriMvEasy_Stop)
        return;
    meStatus = kCriMvEasy_DecHdr;
    // Requests and the pause belong to one movie: a pause made while stopped is forgotten here.
    // Loop flag, pools and tracks are kept.
    mbOpened = mbReadInFlight = mbReaderEnded = mbHeaderKnown = false;
    mbStartRequested = mbPrepareRequested = mbPaused = mbStopRequested = false;
    mbAllDecoded = false;
    muiPass = muiPassFrames = muiFramesShown = 0;
    muiPassBytes = 0;
    mInput.Clear();
    OSEngineCall engine;
    // Only begins the opening; `DecodeHeaderStep` asks for its outcome.
    mpReader->Open(mPath.data());
}

void CriMvPlayer::Prepare()
{
    CriMvLock lock(*this);
    if (meStatus == kCriMvEasy_Stop)
        return;
    // Remembered while the header is still being decoded: `DecodeHeaderStep` then goes straight to
    // preparing.
    mbPrepareRequested = true;
    if (meStatus == kCriMvEasy_WaitPrep)
        meStatus = kCriMvEasy_Prep;
}

void CriMvPlayer::Start()
{
    CriMvLock lock(*this);
    if (meStatus == kCriMvEasy_Stop)
        DecodeHeader(); // The mutex is recursive.
    // Set after `DecodeHeader`, which clears both requests.
    mbStartRequested = mbPrepareRequested = true;
    if (meStatus == kCriMvEasy_WaitPrep)
        meStatus = kCriMvEasy_Prep;
    // In an earlier status the request waits until decoding reaches Ready and `Update` acts on it.
    if (meStatus == kCriMvEasy_Ready)
        BeginPlaying();
}

void CriMvPlayer::Stop()
{
    CriMvLock lock(*this);
    // The decoding thread uses the stream and a slot's memory without the mutex, so freeing them
    // now would pull them from under it. The status changes only at the step's end, so a caller
    // has to wait for it before destroying the player.
    if (mbDecoding)
        mbStopRequested = true; // The decoding step lets go when it ends.
    else
        Teardown();
}

void CriMvPlayer::Pause(bool bPause)
{
    CriMvLock lock(*this);
    if (bPause == mbPaused)
        return;
    mbPaused = bPause;
    // Before the playing begins only the flag is kept, and `BeginPlaying` applies it.
    if (meStatus != kCriMvEasy_Playing)
        return;
    OSEngineCall engine;
    mpTimer->Pause(bPause ? 1 : 0);
    for (u32 i = 0; i < 2; ++i) {
        if (mbOutputMade[i])
            mpSound[i]->Pause(bPause ? 1 : 0);
    }
}

bool CriMvPlayer::GetMovieInfo(CriMvStreamingParameters& info) const
{
    CriMvLock lock(*this);
    // Known from the end of the header step until the next `DecodeHeader`, thus even after a stop.
    if (!mbHeaderKnown)
        return false;
    info = mHeader.params;
    return true;
}

// ---- Status -------------------------------------------------------------------------------------

void CriMvPlayer::BeginPlaying()
{
    BUAssert(HoldsLock());
    OSEngineCall engine;
    for (u32 i = 0; i < 2; ++i) {
        const u32 uiTrack = muiTrack[i];
        // The same test as in `AllocateBuffers`, which made no ring for these outputs either.
        if (mpSound[i] == nullptr || uiTrack >= mHeader.params.num_audio)
            continue;
        const CriMvAudioParameters& track = mHeader.params.audio[uiTrack];
        // The lengths that the outputs need are set by now; the PCM function comes after.
        if (!mpSound[i]->CreateOutput(mHeap, track.num_channels, track.sampling_rate)) {
            // With capacity 0 the ring is skipped by the demuxer and `AudioNeedsRoom`, so an
            // output that could not be made does not hold up the packets.
            for (s16*& pSamples : mRings[i].pSamples)
                HeapFree(std::exchange(pSamples, nullptr));
            mRings[i] = {}; // Nobody will pull it.
            continue;
        }
        // Tells `Teardown` and `Pause` that this output exists.
        mbOutputMade[i] = true;
        // Given before `Start`, so the output has its function and object from its first pull.
        mpSound[i]->SetCallbackGetSint16PcmData(&CriMvPlayer::PullPcm, &mLinks[i]);
        mpSound[i]->Start();
        if (mbPaused)
            mpSound[i]->Pause(1);
    }
    mpTimer->Start();
    if (mbPaused)
        mpTimer->Pause(1);
    meStatus = kCriMvEasy_Playing;
}

void CriMvPlayer::Update()
{
    CriMvLock lock(*this);
    if (mbStopRequested && !mbDecoding) {
        Teardown();
        return;
    }
    // Carries out a start that came before the first frame was ready.
    if (meStatus == kCriMvEasy_Ready && mbStartRequested)
        BeginPlaying();
    if (meStatus != kCriMvEasy_Playing || mbPaused)
        return;
    const double dNow = Now();
    DropSuperseded(dNow);
    DropUnheard(dNow);
    const CriMvVideoParameters& video = mHeader.params.video[0];
    // The framerate is in thousandths: 300 frames at 30000 end at 300 * 1000 / 30000 = 10 seconds.
    // Earlier passes count too, so after two loops the end is at 30 seconds. The cast comes first,
    // so the product is not computed in 32 bits.
    const double dEnd = static_cast<double>(muiPass + 1) * video.total_frames * 1000.0 /
                        static_cast<double>(video.framerate);
    // The end comes with time, whether or not anybody fetched the last frames.
    if (mbAllDecoded && dNow >= dEnd) {
        for (CriMvFrameSlot& slot : mSlots) {
            if (slot.eState == CriMvFrameSlot::kReady)
                slot.eState = CriMvFrameSlot::kFree;
        }
        meStatus = kCriMvEasy_PlayEnd;
    }
}

double CriMvPlayer::Now()
{
    // Seconds are count over unit: 1500 over 1000 is 1.5. A unit of 0 reads as time 0, when only
    // the first frame is due.
    u64 uiCount = 0, uiUnit = 0;
    OSEngineCall engine;
    mpTimer->GetTime(uiCount, uiUnit);
    // Whatever the game's clock says, it stays within a range that converts back to samples.
    const double dNow =
        uiUnit == 0 ? 0.0 : static_cast<double>(uiCount) / static_cast<double>(uiUnit);
    return std::min(dNow, 1.0e6);
}

void CriMvPlayer::SyncMasterTimer()
{
    CriMvLock lock(*this);
    // Frees late slots between two updates, so the decoder can refill them sooner.
    if (meStatus == kCriMvEasy_Playing && !mbPaused)
        DropSuperseded(Now());
}

// ---- Frames -------------------------------------------------------------------------------------

double CriMvPlayer::FrameTime(const CriMvFrameInfo& info) const
{
    // Frame 45 at a framerate of 30000 has time 45000 and unit 30000, so it is due at 1.5 seconds.
    return static_cast<double>(info.time) / static_cast<double>(info.tunit);
}

int CriMvPlayer::EarliestReady() const
{
    // Slots are in no order, as the decoder fills the first free one, so the frame numbers decide.
    // -1 means none is ready.
    int iBest = -1;
    for (u32 i = 0; i < muiPools; ++i) {
        if (mSlots[i].eState == CriMvFrameSlot::kReady &&
            (iBest < 0 || mSlots[i].info.frame_no < mSlots[iBest].info.frame_no))
            iBest = static_cast<int>(i);
    }
    return iBest;
}

int CriMvPlayer::LatestDue(double dNow) const
{
    // With frames 4, 5 and 6 ready at 30 per second and the clock at 0.17, frames 4 (0.133) and 5
    // (0.167) are due, and 5 is chosen.
    int iBest = -1;
    for (u32 i = 0; i < muiPools; ++i) {
        if (mSlots[i].eState == CriMvFrameSlot::kReady && FrameTime(mSlots[i].info) <= dNow &&
            (iBest < 0 || mSlots[i].info.frame_no > mSlots[iBest].info.frame_no))
            iBest = static_cast<int>(i);
    }
    return iBest;
}

/// A due frame that a later due one follows is late: it is dropped, fetched or not.
void CriMvPlayer::DropSuperseded(double dNow)
{
    BUAssert(HoldsLock());
    const int iLatest = LatestDue(dNow);
    // With nothing due, nothing is late, and frames still to come are kept.
    if (iLatest < 0)
        return;
    for (u32 i = 0; i < muiPools; ++i) {
        if (mSlots[i].eState == CriMvFrameSlot::kReady &&
            mSlots[i].info.frame_no < mSlots[iLatest].info.frame_no)
            mSlots[i].eState = CriMvFrameSlot::kFree;
    }
}

bool CriMvPlayer::IsNextFrameOnTime()
{
    CriMvLock lock(*this);
    if (meStatus != kCriMvEasy_Playing)
        return false;
    // If the earliest frame is due, `FetchFrame` has one to give, though perhaps a later one.
    const int iNext = EarliestReady();
    return iNext >= 0 && FrameTime(mSlots[iNext].info) <= Now();
}

bool CriMvPlayer::FetchFrame(u8* pDest, u32 uiPitch, u32 uiSize, CriMvFrameInfo& info)
{
    CriMvLock lock(*this);
    if (meStatus != kCriMvEasy_Playing)
        return false;
    const double dNow = Now();
    // Happens even if the fetch then fails for a buffer that is too small.
    DropSuperseded(dNow);
    const int iDue = LatestDue(dNow);
    const CriMvVideoParameters& video = mHeader.params.video[0];
    // The pitch is only tested: the texels are copied as one tiled block, not row by row. On
    // failure the due frame stays ready.
    if (iDue < 0 || uiSize < FrameBytes() || uiPitch < video.width * 4)
        return false;
    CriMvFrameSlot& slot = mSlots[iDue];
    std::memcpy(pDest, slot.pTexels, FrameBytes());
    info = slot.info;
    // A frame is given out once; its slot can now be filled again.
    slot.eState = CriMvFrameSlot::kFree;
    ++muiFramesShown;
    return true;
}

void CriMvPlayer::DiscardNextFrame()
{
    CriMvLock lock(*this);
    // Takes the earliest ready frame whether it is due or not.
    const int iNext = EarliestReady();
    if (iNext >= 0)
        mSlots[iNext].eState = CriMvFrameSlot::kFree;
}

u32 CriMvPlayer::FrameBytes() const
{
    // Used for both the allocation and the copy, so the two agree.
    return CriMvTiledSize(mHeader.params.video[0].width, mHeader.params.video[0].height);
}

// ---- Sound --------------------------------------------------------------------------------------

u32 CriMvPlayer::PullPcm(void* pObject, u32 uiChannels, s16* ppBuffers[], u32 uiSamples)
{
    OSPlatformCall platform;
    const auto& link = *static_cast<CriMvOutputLink*>(pObject);
    CriMvPlayer& player = *link.pPlayer;
    CriMvLock lock(player);
    BUAssert(link.uiOutput < std::size(player.mRings));
    CriMvPcmRing& ring = player.mRings[link.uiOutput];
    // No ring was made, or it has been freed. This also keeps the modulo below from dividing by 0.
    if (ring.uiCapacity == 0)
        return 0;
    // The counters are running totals, and their difference never exceeds the capacity. With
    // 100000 written and 96000 read, a pull of 8192 gets 4000; the rest of the buffer is left
    // untouched.
    const u32 uiGot = std::min(uiSamples, static_cast<u32>(ring.uiWritten - ring.uiRead));
    // Channels asked for beyond those of the ring are not written.
    for (u32 c = 0; c < std::min(uiChannels, ring.uiChannels); ++c) {
        // Totals become places by the modulo: with a capacity of 96000, sample 96005 lies at place
        // 5.
        for (u32 i = 0; i < uiGot; ++i)
            ppBuffers[c][i] = ring.pSamples[c][(ring.uiRead + i) % ring.uiCapacity];
    }
    ring.uiRead += uiGot;
    return uiGot;
}

void CriMvPlayer::WriteAudio(u32 uiOutput, const CriMvPcm& pcm)
{
    // Under the mutex, for an output whose ring was made; a pass writes no more than its track.
    BUAssert(HoldsLock() && uiOutput < std::size(mRings));
    CriMvPcmRing& ring = mRings[uiOutput];
    const u32 uiTotal = mHeader.params.audio[muiTrack[uiOutput]].total_samples;
    BUAssert(ring.uiCapacity != 0 && ring.uiPassWritten <= uiTotal);
    // A track is exactly as long as the header says: codec padding beyond that is cut.
    const u32 uiKept = std::min({pcm.uiSamples, uiTotal - ring.uiPassWritten, ring.Free()});
    for (u32 c = 0; c < ring.uiChannels; ++c) {
        // When the decoder gives fewer channels than the ring has, its last one is repeated, so
        // mono fills both sides.
        const s16* pFrom = pcm.pChannels[std::min(c, pcm.uiChannels - 1)];
        for (u32 i = 0; i < uiKept; ++i)
            ring.pSamples[c][(ring.uiWritten + i) % ring.uiCapacity] = pFrom[i];
    }
    // Runs on through all passes, to compare with the clock, while the pass count starts again
    // with each pass.
    ring.uiWritten += uiKept;
    ring.uiPassWritten += uiKept;
}

/// Samples more than a second behind the clock will never be heard in step: an output that is not
/// pulled must not hold up the pictures.
void CriMvPlayer::DropUnheard(double dNow)
{
    for (u32 uiOutput = 0; uiOutput < 2; ++uiOutput) {
        CriMvPcmRing& ring = mRings[uiOutput];
        if (ring.uiCapacity == 0)
            continue;
        const u32 uiRate = mHeader.params.audio[muiTrack[uiOutput]].sampling_rate;
        const u64 uiHeard = static_cast<u64>(dNow * uiRate);
        // At 48000 Hz and 5 seconds the clock stands at sample 240000. A ring read up to 100000
        // skips to 192000, one second behind. The limit at `uiWritten` keeps the fill level from
        // going below 0.
        if (uiHeard > ring.uiRead + uiRate)
            ring.uiRead = std::min(ring.uiWritten, uiHeard - uiRate);
    }
}

bool CriMvPlayer::AudioNeedsRoom() const
{
    for (const CriMvPcmRing& ring : mRings) {
        // One full ring stops the reading for both outputs, since they are fed from the same
        // packets.
        if (ring.uiCapacity != 0 && ring.Free() < kMinAudioRoom)
            return true;
    }
    return false;
}

// ---- Buffers ------------------------------------------------------------------------------------

void CriMvPlayer::AllocateBuffers()
{
    BUAssert(HoldsLock());
    for (u32 i = 0; i < muiPools; ++i) {
        // Cleared first. If a later allocation fails, those already made stay recorded here and
        // `Teardown` frees them.
        mSlots[i] = {};
        mSlots[i].pTexels = static_cast<u8*>(HeapAlloc(FrameBytes(), "CriMv frame pool"));
        if (mSlots[i].pTexels == nullptr)
            return Fail("no memory for the frame pools");
    }
    for (u32 uiOutput = 0; uiOutput < 2; ++uiOutput) {
        CriMvPcmRing& ring = mRings[uiOutput];
        ring = {};
        // Capacity stays 0, the mark of an output without sound.
        if (mpSound[uiOutput] == nullptr || muiTrack[uiOutput] >= mHeader.params.num_audio)
            continue;
        const CriMvAudioParameters& track = mHeader.params.audio[muiTrack[uiOutput]];
        ring.uiChannels = track.num_channels;
        // At 48000 Hz this is 96000 samples, so 192000 bytes per channel. There are two channel
        // pointers, so a track may not have more channels than that.
        ring.uiCapacity = track.sampling_rate * kRingSeconds;
        for (u32 c = 0; c < ring.uiChannels; ++c) {
            ring.pSamples[c] = static_cast<s16*>(HeapAlloc(ring.uiCapacity * 2, "CriMv PCM"));
            if (ring.pSamples[c] == nullptr)
                return Fail("no memory for the sound");
        }
    }
}

void CriMvPlayer::FreeBuffers()
{
    BUAssert(HoldsLock());
    for (CriMvFrameSlot& slot : mSlots) {
        HeapFree(slot.pTexels);
        // The cleared pointer also tells `OpenStream` to allocate again for the next movie.
        slot = {};
    }
    for (CriMvPcmRing& ring : mRings) {
        for (s16* pSamples : ring.pSamples)
            HeapFree(pSamples);
        ring = {};
    }
}

void CriMvPlayer::Teardown()
{
    BUAssert(HoldsLock());
    // Cleared even when already stopped, so that an old request cannot end the next movie.
    mbStopRequested = false;
    if (meStatus == kCriMvEasy_Stop)
        return;
    {
        OSEngineCall engine;
        for (u32 i = 0; i < 2; ++i) {
            // The outputs go first, while the rings they pull from still exist. The exchange makes
            // each one end only once.
            if (std::exchange(mbOutputMade[i], false)) {
                mpSound[i]->Stop();
                mpSound[i]->DestroyOutput();
            }
        }
        // Relies on the order of the enumerators: statuses below Playing have not started the
        // timer.
        if (meStatus >= kCriMvEasy_Playing)
            mpTimer->Stop();
        mpReader->Close();
    }
    // Closed before the queue is cleared, because it reads from it.
    mStream.Close();
    FreeBuffers();
    mInput.Clear();
    meStatus = kCriMvEasy_Stop;
}

// ---- Decoding -----------------------------------------------------------------------------------

void CriMvPlayer::ExecuteDecode()
{
    CriMvEasyPlayerStatus eStatus;
    {
        CriMvLock lock(*this);
        if (mbStopRequested) {
            Teardown();
            return;
        }
        eStatus = meStatus;
        // Tested and set under one lock, so two calls cannot decode at once.
        if (mbDecoding || eStatus == kCriMvEasy_Stop || eStatus == kCriMvEasy_PlayEnd ||
            eStatus == kCriMvEasy_Error)
            return;
        mbDecoding = true;
    }
    // Uses the status copied under the lock. In WaitPrep there is nothing to do until `Prepare` is
    // called.
    if (eStatus == kCriMvEasy_DecHdr)
        DecodeHeaderStep();
    else if (eStatus != kCriMvEasy_WaitPrep)
        DecodeStreamStep();
    CriMvLock lock(*this);
    // Cleared in the same lock that carries out a waiting stop, so no other step can begin in
    // between.
    mbDecoding = false;
    if (mbStopRequested)
        Teardown();
}

/// Reads on from the reader, without waiting. The queue is kept to what the decoder will need.
void CriMvPlayer::PumpReader()
{
    // With packets of up to 40000 bytes and a header of 2048, the choice is between 80000 and
    // 67584, so 80000 bytes are kept unless another minimum is larger.
    const size_t uiWanted =
        std::max<size_t>({muiMinBuffer, mHeader.params.min_buffer_size,
                          mHeader.max_packet_size * 2u, mHeader.header_size + kOpenBytes});
    OSEngineCall engine;
    // Bounds one step: a reader that answers at once delivers at most 8 * 32768 = 262144 bytes
    // before decoding gets its turn.
    for (int iRound = 0; iRound < 8 && !mbReaderEnded; ++iRound) {
        // The header gives the file's size: its end needs no read that finds nothing.
        const u64 uiLeft = mbHeaderKnown ? mHeader.params.file_size - muiPassBytes : kReadChunk;
        // Before the header, the reader's own size tells where the file ends: a disc reader
        // answers a read at the end only when data comes, which it never will. An empty file
        // ends at once.
        if (!mbReadInFlight && !mbHeaderKnown) {
            // A negative size decides nothing here; the end then shows as a read of 0 bytes.
            const s64 iSize = mpReader->GetFileSize();
            if (iSize >= 0 && muiPassBytes >= static_cast<u64>(iSize)) {
                EndReaderPass(iSize > 0);
                continue;
            }
        }
        if (!mbReadInFlight && uiLeft == 0) {
            EndReaderPass();
            continue;
        }
        if (!mbReadInFlight) {
            // Tested only with no read in flight, as one already begun must still be collected.
            if (mInput.Size() >= uiWanted)
                return;
            // The reader may write to `mChunk` until its status is no longer busy.
            mpReader->Read(mChunk.data(), static_cast<s64>(std::min<u64>(uiLeft, kReadChunk)));
            mbReadInFlight = true;
        }
        const AsyncStatus eStatus = mpReader->GetReadStatus();
        // The read stays marked as in flight, and the next step asks again.
        if (eStatus == kCriMvAsync_Busy)
            return;
        mbReadInFlight = false;
        const s64 iGot = eStatus == kCriMvAsync_Complete ? mpReader->GetReadSize() : 0;
        // The size is checked before the bytes are taken, as more than a chunk would run past
        // `mChunk`.
        if (eStatus == kCriMvAsync_Error || iGot < 0 || iGot > kReadChunk) {
            CriMvLock lock(*this);
            return Fail("the file could not be read");
        }
        if (iGot > 0) {
            mInput.Append(mChunk.data(), static_cast<size_t>(iGot));
            muiPassBytes += static_cast<u64>(iGot);
            continue;
        }
        // Nothing read means the end of the file, which is an error if the header promised more.
        if (mbHeaderKnown && muiPassBytes != mHeader.params.file_size) {
            CriMvLock lock(*this);
            return Fail("the file is not as long as its header says");
        }
        EndReaderPass();
    }
}

/// The end of the file: a looping movie reads it again from the start, once the file's size is
/// known to be more than nothing.
void CriMvPlayer::EndReaderPass(bool bSizeKnown)
{
    // Marks where the pass ends in the queue. When looping, the reader runs ahead, so the next
    // pass's bytes can follow this mark while the old pass is still being decoded.
    mInput.EndPass();
    muiPassBytes = 0;
    if (mbLoop && (mbHeaderKnown || bSizeKnown))
        mpReader->Seek(0, kCriMvSeek_Begin);
    else
        mbReaderEnded = true;
}

void CriMvPlayer::DecodeHeaderStep()
{
    if (!mbOpened) {
        AsyncStatus eOpen;
        {
            OSEngineCall engine;
            eOpen = mpReader->GetOpenStatus();
        }
        if (eOpen == kCriMvAsync_Error) {
            CriMvLock lock(*this);
            return Fail("the file could not be opened");
        }
        // Still opening: the next step asks again.
        if (eOpen != kCriMvAsync_Complete)
            return;
        mbOpened = true;
    }
    PumpReader();
    CriMvUsmHeader header;
    // Only looked at, not taken: each step tries the header from its first byte until enough has
    // arrived. `OpenStream` removes it later.
    const std::span<const u8> bytes = mInput.Peek();
    const char* pszWhy = CriMvDecodeUsmHeader(
        bytes.first(std::min<size_t>(bytes.size(), kCriMvUsmMaxHeaderSize)), header);
    CriMvLock lock(*this);
    // Compared by address, not by text. A short header is an error only once the file has ended;
    // until then the next step tries again.
    if (pszWhy == kCriMvUsmShort && !mInput.PassEndQueued() && meStatus == kCriMvEasy_DecHdr)
        return;
    if (pszWhy == kCriMvUsmShort)
        return Fail("the file ends inside its header");
    if (pszWhy != nullptr)
        return Fail(pszWhy);
    s64 iFileSize;
    {
        OSEngineCall engine;
        iFileSize = mpReader->GetFileSize();
    }
    // A size of 0 or less is not compared, and the header's value stands.
    if (iFileSize > 0 && static_cast<u64>(iFileSize) != header.params.file_size)
        return Fail("the file is not as long as its header says");
    // Written under the mutex, because `GetMovieInfo` may be copying it on another thread.
    mHeader = header;
    mbHeaderKnown = true;
    // `PumpReader` may have failed in this same step; the error must not be overwritten.
    if (meStatus != kCriMvEasy_DecHdr)
        return;
    meStatus = mbPrepareRequested ? kCriMvEasy_Prep : kCriMvEasy_WaitPrep;
}

bool CriMvPlayer::OpenStream()
{
    const size_t uiNeeded = mHeader.header_size + kOpenBytes;
    // A pass shorter than this is opened with what there is, once its end is queued.
    if (mInput.Available() < uiNeeded && !mInput.PassEndQueued())
        return false;
    // Each loop reads the file from its start again, so the header is skipped in every pass.
    mInput.Take(nullptr, mHeader.header_size);
    const bool bOneThread = OSIsClockVirtual();
    const char* pszWhy;
    {
        OSHostWork work;
        pszWhy = mStream.Open(mInput, mHeader, muiTrack, bOneThread);
    }
    CriMvLock lock(*this);
    if (pszWhy != nullptr) {
        Fail(pszWhy);
        return false;
    }
    // Once per movie: later passes go on with the same slots and rings, which may still hold
    // frames and sound to be played.
    if (muiPass == 0 && mSlots[0].pTexels == nullptr)
        AllocateBuffers();
    for (CriMvPcmRing& ring : mRings)
        ring.uiPassWritten = 0;
    muiPassFrames = 0;
    // `AllocateBuffers` tells of its failure only through the status.
    return meStatus != kCriMvEasy_Error;
}

void CriMvPlayer::DecodeStreamStep()
{
    PumpReader();
    // After the last pass the stream stays closed and nothing is left to do.
    if (!mStream.IsOpen() && (mbAllDecoded || !OpenStream()))
        return;
    // Packets first, so that the pictures just queued can be decoded in the same step.
    DemuxPackets();
    DecodeFrames();
    CriMvLock lock(*this);
    // Only a movie being prepared moves on from here; one that plays keeps its status.
    if (meStatus != kCriMvEasy_Prep)
        return;
    const bool bFrame = EarliestReady() >= 0;
    // A start request is carried out by the next `Update`, on the main thread.
    if (bFrame || mbAllDecoded)
        meStatus = kCriMvEasy_Ready;
}

/// Reads packets while every output has room and the queue holds a whole packet.
void CriMvPlayer::DemuxPackets()
{
    for (;;) {
        {
            CriMvLock lock(*this);
            if (meStatus == kCriMvEasy_Error || mbStopRequested || AudioNeedsRoom())
                return;
        }
        // For packets of up to 40000 bytes this waits for 41024 queued bytes. At the end of the
        // pass the remainder is enough.
        const bool bWhole = mInput.Available() >= mHeader.max_packet_size + kPacketOverhead ||
                            mInput.PassEndQueued();
        if (!mStream.IsOpen() || mStream.QueuedVideo() >= kMaxQueuedVideo || !bWhole)
            return;
        const char* pszWhy = nullptr;
        CriMvStream::Read_e eRead;
        {
            OSHostWork work;
            eRead = mStream.ReadPacket(pszWhy);
        }
        CriMvLock lock(*this);
        if (eRead == CriMvStream::kRead_Error)
            return Fail(pszWhy);
        // The pass is not over yet: `DecodeFrames` still has the queued pictures to drain, and it
        // ends the pass.
        if (eRead == CriMvStream::kRead_End)
            return;
        for (u32 uiOutput = 0; uiOutput < 2; ++uiOutput) {
            if (mRings[uiOutput].uiCapacity != 0)
                WriteAudio(uiOutput, mStream.Pcm(uiOutput));
        }
    }
}

void CriMvPlayer::DecodeFrames()
{
    const CriMvVideoParameters& video = mHeader.params.video[0];
    for (;;) {
        int iSlot = -1;
        {
            CriMvLock lock(*this);
            if (meStatus == kCriMvEasy_Error || mbStopRequested || !mStream.IsOpen())
                return;
            for (u32 i = 0; i < muiPools && iSlot < 0; ++i) {
                if (mSlots[i].eState == CriMvFrameSlot::kFree)
                    iSlot = static_cast<int>(i);
            }
            if (iSlot < 0)
                return;
            // Reserves the slot: the fetching side looks only at ready ones, so the texels can be
            // written with the mutex free.
            mSlots[iSlot].eState = CriMvFrameSlot::kFilling;
        }
        const char* pszWhy = nullptr;
        CriMvStream::Frame_e eFrame;
        {
            OSHostWork work;
            eFrame = mStream.DecodeFrame(mSlots[iSlot].pTexels, pszWhy);
        }
        CriMvLock lock(*this);
        CriMvFrameSlot& slot = mSlots[iSlot];
        // Free by default, so each way out below leaves the slot usable again; only a complete
        // frame makes it ready.
        slot.eState = CriMvFrameSlot::kFree;
        if (eFrame == CriMvStream::kFrame_Error)
            return Fail(pszWhy);
        // The next step reads more packets.
        if (eFrame == CriMvStream::kFrame_NeedPacket)
            return;
        if (eFrame == CriMvStream::kFrame_Drained)
            return EndPass();
        if (++muiPassFrames > video.total_frames)
            return Fail("the stream has more frames than its header says");
        // Numbers run on through the loops, so that times keep rising: with 300 frames a pass, the
        // third frame of pass 2 is 2 * 300 + 3 - 1 = 602.
        const u32 uiFrame = muiPass * video.total_frames + muiPassFrames - 1;
        slot.info = {.frame_no = uiFrame,
                     .width = video.width,
                     .height = video.height,
                     .time = static_cast<u64>(uiFrame) * 1000,
                     .tunit = video.framerate};
        slot.eState = CriMvFrameSlot::kReady;
    }
}

/// Under the mutex: the stream of this pass has given all its frames.
void CriMvPlayer::EndPass()
{
    BUAssert(HoldsLock());
    const CriMvStreamingParameters& params = mHeader.params;
    if (muiPassFrames != params.video[0].total_frames)
        return Fail("the stream has fewer frames than its header says");
    // The stream reads from the queue, so it is closed before the queue moves on to the next pass.
    mStream.Close();
    mInput.NextPass();
    // Samples that the track lacks are silence, so that every pass keeps the header's length.
    for (u32 uiOutput = 0; uiOutput < 2; ++uiOutput) {
        CriMvPcmRing& ring = mRings[uiOutput];
        if (ring.uiCapacity == 0)
            continue;
        static const s16 kSilence[4096] = {};
        const u32 uiTotal = params.audio[muiTrack[uiOutput]].total_samples;
        // A full ring takes nothing, so without the test for room this loop would not end.
        while (ring.uiPassWritten < uiTotal && ring.Free() > 0) {
            // 10000 missing samples are written as 4096, 4096 and 1808.
            const u32 uiMissing = std::min<u32>(uiTotal - ring.uiPassWritten, 4096);
            WriteAudio(
                uiOutput,
                {.pChannels = {kSilence, kSilence}, .uiChannels = 2, .uiSamples = uiMissing});
        }
    }
    // The next decoding step opens the stream again for the new pass.
    if (mbLoop)
        ++muiPass;
    else
        mbAllDecoded = true;
}

// ---- The handle -------------------------------------------------------------------------------

CriMvEasyPlayer* CriMvEasyPlayer::Create(CriHeap heap, CriMvFileReaderInterface* pReader,
                                         CriMvSystemTimerInterface* pTimer,
                                         CriMvSoundInterface* pSound)
{
    // The sound interface may be null: the movie then plays without its main output. The other
    // three are needed throughout.
    if (heap == nullptr || pReader == nullptr || pTimer == nullptr)
        return nullptr;
    OSPlatformCall platform;
    auto* pHandle = new CriMvEasyPlayer;
    // The handle owns the player, and `Destroy` deletes both.
    pHandle->mpPlayer = new CriMvPlayer(heap, pReader, pTimer, pSound);
    return pHandle;
}

void CriMvEasyPlayer::Destroy()
{
    OSPlatformCall platform;
    // The player's destructor asserts that the movie is stopped or at its end. The handle must not
    // be used after this call.
    delete mpPlayer;
    delete this;
}

// Two statements, so it has to stand alone in a method's body. The platform scope then lasts until
// the player's call has returned.
#define CRIMV_FORWARD(call)                                                                        \
    OSPlatformCall platform;                                                                       \
    return mpPlayer->call

void CriMvEasyPlayer::SetNumberOfFramePools(u32 uiPools)
{
    CRIMV_FORWARD(SetNumberOfFramePools(uiPools));
}
void CriMvEasyPlayer::SetData(const u8*, s64)
{
    // The data and size passed in are not used: the movie's bytes come from the reader given to
    // `Create`.
    CRIMV_FORWARD(SetSource(nullptr, true));
}
void CriMvEasyPlayer::SetFile(const char* pszPath)
{
    CRIMV_FORWARD(SetSource(pszPath, false));
}
void CriMvEasyPlayer::SetLoopFlag(bool bLoop)
{
    CRIMV_FORWARD(SetLoopFlag(bLoop));
}
void CriMvEasyPlayer::SetMinimumBufferSize(u32 uiBytes)
{
    CRIMV_FORWARD(SetMinimumBufferSize(uiBytes));
}
void CriMvEasyPlayer::SetAudioTrack(u32 uiTrack)
{
    CRIMV_FORWARD(SetTrack(0, uiTrack));
}
void CriMvEasyPlayer::AttachSubAudioInterface(CriMvSoundInterface* pSound)
{
    CRIMV_FORWARD(AttachSub(pSound));
}
void CriMvEasyPlayer::SetSubAudioTrack(u32 uiTrack)
{
    // Output 1 stays silent until this names a track that the movie has.
    CRIMV_FORWARD(SetTrack(1, uiTrack));
}
void CriMvEasyPlayer::DecodeHeader()
{
    CRIMV_FORWARD(DecodeHeader());
}
void CriMvEasyPlayer::Prepare()
{
    CRIMV_FORWARD(Prepare());
}
void CriMvEasyPlayer::Start()
{
    CRIMV_FORWARD(Start());
}
void CriMvEasyPlayer::Stop()
{
    CRIMV_FORWARD(Stop());
}
void CriMvEasyPlayer::Pause(bool bPause)
{
    CRIMV_FORWARD(Pause(bPause));
}
void CriMvEasyPlayer::Update()
{
    CRIMV_FORWARD(Update());
}
void CriMvEasyPlayer::ExecuteDecode()
{
    CRIMV_FORWARD(ExecuteDecode());
}
CriMvEasyPlayerStatus CriMvEasyPlayer::GetStatus() const
{
    // A copy taken under the mutex: the decoding thread may change the status right after.
    return mpPlayer->Status();
}
bool CriMvEasyPlayer::GetMovieInfo(CriMvStreamingParameters& info) const
{
    return mpPlayer->GetMovieInfo(info);
}
bool CriMvEasyPlayer::IsNextFrameOnTime()
{
    CRIMV_FORWARD(IsNextFrameOnTime());
}
bool CriMvEasyPlayer::GetFrameOnTimeAs32bitARGB(u8* pDest, u32 uiPitch, u32 uiSize,
                                                CriMvFrameInfo& info)
{
    CRIMV_FORWARD(FetchFrame(pDest, uiPitch, uiSize, info));
}
void CriMvEasyPlayer::DiscardNextFrame()
{
    CRIMV_FORWARD(DiscardNextFrame());
}
void CriMvEasyPlayer::SyncMasterTimer()
{
    CRIMV_FORWARD(SyncMasterTimer());
}
