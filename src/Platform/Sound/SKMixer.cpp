/*
 * Turns queued game commands into mixed stereo blocks on a thread of its own. MixerMain compares
 * the clock with the frames already mixed and calls SKRenderFrames for what is due, or sleeps.
 * Each block goes through four steps: commands and gathering under the lock, file and input hooks
 * without it, mixing and clean-up under it again, then closes, frees, callbacks and output without
 * it. SKOutside carries the work from the locked steps to the unlocked ones. Voices are only
 * flagged as ended along the way; EndVoices removes them, and the records that they kept alive,
 * once the block is mixed.
 */
#include "Platform/Assert.h"
#include "Platform/Host/HostExit.h"
#include "Platform/OS/OSHostCall.h"
#include "Platform/Sound/SKKit.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// A longer backlog is split: 3000 frames due become blocks of 1024, 1024 and 952 if no more time
// passes. Commands are applied at the start of a block, so this is also the coarsest step at which
// they take effect.
constexpr u32 kMaxBlockFrames = 1024;
constexpr u32 kWakeFrames = 256;        ///< The mixer looks again when this much more is due.
constexpr u32 kDeviceLeadFrames = 2048; ///< Mixed ahead of the device, under the real clock.
constexpr AkTimeMs kSwitchFadeMs = 250; ///< A playing switch fades out the child it leaves.
constexpr int kMixerPriority = 12;
constexpr u32 kMixerStack = 1024 * 1024;

// Rounds down, and turns zero and negative times into 0 frames, which the callers take as "at
// once". At a rate of 48000, 250 ms would be 12000 frames.
u64 FramesOf(AkTimeMs iMs)
{
    return iMs <= 0 ? 0 : static_cast<u64>(iMs) * AK_SAMPLE_RATE / 1000;
}

// The reverse of the sum in DueFrames. Both round down, so waking at the time for 256 more frames
// may show only 255 due; that is still more than none, and the mixer goes on.
OSTime TicksOf(u64 uiFrames)
{
    return static_cast<OSTime>(uiFrames * kOSTimerClock / AK_SAMPLE_RATE);
}

// Fades start at uiMixedFrames, the first frame of the block about to be mixed. A paused voice
// ends at once whatever the fade time, as does one with a constant curve. In the other cases the
// voice stays in the list with bStopping set, which keeps later pauses and switch changes off it.
void StopVoice(SKKit& kit, SKVoice& voice, AkTimeMs iMs, AkCurveInterpolation eCurve)
{
    if (iMs <= 0 || eCurve == AkCurveInterpolation_Constant || voice.bPaused) {
        voice.bEnded = true;
        return;
    }
    voice.fade.Set(0.0f, kit.uiMixedFrames, FramesOf(iMs), eCurve);
    voice.bStopping = true;
}

void ActOnVoice(SKKit& kit, SKVoice& voice, u32 uiAction, AkTimeMs iMs, AkCurveInterpolation eCurve)
{
    switch (uiAction) {
    case kSKAction_Stop: StopVoice(kit, voice, iMs, eCurve); break;
    case kSKAction_Pause:
        // A voice that is fading out to its end must not be caught by a pause. One that is still
        // fading into a pause does get through, and its fade is set anew with the latest time and
        // curve.
        if (voice.bPaused || voice.bStopping)
            break;
        voice.fade.Set(0.0f, kit.uiMixedFrames, FramesOf(iMs), eCurve);
        voice.bPausing = true;
        // With no frames to fade over, the voice is paused here and now and skips the bPausing
        // stage.
        if (FramesOf(iMs) == 0)
            voice.bPaused = true, voice.bPausing = false;
        break;
    case kSKAction_Resume:
        // A resume also calls off a pause whose fade is still running. On a voice that plays
        // normally it does nothing, so a fade of another kind is left alone.
        if (!voice.bPaused && !voice.bPausing)
            break;
        voice.bPaused = voice.bPausing = false;
        voice.fade.Set(1.0f, kit.uiMixedFrames, FramesOf(iMs), eCurve);
        break;
    case kSKAction_Break:
        // Lets the current pass finish and drops the loops after it. The position counts on
        // through the passes: with 1000 frames a pass and position 2500, 2500 / 1000 + 1 gives 3,
        // so the third pass is the last. Before the length is known, one pass is all that is left.
        if (voice.bInfoKnown && voice.info.uiFrames != 0)
            voice.uiPasses =
                static_cast<u32>(static_cast<u64>(voice.dPosition) / voice.info.uiFrames) + 1;
        else
            voice.uiPasses = 1;
        break;
    }
}

/// The kit's action numbers of `ExecuteActionOnEvent` as bank action types.
u32 ActionOf(AkActionOnEventType eAction)
{
    switch (eAction) {
    case AkActionOnEventType_Stop: return kSKAction_Stop;
    case AkActionOnEventType_Pause: return kSKAction_Pause;
    case AkActionOnEventType_Resume: return kSKAction_Resume;
    case AkActionOnEventType_Break: return kSKAction_Break;
    }
    // A number that is none of the four enumerators counts as a stop.
    return kSKAction_Stop;
}

