/*
 * Implements the AK sound interface on one shared SKKit, which the game's calls and the mixing
 * thread both use under SKLock. Commands gather in kit.pending until RenderAudio moves them to
 * kit.published as one batch. Set-up has an order: memory manager, sound engine, then music
 * engine, and the stream manager before its device. Banks and media are decoded and checked before
 * the lock is taken, then entered in the kit's tables; what a voice may still be using is retired
 * instead of freed. Files are closed and the game's memory freed only after the lock is released,
 * inside an OSEngineCall.
 */
#include "Platform/Sound/AKSoundEngine.h"

#include "Platform/Host/Host.h"
#include "Platform/OS/OSHostCall.h"
#include "Platform/Sound/SKKit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

// The kit's calls. Each opens a platform call (the kit's memory is the host's), takes the lock,
// and either changes the game side at once (registrations, loads) or queues a command for the
// mixer's next block.

namespace {

// One text per thread, so a refusal on one thread does not replace the reason another is about to
// read. Success does not clear it, and calls that return a plain error code leave it alone.
thread_local std::string tLastError;

/// Queues one command; false before set-up.
bool Queue(const SKCommand& command)
{
    // Takes no lock itself: the callers already hold SKLock, and those that change kit.registered
    // do so under the same hold.
    SKKit& kit = SKGetKit();
    if (!kit.bInited)
        return false;
    kit.pending.push_back(command);
    return true;
}

// Answers from the game side's own table, which changes during the register and unregister calls.
// An object can therefore be used right after RegisterGameObj, before the mixer has seen the
// command.
bool Registered(const SKKit& kit, AkGameObjectID uiObject)
{
    const auto found = kit.registered.find(uiObject);
    return found != kit.registered.end() && found->second;
}

// Check and queueing share one hold of the lock, so the object cannot be unregistered between
// them. AK_Success means that the command is queued, not that it has been carried out.
AKRESULT QueueForObject(SKCommand command)
{
    const OSPlatformCall platformCall;
    const SKLock lock;
    SKKit& kit = SKGetKit();
    if (!kit.bInited)
        return AK_NotInitialized;
    if (!Registered(kit, command.uiObject))
        return AK_IDNotFound;
    Queue(command);
    return AK_Success;
}

// For commands that need no registered object. The object id in them, if there is one, is passed
// on unchecked.
AKRESULT QueueGlobal(const SKCommand& command)
{
    const OSPlatformCall platformCall;
    const SKLock lock;
    return Queue(command) ? AK_Success : AK_NotInitialized;
}

// Lets a caller record the reason and return the code in one statement; GetLastError gives the
// reason back on the same thread.
AKRESULT Refuse(AKRESULT eResult, std::string reason)
{
    tLastError = std::move(reason);
    return eResult;
}

/// Checks that media decodes: its header, and its first frames.
bool CheckMedia(std::span<const u8> bytes, SKMediaInfo& info, std::string& reason)
{
    if (!SKParseMedia(bytes, bytes.size(), info, reason))
        return false;
    // Added in 64 bits: an offset of 44 and a size of 0xFFFFFFFF make 4294967339, where a 32-bit
    // sum would wrap to 43 and pass. The subspan below relies on this check, since a range outside
    // the bytes is undefined behaviour.
    if (u64{info.uiDataOffset} + info.uiDataSize > bytes.size()) {
        reason = "the data chunk runs past the end of the file";
        return false;
    }
    SKMemorySource source(bytes.subspan(info.uiDataOffset, info.uiDataSize));
    const auto decoder = SKMakeDecoder(info, source);
    // 64 floats are room for 32 frames of two channels.
    float frames[64];
    if (decoder->Decode(frames, 32) == 0 || decoder->Failed(reason)) {
        // Decoding no frames at all need not come with a reason, so a general one is filled in.
        if (reason.empty())
            reason = "the media's data does not decode";
        return false;
    }
    return true;
}

// Gives blocks back to the game through its own hook. Both callers gather the addresses under the
// lock and come here after releasing it, so the hook does not run while the kit is locked.
void FreeBlocks(std::vector<void*>& blocks)
{
    for (void* pBlock : blocks) {
        const OSEngineCall engineCall;
        AK::FreeHook(pBlock);
    }
}

// Stands for the stream manager by means of the kit's flag: Create sets it, Destroy clears it. The
// object itself is static, so Destroy frees nothing and a later Create can hand out the same one.
// Resolver and device stay in the kit as they were.
class SKStreamManager final : public AK::IAkStreamMgr {
public:
    void Destroy() override
    {
        const SKLock lock;
        SKGetKit().bStreamMgr = false;
    }
};

SKStreamManager gStreamManager;

} // namespace

SKKit& SKGetKit()
{
    // Never destroyed: a program may end without switching the console off, and the mixing thread
    // must not find the kit gone while static objects are torn down.
    static SKKit* const spKit = new SKKit;
    return *spKit;
}