// Target 0 stands for any node. Since the path also holds the nodes above the sound, an action
// aimed at a container reaches the voices that were started below it.
bool PathHas(const SKVoice& voice, u32 uiNode)
{
    return uiNode == 0 || std::any_of(voice.path.begin(), voice.path.end(),
                                      [&](const SKNode* p) { return p->uiID == uiNode; });
}

/// Playing switches follow a change of their group: the child they leave fades out, the new
/// one starts.
void FollowSwitches(SKKit& kit, u32 uiGroup, bool bState, const SKGameObject* pObject)
{
    // Gathered first because SKStartVoices adds to kit.voices, which would break a loop running
    // over it. The pointers stay good while the vector grows, as the voices are held by
    // unique_ptr.
    std::vector<SKVoice*> moved;
    for (auto& voice : kit.voices) {
        const SKNode* pSwitch = voice->pSwitch;
        // State groups and switch groups are told apart by bStateGroup, so equal group numbers do
        // not mix. A null pObject means a state, which concerns the voices of all objects.
        if (pSwitch == nullptr || voice->bEnded || voice->bStopping ||
            pSwitch->uiGroupID != uiGroup || pSwitch->bStateGroup != bState ||
            (pObject != nullptr && voice->pObject != pObject))
            continue;
        moved.push_back(voice.get());
    }
    for (SKVoice* pVoice : moved) {
        const SKNode* pSwitch = pVoice->pSwitch;
        const auto& values = bState ? kit.states : pVoice->pObject->switches;
        // The default child stands when the group has no value yet or no child carries the value.
        // Should several children carry it, the last one wins, because the loop does not break.
        const SKNode* pChild = pSwitch->pDefault;
        if (const auto found = values.find(uiGroup); found != values.end()) {
            for (const SKChoice& child : pSwitch->children) {
                if (child.uiValue == found->second)
                    pChild = child.pNode;
            }
        }
        // A change that leads to the same child leaves the voice playing; without this test it
        // would fade out and start over.
        if (pChild == pVoice->pChosen)
            continue;
        StopVoice(kit, *pVoice, kSwitchFadeMs, AkCurveInterpolation_Linear);
        // A value that leads to no child and has no default just fades the old voice out.
        if (pChild == nullptr)
            continue;
        // The new child starts below the same switch, with the nodes above it.
        const auto at = std::find(pVoice->path.begin(), pVoice->path.end(), pSwitch);
        const size_t uiBefore = kit.voices.size();
        SKStartVoices(kit, *pVoice->pPlaying, *pVoice->pObject, *pSwitch, *pVoice->pBank);
        // The range stops short of the switch itself. If the old path is A, S, c1 with S as the
        // switch, only A is put in front of the new voices' paths. Without it PathHas would not
        // find A, and a stop aimed at A would miss them.
        for (size_t i = uiBefore; i < kit.voices.size(); ++i)
            kit.voices[i]->path.insert(kit.voices[i]->path.begin(), pVoice->path.begin(), at);
    }
}

SKGameObject* ObjectOf(SKKit& kit, AkGameObjectID uiID)
{
    const auto found = kit.objects.find(uiID);
    return found == kit.objects.end() ? nullptr : found->second.get();
}

// Only queues the callback, because the lock is held here. RunOutside makes the call once the lock
// is released.
void EndOfEvent(SKKit& kit, SKPlaying& playing)
{
    if ((playing.uiFlags & AK_EndOfEvent) && playing.pfnCallback != nullptr) {
        kit.callbacks.push_back({.eType = AK_EndOfEvent,
                                 .pfnCallback = playing.pfnCallback,
                                 .pCookie = playing.pCookie,
                                 .uiObject = playing.uiObject,
                                 .uiPlaying = playing.uiID,
                                 .uiEvent = playing.uiEventID});
    }
}

// An unknown event or object starts nothing. The playing then has no voices, and EndVoices closes
// it in the same block, so a requested end-of-event callback still arrives.
void RunEvent(SKKit& kit, SKPlaying& playing, SKGameObject* pObject)
{
    const auto found = kit.events.find(playing.uiEventID);
    if (found == kit.events.end() || pObject == nullptr)
        return;
    for (const SKAction& action : found->second.pEvent->actions) {
        switch (action.eType) {
        case kSKAction_Play:
            SKStartVoices(kit, playing, *pObject, *action.pNode, *found->second.pBank);
            break;
        case kSKAction_Stop:
        case kSKAction_Pause:
        case kSKAction_Resume:
        case kSKAction_Break:
            for (auto& voice : kit.voices) {
                // Voices of this same playing are spared: an event that plays a sound and then
                // stops the container around it keeps its own sound. ActOnVoice merely sets flags
                // and fades, so the list does not change during the loop.
                if (voice->pObject == pObject && voice->pPlaying != &playing &&
                    PathHas(*voice, action.uiTarget))
                    ActOnVoice(kit, *voice, action.eType, action.iFadeMs, action.eCurve);
            }
            break;
        case kSKAction_SetState:
            // The value has to be stored before FollowSwitches runs, as that looks the new child
            // up from it. The same holds for the switch case below and for the two matching
            // commands in Apply.
            kit.states[action.uiTarget] = action.uiValue;
            FollowSwitches(kit, action.uiTarget, true, nullptr);
            break;
        case kSKAction_SetSwitch:
            pObject->switches[action.uiTarget] = action.uiValue;
            FollowSwitches(kit, action.uiTarget, false, pObject);
            break;
        }
    }
}