namespace AK {

// Weak, so a game that defines its own hook of this name replaces this one at link time.
[[gnu::weak]] void* AllocHook(std::size_t uiSize)
{
    // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 20
    // bytes become 32, and 32 stay 32.
    return std::aligned_alloc(16, (uiSize + 15) & ~std::size_t{15});
}
// Fits the default AllocHook, whose memory std::free accepts. A program that replaces one of the
// two must replace the other as well.
[[gnu::weak]] void FreeHook(void* pMemory)
{
    std::free(pMemory);
}
// Goes through AllocHook, so a game that replaces only that pair of hooks has this memory come
// from there too.
[[gnu::weak]] void* AllocMEM2Hook(std::size_t uiSize)
{
    return AllocHook(uiSize);
}
[[gnu::weak]] void FreeMEM2Hook(void* pMemory)
{
    FreeHook(pMemory);
}

namespace MemoryMgr {

// Sets up no heap and ignores the settings. It only raises the flag without which
// SoundEngine::Init refuses.
AKRESULT Init(AkMemSettings*)
{
    const OSPlatformCall platformCall;
    const SKLock lock;
    SKGetKit().bMemory = true;
    return AK_Success;
}

void Term()
{
    const OSPlatformCall platformCall;
    const SKLock lock;
    SKGetKit().bMemory = false;
}

bool IsInitialized()
{
    const OSPlatformCall platformCall;
    const SKLock lock;
    return SKGetKit().bMemory;
}

} // namespace MemoryMgr

namespace SoundEngine {

void GetDefaultInitSettings(AkInitSettings& settings)
{
    settings = {};
}

void GetDefaultPlatformInitSettings(AkPlatformInitSettings& settings)
{
    settings = {};
}

// Works in stages, because opening the output and starting the mixer happen without the lock:
// reset the kit, open the output, raise bInited, start the mixer. A failure at either of the last
// two leaves the kit not set up, with the reason in GetLastError.
AKRESULT Init(AkInitSettings* pSettings, AkPlatformInitSettings*)
{
    const OSPlatformCall platformCall;
    SKKit& kit = SKGetKit();
    {
        const SKLock lock;
        if (kit.bInited)
            return AK_AlreadyInitialized;
        if (!kit.bMemory)
            return AK_NotInitialized;
        kit.settings = pSettings != nullptr ? *pSettings : AkInitSettings{};
        for (SKListener& listener : kit.listeners)
            listener = {};
        // Back to the starting values, so a threshold set before Init does not last, and the
        // random numbers begin from the same seed after each set-up.
        kit.fVolumeThresholdDB = -96.0f;
        kit.uiRandom = 1;
        // Needed even with no bank loaded since: Term empties the buses, and LoadBank also works
        // before Init, so banks may be waiting here.
        SKRebuildBuses(kit);
    }
    // bInited is still false meanwhile, so calls that queue commands are refused until there is an
    // output.
    if (!kit.output.Open())
        return Refuse(AK_Fail, kit.output.Error());
    // A program that ends without ending the kit still leaves a whole recording. The mixing
    // thread writes only between OS calls, so it is never caught in mid-write here.
    static const bool bHooked = [] {
        // The static initialiser runs once per program, so setting the engine up again after Term
        // does not add a second hook.
        HostAtSwitchOff([] { SKGetKit().output.Finish(); });
        return true;
    }();
    (void)bHooked;
    {
        const SKLock lock;
        kit.bInited = true;
    }
    if (!SKStartMixer(kit)) {
        {
            const SKLock lock;
            // Takes back the flag raised just above, so that Init can be tried again instead of
            // answering AK_AlreadyInitialized.
            kit.bInited = false;
            kit.output.Close();
        }
        return Refuse(AK_Fail, "its mixing thread could not be started");
    }
    return AK_Success;
}

bool IsInitialized()
{
    const OSPlatformCall platformCall;
    const SKLock lock;
    return SKGetKit().bInited;
}

// Ends in a fixed order: stop the mixer, empty the kit under the lock, then close files and free
// blocks without it, and close the output last. Streams and block addresses are moved to local
// lists first, because clearing the tables would destroy the records that hold them. Does nothing
// if the engine is not set up.
void Term()
{
    const OSPlatformCall platformCall;
    SKKit& kit = SKGetKit();
    if (!IsInitialized())
        return;
    // Comes before the tables are emptied, so that no block is mixed from voices and objects that
    // are being destroyed.
    SKStopMixer(kit);
    std::vector<void*> blocks;
    std::vector<std::unique_ptr<SKStream>> streams;
    {
        const SKLock lock;
        kit.bInited = false;
        for (auto& voice : kit.voices) {
            // Taken out of the voice, whose own end comes with the clear below, because closing
            // the file calls the game and has to wait until the lock is released.
            if (voice->stream != nullptr)
                streams.push_back(std::move(voice->stream));
        }
        kit.voices.clear();
        kit.playings.clear();
        kit.objects.clear();
        kit.registered.clear();
        kit.pending.clear();
        kit.published.clear();
        kit.callbacks.clear();
        kit.states.clear();
        kit.globalParameters.clear();
        kit.uiStreams = 0;
        // Only the addresses are kept. Destroying a media record does not free its block, so each
        // address has to reach FreeBlocks.
        for (auto& [uiID, media] : kit.looseMedia)
            blocks.push_back(media->pOwned);
        for (auto& media : kit.releasedMedia)
            blocks.push_back(media->pOwned);
        kit.looseMedia.clear();
        kit.releasedMedia.clear();
        // Everything loaded goes: a later set-up starts afresh, reverb tails included.
        kit.events.clear();
        kit.bankMedia.clear();
        kit.embeddedMedia.clear();
        kit.parameterDefaults.clear();
        kit.banks.clear();
        kit.retiredBanks.clear();
        kit.retiredMedia.clear();
        kit.buses.clear();
        kit.busCallbacks.clear();
        for (auto& stream : kit.closingStreams)
            streams.push_back(std::move(stream));
        kit.closingStreams.clear();
    }
    for (auto& stream : streams) {
        // pDevice is null once DestroyDevice has run, and that call has closed the open files
        // itself.
        if (stream->IsOpen() && kit.pDevice != nullptr) {
            const OSEngineCall engineCall;
            kit.pDevice->Close(stream->Desc());
        }
        stream->MarkClosed();
    }
    {
        // A read still with the game completes later, into its stream's buffer: such streams
        // wait among the closing ones until it has.
        const SKLock lock;
        for (auto& stream : streams) {
            if (stream->ReadsPending())
                kit.closingStreams.push_back(std::move(stream));
        }
    }
    // Destroys the streams that have no read outstanding. Those moved to closingStreams have left
    // null pointers here.
    streams.clear();
    FreeBlocks(blocks);
    kit.output.Close();
}

// Registers nothing: it only tells whether the kit has the plug-in built in. The type must fit the
// id, so a reverb's id passed as a source is refused, and the two creation callbacks are ignored.
AKRESULT RegisterPlugin(AkPluginType eType, AkUInt32 uiCompanyID, AkUInt32 uiPluginID,
                        AkCreatePluginCallback, AkCreateParamCallback)
{
    const bool bSource = eType == AkPluginTypeSource &&
                         (uiPluginID == AKPLUGINID_SILENCE || uiPluginID == AKPLUGINID_AUDIOINPUT);
    const bool bEffect = eType == AkPluginTypeEffect &&
                         (uiPluginID == AKPLUGINID_ROOMVERB || uiPluginID == AKPLUGINID_REVERB);
    return uiCompanyID == AKCOMPANYID_BUILTIN && (bSource || bEffect) ? AK_Success
                                                                      : AK_NotCompatible;
}

AKRESULT RenderAudio()
{
    const OSPlatformCall platformCall;
    const SKLock lock;
    SKKit& kit = SKGetKit();
    if (!kit.bInited)
        return AK_NotInitialized;
    // Appended, not swapped in, because an earlier batch may still be waiting for the mixer; this
    // way its commands stay ahead of the new ones. Whatever was queued between two calls is
    // published together, such as a position and the event posted after it.
    kit.published.insert(kit.published.end(), kit.pending.begin(), kit.pending.end());
    kit.pending.clear();
    return AK_Success;
}

// ---- Banks and media ----

AKRESULT LoadBank(const void* pInMemoryBank, AkUInt32 uiSize, AkBankID& outBankID)
{
    const OSPlatformCall platformCall;
    // Set first, so that a refused bank leaves the caller with an invalid id and not an old one.
    outBankID = AK_INVALID_UNIQUE_ID;
    if (pInMemoryBank == nullptr)
        return Refuse(AK_InvalidParameter, "no bank image");
    std::string reason;
    auto bank = SKDecodeBank({static_cast<const u8*>(pInMemoryBank), uiSize}, reason);
    if (bank == nullptr)
        return Refuse(AK_InvalidFile, "bad bank: " + reason);

    // All media in the bank are checked before the kit is touched, so a bank with one bad file
    // leaves nothing behind.
    std::vector<std::unique_ptr<SKMediaFile>> held;
    for (const SKBankMedia& media : bank->media) {
        // Media that are not in the bank have no bytes here to decode.
        if (!(media.eFlags & kSKMedia_InBank))
            continue;
        auto file = std::make_unique<SKMediaFile>();
        file->uiID = media.uiID;
        // Refers to the bank's own bytes. UnloadBank later compares these addresses to tell whose
        // entry it has found.
        file->bytes = media.bytes;
        if (!CheckMedia(media.bytes, file->info, reason)) {
            char text[48];
            std::snprintf(text, sizeof(text), "bad bank: media 0x%08X: ", media.uiID);
            return Refuse(AK_InvalidFile, text + reason);
        }
        held.push_back(std::move(file));
    }

    const SKLock lock;
    SKKit& kit = SKGetKit();
    outBankID = bank->uiID;
    // Loading a bank again succeeds and drops the fresh copy. No count is kept, so a single
    // UnloadBank removes it however often it was loaded.
    for (const auto& loaded : kit.banks) {
        if (loaded->uiID == bank->uiID)
            return AK_Success;
    }
    // On an id that is already known, try_emplace keeps the entry of the bank loaded first. The
    // pointers into the bank stay valid when its unique_ptr is moved below, since the bank itself
    // does not move.
    for (const SKEvent& event : bank->events)
        kit.events.try_emplace(event.uiID, SKKit::EventOf{&event, bank.get()});
    for (const SKBankMedia& media : bank->media) {
        // A medium may carry both flags, and then it is in this table as well as among the
        // embedded ones.
        if (media.eFlags & kSKMedia_Streamed)
            kit.bankMedia.try_emplace(media.uiID, &media);
    }
    for (auto& file : held)
        kit.embeddedMedia.try_emplace(file->uiID, std::move(file));
    for (const auto& [uiID, fDefault] : bank->parameterDefaults)
        kit.parameterDefaults.try_emplace(uiID, fDefault);
    kit.banks.push_back(std::move(bank));
    SKRebuildBuses(kit);
    return AK_Success;
}

// Takes the bank's entries out of the lookup tables at once, so new posts no longer find its
// events, but only retires the bank and its media, which sounding voices may still read.
AKRESULT UnloadBank(AkBankID bankID, const void*)
{
    const OSPlatformCall platformCall;
    const SKLock lock;
    SKKit& kit = SKGetKit();
    const auto found = std::find_if(kit.banks.begin(), kit.banks.end(),
                                    [&](const auto& bank) { return bank->uiID == bankID; });
    if (found == kit.banks.end())
        return AK_IDNotFound;
    const SKBank& bank = **found;
    std::erase_if(kit.events, [&](const auto& entry) { return entry.second.pBank == &bank; });
    // These entries do not name their bank. One belongs to it if its pointer lies within the
    // bank's own media array.
    std::erase_if(kit.bankMedia, [&](const auto& entry) {
        return entry.second >= bank.media.data() &&
               entry.second < bank.media.data() + bank.media.size();
    });
    for (const SKBankMedia& media : bank.media) {
        const auto held = kit.embeddedMedia.find(media.uiID);
        // Another bank may have loaded the same id first, and then the entry is that bank's. Only
        // matching addresses show that it is this one's.
        if (held != kit.embeddedMedia.end() && held->second->bytes.data() == media.bytes.data()) {
            kit.retiredMedia.push_back(std::move(held->second));
            kit.embeddedMedia.erase(held);
        }
    }
    // Erased by id alone, even where another bank supplied the value; the loop over the remaining
    // banks below fills such gaps. If banks A and B both have a default for parameter 7, unloading
    // A erases it and B's value is entered.
    for (const auto& [uiID, fDefault] : bank.parameterDefaults)
        kit.parameterDefaults.erase(uiID);
    // Its voices end in the mixer's next block, which then frees it.
    kit.retiredBanks.push_back(std::move(*found));
    // Only the emptied slot goes. The bank was moved to retiredBanks, so the loop below no longer
    // meets it.
    kit.banks.erase(found);
    for (const auto& other : kit.banks) {
        for (const auto& [uiID, fDefault] : other->parameterDefaults)
            kit.parameterDefaults.try_emplace(uiID, fDefault);
    }
    SKRebuildBuses(kit);
    // Without a running mixer no next block would come to free them, and no voice is using them.
    if (!kit.bInited) {
        kit.retiredBanks.clear();
        kit.retiredMedia.clear();
    }
    return AK_Success;
}

// On success the block belongs to the kit, which frees it through the game's hook after release or
// in Term. On a refusal the record is dropped without freeing it, so the block stays with the
// caller.
AKRESULT GEWwiseLoadSingleMedia(AkUInt32 uiCodec, AkBankID, AkUniqueID mediaID, void* pData,
                                AkUInt32 uiSize, bool, bool, bool)
{
    const OSPlatformCall platformCall;
    char text[64];
    if (uiCodec != AKCODECID_WAVE) {
        std::snprintf(text, sizeof(text), "media 0x%08X: codec %u is not supported", mediaID,
                      uiCodec);
        return Refuse(AK_InvalidFile, text);
    }
    if (pData == nullptr || mediaID == 0)
        return Refuse(AK_InvalidParameter, "media without data or id");
    auto file = std::make_unique<SKMediaFile>();
    file->uiID = mediaID;
    file->bytes = {static_cast<const u8*>(pData), uiSize};
    file->pOwned = pData;
    std::string reason;
    if (!CheckMedia(file->bytes, file->info, reason)) {
        std::snprintf(text, sizeof(text), "media 0x%08X: ", mediaID);
        return Refuse(AK_InvalidFile, text + reason);
    }
    const SKLock lock;
    SKKit& kit = SKGetKit();
    // Checked and entered in one step. If the id is taken, the file loaded first stays as it is.
    if (!kit.looseMedia.try_emplace(mediaID, std::move(file)).second) {
        std::snprintf(text, sizeof(text), "media 0x%08X is loaded already", mediaID);
        return Refuse(AK_Fail, text);
    }
    return AK_Success;
}

AKRESULT GEWwiseReleaseSingleMedia(AkUniqueID mediaID)
{
    const OSPlatformCall platformCall;
    std::vector<void*> blocks;
    {
        const SKLock lock;
        SKKit& kit = SKGetKit();
        const auto found = kit.looseMedia.find(mediaID);
        if (found == kit.looseMedia.end())
            return AK_IDNotFound;
        auto media = std::move(found->second);
        // The id is free again from here on, even while voices still play the old data, so new
        // media can be loaded under it at once.
        kit.looseMedia.erase(found);
        media->bReleased = true;
        // Media in use are parked in releasedMedia, marked as released; their block must not be
        // freed under a voice that reads it.
        if (media->uiUsers == 0)
            blocks.push_back(media->pOwned);
        else
            kit.releasedMedia.push_back(std::move(media));
    }
    FreeBlocks(blocks);
    return AK_Success;
}

// The pointer leads into this thread's text and holds until the next refusal on the same thread.
const char* GetLastError()
{
    return tLastError.c_str();
}

// ---- Game objects ----

AKRESULT RegisterGameObj(AkGameObjectID gameObjectID, AkUInt32 uiListenerMask)
{
    const OSPlatformCall platformCall;
    const SKLock lock;
    SKKit& kit = SKGetKit();
    if (gameObjectID == AK_INVALID_GAME_OBJECT)
        return AK_InvalidParameter;
    // Queue also serves as the check for set-up. The object is entered in the table only if the
    // command was accepted, so the two sides do not drift apart.
    if (!Queue({.eType = kSKCmd_Register, .uiObject = gameObjectID, .uiA = uiListenerMask}))
        return AK_NotInitialized;
    kit.registered[gameObjectID] = true;
    return AK_Success;
}

AKRESULT UnregisterGameObj(AkGameObjectID gameObjectID)
{
    const OSPlatformCall platformCall;
    const SKLock lock;
    SKKit& kit = SKGetKit();
    if (!Registered(kit, gameObjectID))
        return AK_IDNotFound;
    // Commands queued earlier for the object stay ahead of this one, while calls made from now on
    // fail with AK_IDNotFound.
    Queue({.eType = kSKCmd_Unregister, .uiObject = gameObjectID});
    kit.registered.erase(gameObjectID);
    return AK_Success;
}

AKRESULT UnregisterAllGameObj()
{
    const OSPlatformCall platformCall;
    const SKLock lock;
    SKKit& kit = SKGetKit();
    // Unlike the call for a single object, this one is queued even if no object is registered.
    if (!Queue({.eType = kSKCmd_UnregisterAll}))
        return AK_NotInitialized;
    kit.registered.clear();
    return AK_Success;
}

AKRESULT SetPosition(AkGameObjectID gameObjectID, const AkSoundPosition& position)
{
    // Infinities and NaNs are stopped before they can reach the mixer's arithmetic. Nothing else
    // about the vectors is checked, their length included.
    const auto finite = [](const AkVector& v) {
        return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
    };
    if (!finite(position.Position) || !finite(position.Orientation))
        return AK_InvalidParameter;
    return QueueForObject(
        {.eType = kSKCmd_Position, .uiObject = gameObjectID, .position = position});
}

AKRESULT SetActiveListeners(AkGameObjectID gameObjectID, AkUInt32 uiListenerMask)
{
    return QueueForObject(
        {.eType = kSKCmd_Listeners, .uiObject = gameObjectID, .uiA = uiListenerMask});
}

AKRESULT SetObjectObstructionAndOcclusion(AkGameObjectID gameObjectID, AkUInt32 uiListener,
                                          AkReal32 fObstruction, AkReal32 fOcclusion)
{
    if (uiListener >= AK_NUM_LISTENERS || !std::isfinite(fObstruction) ||
        !std::isfinite(fOcclusion))
        return AK_InvalidParameter;
    return QueueForObject({.eType = kSKCmd_Occlusion,
                           .uiObject = gameObjectID,
                           .uiA = uiListener,
                           .fOffsets = {fObstruction, fOcclusion}});
}

AKRESULT SetGameObjectAuxSendValues(AkGameObjectID gameObjectID, const AkAuxSendValue* pSends,
                                    AkUInt32 uiCount)
{
    // A count of 0 is accepted with a null pointer and queues an empty list of sends.
    if (uiCount > AK_MAX_AUX_PER_OBJ || (uiCount > 0 && pSends == nullptr))
        return AK_InvalidParameter;
    SKCommand command{.eType = kSKCmd_Sends, .uiObject = gameObjectID, .uiA = uiCount};
    for (AkUInt32 i = 0; i < uiCount; ++i) {
        // Copied into the command, as the mixer reads it after this call has returned and the
        // caller's array may be gone.
        command.sends[i] = pSends[i];
        // Tested before the clamp, because a NaN passes through std::clamp unchanged. An infinity
        // is refused too, while a finite 1.5 becomes 1.
        if (!std::isfinite(command.sends[i].fControlValue))
            return AK_InvalidParameter;
        command.sends[i].fControlValue = std::clamp(command.sends[i].fControlValue, 0.0f, 1.0f);
    }
    return QueueForObject(command);
}

// ---- Events ----

AkPlayingID PostEvent(AkUniqueID eventID, AkGameObjectID gameObjectID, AkUInt32 uiFlags,
                      AkCallbackFunc pfnCallback, void* pCookie, AkUInt32, AkExternalSourceInfo*,
                      AkPlayingID)
{
    const OSPlatformCall platformCall;
    const SKLock lock;
    SKKit& kit = SKGetKit();
    // An unknown event, an unregistered object and an engine that is not set up all give the same
    // invalid id, without a reason in GetLastError.
    if (!kit.bInited || !kit.events.contains(eventID) || !Registered(kit, gameObjectID))
        return AK_INVALID_PLAYING_ID;
    // The id is handed out here and travels with the command, so the caller can name the playing
    // before the mixer has started it. When the counter wraps it steps over the invalid id.
    const AkPlayingID uiID = kit.uiNextPlayingID++;
    if (kit.uiNextPlayingID == AK_INVALID_PLAYING_ID)
        kit.uiNextPlayingID = 1;
    Queue({.eType = kSKCmd_Post,
           .uiObject = gameObjectID,
           .uiA = eventID,
           .uiB = uiID,
           .uiFlags = uiFlags,
           .pfnCallback = pfnCallback,
           .pCookie = pCookie});
    return uiID;
}

AKRESULT ExecuteActionOnEvent(AkUniqueID eventID, AkActionOnEventType eAction,
                              AkGameObjectID gameObjectID, AkTimeMs iTransitionDuration,
                              AkCurveInterpolation eFadeCurve, AkPlayingID playingID)
{
    // Only the ranges are checked. An event or object that the kit does not know still gives
    // AK_Success, since the command is queued without a look at the tables.
    if (eAction > AkActionOnEventType_Break || eFadeCurve >= AkCurveInterpolation_Count)
        return AK_InvalidParameter;
    return QueueGlobal({.eType = kSKCmd_Action,
                        .uiObject = gameObjectID,
                        .uiA = eventID,
                        .uiB = playingID,
                        .fValue = static_cast<float>(eAction),
                        .iMs = iTransitionDuration,
                        .eCurve = eFadeCurve});
}

void StopAll(AkGameObjectID gameObjectID)
{
    (void)QueueGlobal({.eType = kSKCmd_StopAll, .uiObject = gameObjectID});
}

void StopPlayingID(AkPlayingID playingID, AkTimeMs iTransitionDuration,
                   AkCurveInterpolation eFadeCurve)
{
    // With no result to refuse by, an unknown curve becomes a linear fade, where
    // ExecuteActionOnEvent would return an error.
    if (eFadeCurve >= AkCurveInterpolation_Count)
        eFadeCurve = AkCurveInterpolation_Linear;
    (void)QueueGlobal({.eType = kSKCmd_StopPlaying,
                       .uiB = playingID,
                       .iMs = iTransitionDuration,
                       .eCurve = eFadeCurve});
}

AKRESULT GetSourcePlayPosition(AkPlayingID playingID, AkTimeMs* pPosition, bool bExtrapolate)
{
    const OSPlatformCall platformCall;
    if (pPosition == nullptr)
        return AK_InvalidParameter;
    *pPosition = 0;
    const SKLock lock;
    SKKit& kit = SKGetKit();
    // PostEvent only queues and makes no entry here, so asking right after posting fails. The
    // playing must also have been posted with the flag that allows this query.
    const auto playing = kit.playings.find(playingID);
    if (playing == kit.playings.end() ||
        !(playing->second->uiFlags & AK_EnableGetSourcePlayPosition))
        return AK_Fail;
    for (const auto& voice : kit.voices) {
        // Takes the first voice of the playing that has started and not ended. Audio input is
        // passed over, as it has no file to have a position in.
        if (voice->pPlaying != playing->second.get() || !voice->bStarted || voice->bEnded ||
            voice->bInput)
            continue;
        const double dRate = voice->info.uiSampleRate;
        const double dLength = static_cast<double>(voice->info.uiFrames);
        // dPosition may run past the end, so the remainder gives the place within the file: frame
        // 60000 of a file of 48000 frames at 48000 Hz is frame 12000, or 250 ms.
        double dMs = std::fmod(voice->dPosition, dLength) / dRate * 1000.0;
        if (bExtrapolate && !voice->bPaused) {
            // Adds the time since the last mixed block, and never a negative one. The sum stops at
            // the file's length and does not wrap: 990 ms plus 20 ms in a file of one second gives
            // 1000.
            const OSTime iSince = std::max<OSTime>(OSPeekTime() - kit.iLastBlockTime, 0);
            dMs = std::min(dMs + static_cast<double>(OSTicksToMicroseconds(iSince)) / 1000.0,
                           dLength / dRate * 1000.0);
        }
        *pPosition = static_cast<AkTimeMs>(dMs);
        return AK_Success;
    }
    return AK_Fail;
}

// ---- Game syncs ----

AKRESULT SetRTPCValue(AkRtpcID rtpcID, AkRtpcValue fValue, AkGameObjectID gameObjectID,
                      AkTimeMs iValueChangeDuration, AkCurveInterpolation eFadeCurve,
                      bool bBypassInternalValueInterpolation)
{
    if (!std::isfinite(fValue) || eFadeCurve >= AkCurveInterpolation_Count)
        return AK_InvalidParameter;
    const SKCommand command{.eType = kSKCmd_Parameter,
                            .uiObject = gameObjectID,
                            .uiA = rtpcID,
                            .fValue = fValue,
                            .iMs = iValueChangeDuration,
                            .eCurve = eFadeCurve,
                            .bFlag = bBypassInternalValueInterpolation};
    // Without an object the value is for the whole engine and needs no registration; with one, the
    // object must be registered.
    return gameObjectID == AK_INVALID_GAME_OBJECT ? QueueGlobal(command) : QueueForObject(command);
}

AKRESULT SetSwitch(AkSwitchGroupID switchGroup, AkSwitchStateID switchState,
                   AkGameObjectID gameObjectID)
{
    return QueueForObject(
        {.eType = kSKCmd_Switch, .uiObject = gameObjectID, .uiA = switchGroup, .uiB = switchState});
}

AKRESULT SetState(AkStateGroupID stateGroup, AkStateID state)
{
    return QueueGlobal({.eType = kSKCmd_State, .uiA = stateGroup, .uiB = state});
}

AKRESULT SetVolumeThreshold(AkReal32 fVolumeThresholdDB)
{
    const OSPlatformCall platformCall;
    if (!std::isfinite(fVolumeThresholdDB))
        return AK_InvalidParameter;
    const SKLock lock;
    // Set at once and not queued, so it needs no RenderAudio, nor an engine that is set up. Values
    // above 0 dB are cut to 0: 6 becomes 0, -40 stays.
    SKGetKit().fVolumeThresholdDB = std::min(fVolumeThresholdDB, 0.0f);
    return AK_Success;
}

// ---- Listeners and buses ----

AKRESULT SetListenerPosition(const AkListenerPosition& position, AkUInt32 uiIndex)
{
    if (uiIndex >= AK_NUM_LISTENERS)
        return AK_InvalidParameter;
    return QueueGlobal({.eType = kSKCmd_ListenerPosition, .uiA = uiIndex, .listener = position});
}

AKRESULT SetListenerSpatialization(AkUInt32 uiIndex, bool bSpatialized,
                                   AkChannelConfig channelConfig,
                                   AK::SpeakerVolumes::VectorPtr pVolumeOffsets)
{
    if (uiIndex >= AK_NUM_LISTENERS)
        return AK_InvalidParameter;
    SKCommand command{
        .eType = kSKCmd_ListenerSpatialization, .uiA = uiIndex, .bFlag = bSpatialized};
    if (pVolumeOffsets != nullptr) {
        // Channels come in the order of their mask bits: front left first, then front right.
        const AkUInt32 uiMask = channelConfig.uChannelMask;
        // The right channel's place depends on whether the left is there: with both in the mask it
        // is entry 1, with the right alone it is entry 0.
        const u32 uiRight = (uiMask & AK_SPEAKER_FRONT_LEFT) ? 1 : 0;
        if (uiMask & AK_SPEAKER_FRONT_LEFT)
            command.fOffsets[0] = pVolumeOffsets[0];
        // The channel count is a second bound, so that a mask naming more channels than the array
        // holds does not lead past its end.
        if ((uiMask & AK_SPEAKER_FRONT_RIGHT) && uiRight < channelConfig.uNumChannels)
            command.fOffsets[1] = pVolumeOffsets[uiRight];
        if (!std::isfinite(command.fOffsets[0]) || !std::isfinite(command.fOffsets[1]))
            return AK_InvalidParameter;
    }
    return QueueGlobal(command);
}

AKRESULT RegisterBusVolumeCallback(AkUniqueID busID, AkBusCallbackFunc pfnCallback)
{
    const OSPlatformCall platformCall;
    const SKLock lock;
    SKKit& kit = SKGetKit();
    // Remembered by id even if there is no such bus yet; a null callback removes the entry. A bus
    // that exists gets the change at once, except for id 0, which is kept in the table only.
    if (pfnCallback == nullptr)
        kit.busCallbacks.erase(busID);
    else
        kit.busCallbacks[busID] = pfnCallback;
    if (const auto bus = kit.buses.find(busID); bus != kit.buses.end() && busID != 0)
        bus->second->pfnCallback = pfnCallback;
    return AK_Success;
}

namespace Query {

// Leaves an empty list that can be filled again, and calling it twice is harmless since free
// accepts null.
void AkRadiusList::Term()
{
    std::free(mpItems);
    mpItems = nullptr;
    muiLength = muiCapacity = 0;
}

bool AkRadiusList::AddLast(const GameObjDst& item)
{
    if (muiLength == muiCapacity) {
        // Room grows 16, 32, 64 and so on, so adding many items seldom reallocates.
        const AkUInt32 uiCapacity = muiCapacity == 0 ? 16 : muiCapacity * 2;
        void* pGrown = std::realloc(mpItems, uiCapacity * sizeof(GameObjDst));
        // mpItems is replaced only after success. When realloc fails the old array is still valid,
        // and the list keeps what it had.
        if (pGrown == nullptr)
            return false;
        mpItems = static_cast<GameObjDst*>(pGrown);
        muiCapacity = uiCapacity;
    }
    mpItems[muiLength++] = item;
    return true;
}

void AkRadiusList::Swap(AkRadiusList& other) noexcept
{
    std::swap(mpItems, other.mpItems);
    std::swap(muiLength, other.muiLength);
    std::swap(muiCapacity, other.muiCapacity);
}

AKRESULT GetMaxRadius(AkRadiusList& list)
{
    const OSPlatformCall platformCall;
    // Emptied before the check for set-up, so a refused call does not leave old radii in the list.
    list.RemoveAll();
    const SKLock lock;
    SKKit& kit = SKGetKit();
    if (!kit.bInited)
        return AK_NotInitialized;
    std::unordered_map<AkGameObjectID, float> radii;
    for (const auto& voice : kit.voices) {
        if (voice->bEnded || !voice->pObject->bRegistered)
            continue;
        const SKAttenuation* pAttenuation = nullptr;
        for (const SKNode* pNode : voice->path) {
            // No break: the last attenuation along the path overrides those before it.
            if (pNode->pAttenuation != nullptr)
                pAttenuation = pNode->pAttenuation;
        }
        // A sound without a limit makes its object's radius 0, which means none.
        const float fRadius = pAttenuation == nullptr ? 0.0f : pAttenuation->fMaxDistance;
        // One entry per object, holding its widest voice, with 0 as no limit. Radii of 30 and 50
        // give 50; 30 and 0 give 0, and a later 50 leaves it at 0, where a plain maximum would
        // bring a limit back.
        auto [at, bNew] = radii.try_emplace(voice->pObject->uiID, fRadius);
        if (!bNew)
            at->second =
                (at->second == 0.0f || fRadius == 0.0f) ? 0.0f : std::max(at->second, fRadius);
    }
    for (const auto& [uiID, fRadius] : radii)
        list.AddLast({uiID, fRadius});
    // The hash map has no order of its own, so sorting by id gives the caller a stable one.
    std::sort(list.begin(), list.end(), [](const GameObjDst& a, const GameObjDst& b) {
        return a.m_gameObjID < b.m_gameObjID;
    });
    return AK_Success;
}

} // namespace Query

namespace Wii {

// Like the two calls after it, changes nothing in the kit and reports success, so a game that sets
// up remote speakers carries on.
AKRESULT ActivateRemoteSpeakers()
{
    return AK_Success;
}

AKRESULT DeactivateRemoteSpeakers(bool)
{
    return AK_Success;
}

AKRESULT SetActiveControllers(AkGameObjectID, AkUInt32)
{
    return AK_Success;
}

} // namespace Wii
} // namespace SoundEngine

namespace MusicEngine {

void GetDefaultInitSettings(AkMusicSettings& settings)
{
    settings = {};
}

AKRESULT Init(AkMusicSettings*)
{
    const OSPlatformCall platformCall;
    const SKLock lock;
    SKKit& kit = SKGetKit();
    // The music engine rests on the sound engine and has to be set up after it. Apart from that
    // check, only a flag is kept.
    if (!kit.bInited)
        return AK_NotInitialized;
    kit.bMusic = true;
    return AK_Success;
}

void Term()
{
    const OSPlatformCall platformCall;
    const SKLock lock;
    SKGetKit().bMusic = false;
}

} // namespace MusicEngine

// Null until Create has been called and again after Destroy, so callers can use it to test for a
// stream manager.
IAkStreamMgr* IAkStreamMgr::Get()
{
    const OSPlatformCall platformCall;
    const SKLock lock;
    return SKGetKit().bStreamMgr ? &gStreamManager : nullptr;
}

namespace StreamMgr {

void GetDefaultSettings(AkStreamMgrSettings& settings)
{
    settings = {};
}

void GetDefaultDeviceSettings(AkDeviceSettings& settings)
{
    settings = {};
}

IAkStreamMgr* Create(const AkStreamMgrSettings&)
{
    const OSPlatformCall platformCall;
    const SKLock lock;
    SKKit& kit = SKGetKit();
    // There is one manager at a time: a second Create gives null until the first has been
    // destroyed.
    if (kit.bStreamMgr)
        return nullptr;
    kit.bStreamMgr = true;
    return &gStreamManager;
}

void SetFileLocationResolver(IAkFileLocationResolver* pResolver)
{
    const OSPlatformCall platformCall;
    const SKLock lock;
    SKGetKit().pResolver = pResolver;
}

AkDeviceID CreateDevice(const AkDeviceSettings& settings, IAkLowLevelIOHook* pHook)
{
    const OSPlatformCall platformCall;
    const SKLock lock;
    SKKit& kit = SKGetKit();
    // Null for a null hook as well as for one that is not of the deferred kind, so the check below
    // refuses both.
    auto* pDeferred = dynamic_cast<IAkIOHookDeferred*>(pHook);
    if (!kit.bStreamMgr || pDeferred == nullptr || kit.pDevice != nullptr ||
        !(settings.uSchedulerTypeFlags & AK_SCHEDULER_DEFERRED_LINED_UP) ||
        settings.uGranularity < 512 || settings.uIOMemorySize < AK_STREAM_BUFFER_SIZE)
        return AK_INVALID_DEVICE_ID;
    kit.device = settings;
    kit.pDevice = pDeferred;
    // Each new device gets the next number, starting at 1, so DestroyDevice does not take an old
    // device's id for the present one.
    kit.uiDeviceID = kit.uiDeviceID == AK_INVALID_DEVICE_ID ? 1 : kit.uiDeviceID + 1;
    return kit.uiDeviceID;
}

// Marks streams as closed under the lock, but closes their files after it is released, from copies
// of their descriptors.
AKRESULT DestroyDevice(AkDeviceID deviceID)
{
    const OSPlatformCall platformCall;
    SKKit& kit = SKGetKit();
    std::vector<AkFileDesc> files;
    IAkIOHookDeferred* pDevice = nullptr;
    {
        const SKLock lock;
        if (kit.pDevice == nullptr || deviceID != kit.uiDeviceID)
            return AK_IDNotFound;
        // The device's streams end; their files are closed now, and their voices go silent.
        for (auto& voice : kit.voices) {
            if (voice->stream != nullptr) {
                voice->bEnded = true;
                if (voice->stream->IsOpen())
                    files.push_back(voice->stream->Desc());
                voice->stream->MarkClosed();
            }
        }
        for (auto& stream : kit.closingStreams) {
            if (stream->IsOpen())
                files.push_back(stream->Desc());
            stream->MarkClosed();
        }
        // The kit forgets the device while still locked, so CreateDevice may install another; the
        // local pointer is kept for the closing calls below.
        pDevice = kit.pDevice;
        kit.pDevice = nullptr;
    }
    for (AkFileDesc& desc : files) {
        const OSEngineCall engineCall;
        pDevice->Close(desc);
    }
    return AK_Success;
}

} // namespace StreamMgr

} // namespace AK

void SetAudioInputCallbacks(AkAudioInputPluginExecuteCallbackFunc pfnExecute,
                            AkAudioInputPluginGetFormatCallbackFunc pfnGetFormat,
                            AkAudioInputPluginGetGainCallbackFunc pfnGetGain)
{
    // All three change under one lock, so the mixer does not meet a mixture of old and new
    // callbacks. They can be set before Init, which leaves them in place, as does Term.
    const OSPlatformCall platformCall;
    const SKLock lock;
    SKKit& kit = SKGetKit();
    kit.pfnInputExecute = pfnExecute;
    kit.pfnInputFormat = pfnGetFormat;
    kit.pfnInputGain = pfnGetGain;
}