void Apply(SKKit& kit, const SKCommand& command)
{
    const u64 uiNow = kit.uiMixedFrames;
    SKGameObject* pObject = ObjectOf(kit, command.uiObject);
    switch (command.eType) {
    case kSKCmd_Register:
        // An object that was unregistered while its voices still sounded is taken up again as it
        // is, with its switches and parameters.
        if (pObject == nullptr) {
            auto object = std::make_unique<SKGameObject>();
            object->uiID = command.uiObject;
            pObject = object.get();
            kit.objects[command.uiObject] = std::move(object);
        }
        pObject->bRegistered = true;
        pObject->uiListenerMask = command.uiA;
        break;
    case kSKCmd_Unregister:
        if (pObject != nullptr) {
            pObject->bRegistered = false;
            // While voices still point to the object, it stays in the map as unregistered, and
            // EndVoices erases it along with its last voice.
            if (pObject->uiVoices == 0)
                kit.objects.erase(command.uiObject);
        }
        break;
    case kSKCmd_UnregisterAll:
        // The predicate does two jobs: it marks each object as unregistered, the ones that stay
        // included, and picks those without voices for removal.
        std::erase_if(kit.objects, [](auto& entry) {
            entry.second->bRegistered = false;
            return entry.second->uiVoices == 0;
        });
        break;
    case kSKCmd_Position:
        if (pObject != nullptr)
            pObject->position = command.position;
        break;
    case kSKCmd_Listeners:
        if (pObject != nullptr)
            pObject->uiListenerMask = command.uiA;
        break;
    case kSKCmd_Occlusion:
        if (pObject != nullptr && command.uiA < AK_NUM_LISTENERS) {
            pObject->fObstruction[command.uiA] = std::clamp(command.fOffsets[0], 0.0f, 1.0f);
            pObject->fOcclusion[command.uiA] = std::clamp(command.fOffsets[1], 0.0f, 1.0f);
        }
        break;
    case kSKCmd_Sends:
        if (pObject != nullptr) {
            pObject->uiSendCount = command.uiA;
            std::copy_n(command.sends, AK_MAX_AUX_PER_OBJ, pObject->sends);
        }
        break;
    case kSKCmd_Post: {
        auto playing = std::make_unique<SKPlaying>();
        playing->uiID = command.uiB;
        playing->uiEventID = command.uiA;
        playing->uiObject = command.uiObject;
        playing->uiFlags = command.uiFlags;
        playing->pfnCallback = command.pfnCallback;
        playing->pCookie = command.pCookie;
        // The reference is taken before the unique_ptr is moved into the map. Moving the pointer
        // does not move the record, so the reference stays good for RunEvent.
        SKPlaying& record = *playing;
        kit.playings[record.uiID] = std::move(playing);
        RunEvent(kit, record, pObject);
        // From here on EndVoices may remove the record as soon as it has no voices. Setting this
        // after RunEvent keeps a record whose voices are still being started from looking
        // finished.
        record.bStarted = true;
        break;
    }
    case kSKCmd_Action:
        for (auto& voice : kit.voices) {
            // Matching goes by the event that was posted, optionally narrowed to one object and
            // one playing; a uiB of 0 takes in all playings. The action's number travels in the
            // float field fValue, which holds such small integers exactly.
            const SKPlaying& playing = *voice->pPlaying;
            if (playing.uiEventID == command.uiA &&
                (command.uiObject == AK_INVALID_GAME_OBJECT ||
                 playing.uiObject == command.uiObject) &&
                (command.uiB == 0 || playing.uiID == command.uiB))
                ActOnVoice(kit, *voice, ActionOf(static_cast<AkActionOnEventType>(command.fValue)),
                           command.iMs, command.eCurve);
        }
        break;
    case kSKCmd_StopAll:
        for (auto& voice : kit.voices) {
            // Ends without a fade, unlike kSKCmd_StopPlaying, which goes through StopVoice with
            // the command's time and curve.
            if (command.uiObject == AK_INVALID_GAME_OBJECT ||
                voice->pPlaying->uiObject == command.uiObject)
                voice->bEnded = true;
        }
        break;
    case kSKCmd_StopPlaying:
        for (auto& voice : kit.voices) {
            if (voice->pPlaying->uiID == command.uiB)
                StopVoice(kit, *voice, command.iMs, command.eCurve);
        }
        break;
    case kSKCmd_Parameter: {
        // The flag skips the interpolation altogether: with 0 frames the new value applies at
        // once, whatever iMs says.
        const u64 uiFrames = command.bFlag ? 0 : FramesOf(command.iMs);
        if (command.uiObject == AK_INVALID_GAME_OBJECT) {
            auto [at, bNew] = kit.globalParameters.try_emplace(command.uiA);
            if (bNew)
                at->second.fTo = at->second.fFrom = command.fValue;
            at->second.Set(command.fValue, uiNow, uiFrames, command.eCurve);
        } else if (pObject != nullptr) {
            auto [at, bNew] = pObject->parameters.try_emplace(command.uiA);
            if (bNew)
                at->second.fTo = at->second.fFrom = SKParameterValue(kit, *pObject, command.uiA);
            at->second.Set(command.fValue, uiNow, uiFrames, command.eCurve);
        }
        break;
    }
    case kSKCmd_Switch:
        if (pObject != nullptr) {
            pObject->switches[command.uiA] = command.uiB;
            FollowSwitches(kit, command.uiA, false, pObject);
        }
        break;
    case kSKCmd_State:
        kit.states[command.uiA] = command.uiB;
        FollowSwitches(kit, command.uiA, true, nullptr);
        break;
    case kSKCmd_ListenerPosition:
        // The game's calls refuse an index past the last listener before they queue it.
        BUAssert(command.uiA < AK_NUM_LISTENERS);
        kit.listeners[command.uiA].position = command.listener;
        break;
    case kSKCmd_ListenerSpatialization:
        BUAssert(command.uiA < AK_NUM_LISTENERS);
        kit.listeners[command.uiA].bSpatialized = command.bFlag;
        kit.listeners[command.uiA].fOffsetDB[0] = command.fOffsets[0];
        kit.listeners[command.uiA].fOffsetDB[1] = command.fOffsets[1];
        break;
    }
}

/// What the mixer does with the game's hooks outside the lock, gathered under it.
struct SKOutside {
    // The raw pointers here, in reads and in inputs belong to voices. They are used in the first
    // unlocked step, before EndVoices runs on the same thread, so their targets are still there.
    std::vector<SKStream*> opens;
    std::vector<std::pair<SKStream*, AkAsyncIOTransferInfo*>> reads;
    // Unlike opens, these are owned: GatherStreams releases them from their unique_ptr, and
    // RunOutside deletes them after closing.
    std::vector<SKStream*> closes;
    std::vector<std::pair<SKVoice*, u32>> inputs; ///< Voices and the frames they want.
    std::vector<void*> frees;
    std::vector<SKPendingCallback> callbacks;
    std::vector<float> output;
    std::vector<std::string> failures; ///< What is wrong with damaged streamed sounds.
};

// Takes the lock itself. RunOutside calls the device's Read with the lock released, so the device
// may complete a transfer from inside Read as well as later.
void ReadDone(AkAsyncIOTransferInfo* pTransfer, AKRESULT eResult)
{
    const OSPlatformCall platformCall;
    const SKLock lock;
    SKStream::Completed(*pTransfer, eResult);
}

void GatherStreams(SKKit& kit, SKOutside& outside)
{
    for (auto& voice : kit.voices) {
        SKStream* pStream = voice->stream.get();
        if (pStream == nullptr || voice->bEnded)
            continue;
        switch (pStream->State()) {
        case SKStream::kState_Closed: outside.opens.push_back(pStream); break;
        case SKStream::kState_Failed: voice->bEnded = true; break;
        case SKStream::kState_Playing:
            // Runs once per voice, when the stream has read its header: the decoder needs the
            // codec and channel count from there. Reading goes on in this state, hence the
            // fall-through to the case below.
            if (!voice->bInfoKnown) {
                voice->info = pStream->Info();
                voice->bInfoKnown = true;
                voice->decoder = SKMakeDecoder(voice->info, *pStream);
            }
            [[fallthrough]];
        case SKStream::kState_Header:
            for (AkAsyncIOTransferInfo* pRead : pStream->TakeReadsToIssue()) {
                // The callback must be in place before RunOutside hands the transfer to the
                // device, since it may complete at any time after that.
                pRead->pCallback = ReadDone;
                outside.reads.emplace_back(pStream, pRead);
            }
            break;
        }
    }
    std::erase_if(kit.closingStreams, [&](std::unique_ptr<SKStream>& stream) {
        // A read in flight still refers to this stream, so it waits here for a later block. One
        // that was never opened needs no close and is destroyed by the erase.
        if (stream->ReadsPending())
            return false;
        if (stream->IsOpen()) {
            outside.closes.push_back(stream.release());
        }
        return true;
    });
}

void GatherInputs(SKKit& kit, SKOutside& outside, u32 uiFrames)
{
    for (auto& voice : kit.voices) {
        if (!voice->bInput || voice->bEnded || voice->bInputEnded)
            continue;
        // The input's rate is not known before its format has been asked for, so the first request
        // assumes the mixer's own rate, plus two spare frames.
        u32 uiWant = uiFrames + 2;
        if (voice->bInputFormat) {
            const double dRatio = static_cast<double>(voice->info.uiSampleRate) / AK_SAMPLE_RATE;
            // Counts from the source's start to the end of this block, less what has been
            // delivered. At half the mixer's rate, position 100.5 and 1024 frames give 612.5, cut
            // to 612, plus 2 is 614; with 500 delivered, 114 are asked for.
            const u64 uiNeed = static_cast<u64>(voice->dPosition + dRatio * uiFrames) + 2;
            uiWant =
                uiNeed > voice->uiDecodedEnd ? static_cast<u32>(uiNeed - voice->uiDecodedEnd) : 0;
        }
        if (uiWant > 0)
            outside.inputs.emplace_back(voice.get(), std::min<u32>(uiWant, 8192));
    }
}

/// Audio input: the format once, then the frames that the block will need.
void PullInputs(SKKit& kit, SKOutside& outside)
{
    std::vector<s16> left, right;
    for (auto& [pVoice, uiWant] : outside.inputs) {
        const AkPlayingID uiID = pVoice->pPlaying->uiID;
        if (!pVoice->bInputFormat) {
            AkAudioFormat format;
            if (kit.pfnInputFormat != nullptr) {
                const OSEngineCall engineCall;
                kit.pfnInputFormat(uiID, format);
            }
            pVoice->bInputFormat = true;
            // A format without a rate, without channels or with more than two ends the input for
            // good, before the execute hook is ever called for it.
            if (format.uSampleRate == 0 || format.GetNumChannels() == 0 ||
                format.GetNumChannels() > 2) {
                pVoice->bInputEnded = true;
                continue;
            }
            pVoice->info.uiSampleRate = format.uSampleRate;
            pVoice->info.uiChannels = format.GetNumChannels();
            // About 4.6e18 frames, which no input reaches, so it ends by bInputEnded and not by
            // its length.
            pVoice->info.uiFrames = ~u64{0} / 4;
        }
        if (kit.pfnInputExecute == nullptr) {
            pVoice->bInputEnded = true;
            continue;
        }
        // Zeroed so that frames which the hook counts as valid but does not write come out silent.
        left.assign(uiWant, 0);
        right.assign(uiWant, 0);
        AkAudioBuffer buffer;
        buffer.AttachChannels(left.data(), right.data(), pVoice->info.uiChannels,
                              static_cast<AkUInt16>(std::min<u32>(uiWant, 0xFFFF)));
        buffer.eState = AK_DataReady;
        {
            const OSEngineCall engineCall;
            kit.pfnInputExecute(uiID, &buffer);
            if (kit.pfnInputGain != nullptr)
                pVoice->fInputGain = kit.pfnInputGain(uiID);
        }
        // The hook's own count is capped at the buffers' size, so the loop below cannot read past
        // them.
        const u32 uiGot = std::min<u32>(buffer.uValidFrames, uiWant);
        // Any other state adds nothing, and the voice is asked again for the next block. With
        // AK_NoMoreData the frames of this last call still count before the input ends.
        if (buffer.eState == AK_DataReady || buffer.eState == AK_NoMoreData) {
            const u32 uiChannels = pVoice->info.uiChannels;
            float* pOut = pVoice->source.Reserve(size_t{uiGot} * uiChannels);
            for (u32 f = 0; f < uiGot; ++f) {
                *pOut++ = left[f] * (1.0f / 32768.0f);
                if (uiChannels == 2)
                    *pOut++ = right[f] * (1.0f / 32768.0f);
            }
            // Reserve and Commit count samples, while uiDecodedEnd counts frames: 300 stereo
            // frames commit 600 samples and move the end by 300.
            pVoice->source.Commit(size_t{uiGot} * uiChannels);
            pVoice->uiDecodedEnd += uiGot;
        }
        if (buffer.eState == AK_NoMoreData)
            pVoice->bInputEnded = true;
        pVoice->bInfoKnown = true;
    }
}

void MixBuses(SKKit& kit, u32 uiFrames)
{
    std::vector<SKBusState*> order;
    for (auto& [uiID, bus] : kit.buses) {
        if (uiID != 0)
            order.push_back(bus.get());
    }
    // Deepest first, so that a bus has received the sums of all its children before it is passed
    // on to its parent. Bus 0 is left out: it has no parent, and its mix is the output.
    std::stable_sort(order.begin(), order.end(), [](const SKBusState* a, const SKBusState* b) {
        return a->uiDepth > b->uiDepth;
    });
    for (SKBusState* pBus : order) {
        // A reverb runs even when nothing fed its bus in this block; otherwise its tail would
        // break off with the last voice.
        if (pBus->reverb != nullptr) {
            pBus->reverb->Process(pBus->mix.data(), uiFrames, kit.bPlainLoops);
            pBus->bActive = true;
        }
        if (!pBus->bActive)
            continue;
        // Laid out as input row by output column: 0 is left to left, 1 left to right, 2 right to
        // left, 3 right to right. It starts with the bus volume on the diagonal, and the callback
        // may rewrite it. Being part of the mix, that callback runs under the lock.
        float fMatrix[4] = {};
        fMatrix[0] = fMatrix[3] =
            SKDecibelsToGain(pBus->pDesc != nullptr ? pBus->pDesc->fVolumeDB : 0.0f);
        if (pBus->pfnCallback != nullptr) {
            AkSpeakerVolumeMatrixCallbackInfo info;
            info.pVolumes = fMatrix;
            info.inputConfig.SetStandard(AK_SPEAKER_SETUP_STEREO);
            info.outputConfig.SetStandard(AK_SPEAKER_SETUP_STEREO);
            info.pContext = pBus;
            const OSEngineCall engineCall;
            pBus->pfnCallback(&info);
        }
        float* pIn = pBus->mix.data();
        float* pOut = pBus->pParent->mix.data();
        // A parent without voices of its own would otherwise be skipped, and this sum lost with
        // it.
        pBus->pParent->bActive = true;
        for (u32 f = 0; f < uiFrames; ++f) {
            const float l = pIn[2 * f];
            const float r = pIn[2 * f + 1];
            pOut[2 * f] += l * fMatrix[0] + r * fMatrix[2];
            pOut[2 * f + 1] += l * fMatrix[1] + r * fMatrix[3];
        }
    }
}

void EndVoices(SKKit& kit, SKOutside& outside)
{
    // The three passes depend on their order: removing voices lowers the counts by which playings
    // and released media are then judged.
    std::erase_if(kit.voices, [&](std::unique_ptr<SKVoice>& voice) {
        if (!voice->bEnded)
            return false;
        SKReleaseMedia(kit, voice->pMedia);
        if (voice->stream != nullptr) {
            --kit.uiStreams;
            if (std::string damage = SKStreamDamage(*voice); !damage.empty() && !voice->bDamageSaid)
                outside.failures.push_back(std::move(damage));
            // The decoder reads from the stream and so goes first. The stream lives on in
            // closingStreams until its pending reads are back.
            voice->decoder.reset();
            kit.closingStreams.push_back(std::move(voice->stream));
        }
        --voice->pPlaying->uiVoices;
        if (--voice->pObject->uiVoices == 0 && !voice->pObject->bRegistered)
            kit.objects.erase(voice->pObject->uiID);
        return true;
    });
    std::erase_if(kit.playings, [&](auto& entry) {
        SKPlaying& playing = *entry.second;
        if (!playing.bStarted || playing.uiVoices != 0)
            return false;
        EndOfEvent(kit, playing);
        return true;
    });
    std::erase_if(kit.releasedMedia, [&](std::unique_ptr<SKMediaFile>& media) {
        if (media->uiUsers != 0)
            return false;
        outside.frees.push_back(media->pOwned);
        return true;
    });
}

void RunOutside(SKKit& kit, SKOutside& outside, bool bBefore)
{
    if (bBefore) {
        for (SKStream* pStream : outside.opens) {
            AkFileSystemFlags flags;
            flags.uCodecID = AKCODECID_WAVE;
            bool bSync = true;
            AkFileDesc desc;
            // Stays so when there is no resolver or device, and Opened is then told of the failure
            // like any other.
            AKRESULT eResult = AK_Fail;
            AkUInt32 uiBlock = 1;
            if (kit.pResolver != nullptr && kit.pDevice != nullptr) {
                const OSEngineCall engineCall;
                eResult =
                    kit.pResolver->Open(pStream->FileID(), AK_OpenModeRead, &flags, bSync, desc);
                if (eResult == AK_Success)
                    uiBlock = kit.pDevice->GetBlockSize(desc);
            }
            const SKLock lock;
            pStream->Opened(eResult, desc, uiBlock);
        }
        for (auto& [pStream, pRead] : outside.reads) {
            AkIoHeuristics heuristics;
            heuristics.priority = AK_MAX_PRIORITY;
            AKRESULT eResult = AK_Fail;
            if (kit.pDevice != nullptr) {
                const OSEngineCall engineCall;
                eResult = kit.pDevice->Read(pStream->Desc(), heuristics, *pRead);
            }
            // The stream gets a refused transfer back through ReadRefused, under the lock, as its
            // state is shared with ReadDone.
            if (eResult != AK_Success) {
                const SKLock lock;
                pStream->ReadRefused(pRead);
            }
        }
        PullInputs(kit, outside);
        return;
    }
    for (const std::string& failure : outside.failures)
        HostWarn("%s", failure.c_str());
    for (SKStream* pStream : outside.closes) {
        if (kit.pDevice != nullptr) {
            const OSEngineCall engineCall;
            kit.pDevice->Close(pStream->Desc());
        }
        delete pStream;
    }
    for (void* pMemory : outside.frees) {
        const OSEngineCall engineCall;
        AK::FreeHook(pMemory);
    }
    for (SKPendingCallback& pending : outside.callbacks) {
        const OSEngineCall engineCall;
        switch (pending.eType) {
        case AK_Marker: {
            AkMarkerCallbackInfo info;
            info.pCookie = pending.pCookie;
            info.gameObjID = pending.uiObject;
            info.playingID = pending.uiPlaying;
            info.eventID = pending.uiEvent;
            info.uIdentifier = pending.uiMarker;
            info.uPosition = pending.uiMarkerFrame;
            // The label points into the pending record, so it is good only during the call.
            info.strLabel = pending.bHasLabel ? pending.label.c_str() : nullptr;
            pending.pfnCallback(AK_Marker, &info);
            break;
        }
        case AK_Duration: {
            AkDurationCallbackInfo info;
            info.pCookie = pending.pCookie;
            info.gameObjID = pending.uiObject;
            info.playingID = pending.uiPlaying;
            info.eventID = pending.uiEvent;
            info.fDuration = info.fEstimatedDuration = pending.fDuration;
            info.mediaID = pending.uiMedia;
            pending.pfnCallback(AK_Duration, &info);
            break;
        }
        default: {
            AkEventCallbackInfo info;
            info.pCookie = pending.pCookie;
            info.gameObjID = pending.uiObject;
            info.playingID = pending.uiPlaying;
            info.eventID = pending.uiEvent;
            pending.pfnCallback(pending.eType, &info);
            break;
        }
        }
    }
    // The mix is interleaved stereo, hence two floats a frame: 2048 floats are 1024 frames.
    kit.output.Write(outside.output.data(), static_cast<u32>(outside.output.size() / 2));
}

u64 DueFrames(const SKKit& kit)
{
    const OSTime iElapsed = OSPeekTime() - kit.iStartTime;
    u64 uiDue = iElapsed <= 0 ? 0 : static_cast<u64>(iElapsed) * AK_SAMPLE_RATE / kOSTimerClock;
    // With a device the mix runs ahead of the clock, but never by more than the device has room
    // for. At 10000 by the clock, 11000 mixed and room for 500, the lesser of 12048 and 11500
    // leaves 500 frames to mix.
    if (!OSIsClockVirtual() && kit.output.HasDevice())
        uiDue = std::min(uiDue + kDeviceLeadFrames, kit.uiMixedFrames + kit.output.DeviceRoom());
    return uiDue;
}

/// When the mixer looks again, once nothing is due: when the clock has run on by a wake's worth.
/// A device that lags the clock keeps its ring full while the mix is behind the clock, and that
/// time has then passed already; the mixer waits as long from now, for the device to take more,
/// in place of looking again at once, over and over, and taking the processor from the game.
OSTime WakeTime(const SKKit& kit)
{
    const OSTime iByClock = kit.iStartTime + TicksOf(kit.uiMixedFrames + kWakeFrames);
    if (OSIsClockVirtual() || !kit.output.HasDevice())
        return iByClock;
    return std::max(iByClock, OSPeekTime() + TicksOf(kWakeFrames));
}

u32 MixerMain(void*)
{
    const OSPlatformCall platformCall;
    SKKit& kit = SKGetKit();
    for (;;) {
        u64 uiDue = 0;
        OSTime iWake = 0;
        {
            const SKLock lock;
            // Looked at between blocks and after each sleep, so a stop takes effect once the
            // current block or sleep is over.
            if (kit.bStop)
                break;
            ++kit.uiMixerLooks;
            uiDue = DueFrames(kit);
            iWake = WakeTime(kit);
        }
        if (uiDue > kit.uiMixedFrames) {
            SKRenderFrames(
                kit, static_cast<u32>(std::min<u64>(uiDue - kit.uiMixedFrames, kMaxBlockFrames)));
            continue;
        }
        OSSleepUntil(iWake);
    }
    return 0;
}

} // namespace

void SKRenderFrames(SKKit& kit, u32 uiFrames)
{
    SKOutside outside;
    {
        const SKLock lock;
        for (const SKCommand& command : kit.published)
            Apply(kit, command);
        kit.published.clear();
        // Comes after the commands, so voices that they have just started from a retired bank end
        // too. Once EndVoices has removed them, nothing in the voice list points into the banks
        // cleared further down.
        for (auto& voice : kit.voices) {
            for (const auto& bank : kit.retiredBanks)
                voice->bEnded |= voice->pBank == bank.get();
        }
        GatherStreams(kit, outside);
        GatherInputs(kit, outside, uiFrames);
    }
    RunOutside(kit, outside, true);
    {
        const SKLock lock;
        // Voices and child buses add to these buffers, so they must start at silence and have this
        // block's size.
        for (auto& [uiID, bus] : kit.buses) {
            bus->mix.assign(2 * size_t{uiFrames}, 0.0f);
            bus->bActive = false;
        }
        for (auto& voice : kit.voices)
            SKMixVoice(kit, *voice, uiFrames);
        MixBuses(kit, uiFrames);
        kit.uiMixedFrames += uiFrames;
        kit.iLastBlockTime = OSPeekTime();
        EndVoices(kit, outside);
        kit.retiredBanks.clear();
        kit.retiredMedia.clear();
        // Bus 0 must exist by now, as `at` throws otherwise; SKRebuildBuses creates it.
        outside.output = kit.buses.at(0)->mix;
        outside.callbacks = std::move(kit.callbacks);
        kit.callbacks.clear();
        outside.failures.insert(outside.failures.end(), kit.damage.begin(), kit.damage.end());
        kit.damage.clear();
    }
    RunOutside(kit, outside, false);
}

bool SKStartMixer(SKKit& kit)
{
    // All of this is set before the thread exists, because MixerMain reads it from its first round
    // on. If creation fails, pMixer stays null and SKStopMixer does nothing.
    kit.bStop = false;
    kit.iStartTime = OSPeekTime();
    kit.iLastBlockTime = kit.iStartTime;
    kit.uiMixedFrames = kit.uiMixerLooks = 0;
    kit.pMixer = OSCreateThread(MixerMain, nullptr, kMixerStack, kMixerPriority, "Sound Kit Mixer");
    if (kit.pMixer == nullptr)
        return false;
    OSResumeThread(kit.pMixer);
    return true;
}

void SKStopMixer(SKKit& kit)
{
    if (kit.pMixer == nullptr)
        return;
    {
        const SKLock lock;
        kit.bStop = true;
    }
    // The lock must be free here: MixerMain needs it to see bStop, and joining while holding it
    // would wait forever. The same goes for a call from the mixer thread itself, such as from a
    // callback.
    OSJoinThread(kit.pMixer);
    kit.pMixer = nullptr;
}

void SKRebuildBuses(SKKit& kit)
{
    std::map<AkUniqueID, const SKBus*> declared;
    for (const auto& bank : kit.banks) {
        for (const SKBus& bus : bank->buses)
            declared.try_emplace(bus.uiID, &bus);
    }
    std::erase_if(kit.buses,
                  [&](auto& entry) { return entry.first != 0 && !declared.contains(entry.first); });
    auto& master = kit.buses[0];
    if (master == nullptr)
        master = std::make_unique<SKBusState>();
    master->pfnCallback = nullptr;
    for (const auto& [uiID, pDesc] : declared) {
        auto& state = kit.buses[uiID];
        if (state == nullptr)
            state = std::make_unique<SKBusState>();
        // An unchanged effect keeps its reverb, and with it the tail, over a rebuild. The
        // comparison reads the old descriptor, so the bank that held it has to live until this has
        // run.
        const bool bEffectChanged = state->pDesc == nullptr ||
                                    state->pDesc->eEffect != pDesc->eEffect ||
                                    state->pDesc->fDecaySeconds != pDesc->fDecaySeconds ||
                                    state->pDesc->fDamping != pDesc->fDamping;
        state->uiID = uiID;
        state->pDesc = pDesc;
        if (bEffectChanged) {
            state->reverb.reset();
            if (pDesc->eEffect != kSKEffect_None)
                state->reverb = std::make_unique<SKReverb>(pDesc->eEffect == kSKEffect_RoomVerb,
                                                           pDesc->fDecaySeconds, pDesc->fDamping);
        }
        const auto callback = kit.busCallbacks.find(uiID);
        state->pfnCallback = callback == kit.busCallbacks.end() ? nullptr : callback->second;
    }
    // Needs a loop of its own, since a parent may have a higher ID and not exist yet in the loop
    // above. A parent that no bank declares is replaced by the master bus.
    for (auto& [uiID, state] : kit.buses) {
        if (uiID == 0)
            continue;
        const auto parent = kit.buses.find(state->pDesc->uiParentID);
        state->pParent = parent != kit.buses.end() ? parent->second.get() : master.get();
    }
    // Depths, with a chain that loops (two banks that disagree) cut at the master bus.
    for (auto& [uiID, state] : kit.buses) {
        // If A and B name each other as parent, the walk from A passes 32 steps, so A is hung on
        // the master with depth 1, and B then gets depth 2. A chain without a loop but longer than
        // 32 is cut likewise.
        u32 uiDepth = 0;
        for (const SKBusState* p = state.get(); p->uiID != 0; p = p->pParent) {
            if (++uiDepth > 32) {
                state->pParent = master.get();
                uiDepth = 1;
                break;
            }
        }
        state->uiDepth = uiDepth;
    }
}
