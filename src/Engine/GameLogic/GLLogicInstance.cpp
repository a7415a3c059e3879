/*
 * Takes one logic object from its stored record through construction, activation, updates and
 * destruction. Load reads the settings, Construct looks up the class and builds the object, and
 * Activate registers the instance with the manager. From then on an update makes a requested
 * change of state first and runs the state's update after it. The object's own functions run
 * inside RunLogic, which keeps the thread's logic stack, and changes of state also go through
 * ChangeStates. The bits of muiFlags decide which of these steps may run.
 */
#include "Engine/GameLogic/GLLogicInstance.h"

#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Math/BUMath.h"
#include "BaseUtils/Stream/BUStream.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Engine/GameLogic/GLParamBlockMgr.h"
#include "Engine/GameLogic/GLStateMachine.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Multithread/MTThreadMgr.h"
#include "Engine/Resources/RZLogicCode.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/Assert.h"
#include "Platform/Host/HostCrash.h"

// Only the LogicUpdate bits are copied. With the source's kFlag_Active, for instance, the copy
// would count as active without being registered.
GLLogicInstance::GLLogicInstance(GOGameObj* pOwner, const GLLogicInstance& source)
    : mpOwner(pOwner), muiFlags(source.muiFlags & kLogicUpdate_All),
      muiJobDepGroup(source.muiJobDepGroup), muiJobDepGroupMask(source.muiJobDepGroupMask),
      mpArgs(source.mpArgs), muiLogicCodeCRC(source.muiLogicCodeCRC)
{
    // The block is shared, so the copy needs a reference of its own for its destructor to release.
    if (mpArgs)
        mpArgs->AddRef();
    // The copy gets its own frequency data, so the two instances do not share one delay.
    if (source.mpUpdateFrequency)
        SetUpdateFrequency(source.mpUpdateFrequency->params);
}

GLLogicInstance::~GLLogicInstance()
{
    // The object goes before its arguments, because its constructor was given a pointer into that
    // block and may have kept it.
    Terminate();
    if (mpArgs)
        mpArgs->Release();
}

bool GLLogicInstance::Load(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadSubPayload(stream);
    muiLogicCodeCRC = in.U32();
    muiFlags = in.U32() & kLogicUpdate_All;
    const u32 uiGroup = in.U16();
    muiJobDepGroupMask = in.U16();
    if (!in.Ok())
        return BUFail("a logic instance's record is cut short");
    // Checked while the group still has 16 bits: cast to u8 first, 0x100 would pass for group 0.
    if (uiGroup != MTJob::kNoGroup && uiGroup >= MTJob::kGroupCount)
        return BUFail("a logic instance is in job group %u", uiGroup);
    // The mask has one bit for each group to wait for. For group 3 a mask of 0x7 gives 0 after the
    // shift and passes, while 0x8 gives 1 and is refused. Waiting only for lower groups rules out
    // cycles.
    if (uiGroup != MTJob::kNoGroup && muiJobDepGroupMask >> uiGroup != 0)
        return BUFail("a logic instance of job group %u may wait only for lower groups", uiGroup);
    muiJobDepGroup = static_cast<u8>(uiGroup);

    for (LDChunk sub; chunk.ReadSub(sub, stream);) {
        if (sub.mChunk.uiType == kCMChunkType_Logic_UpdateFrequency) {
            LDPayload frequency = sub.ReadPayload(stream);
            CMUpdateFrequencyParams params;
            if (!Decode(frequency, params))
                return BUFail("a logic instance's update frequency is malformed");
            SetUpdateFrequency(params);
        } else if (!mpArgs) {
            // The result is not checked, because false also stands for a chunk of another type,
            // after which the next one is tried. The first block that loads is kept with its one
            // reference, and later ones are not read.
            gpParamBlockMgrPtr->Load(sub, stream, false, mpArgs);
        }
    }
    return !stream.Fail();
}

/// Objects that answer each other for ever run out of logic stack, and the last call is dropped.
/// A crash names the class and what of it ran.
template <class Code>
void GLLogicInstance::RunLogic(const char* pszCall, Code code)
{
    // The stack belongs to the thread and nests with the calls: if A messages B and B messages A,
    // it holds A, B, A, and the top is the instance whose code is running.
    auto& stack = MTThreadMgr::GetThreadData()->logicStack;
    if (stack.IsFull())
        return;
    stack.Push(this);
    {
        const HostScopedLogicContext context(
            {.pszClass = mpLogicCode ? mpLogicCode->mszClassName : nullptr, .pszCall = pszCall});
        code();
    }
    // What the logic called in between gave the stack back as it found it.
    BUAssert(!stack.IsEmpty() && stack.GetTop() == this);
    stack.Pop();
}

// Works once: a second call returns as soon as a logic code is held. If the module lacks the
// class, the code stays held until Terminate, but there is no object.
void GLLogicInstance::Construct(const BaseArgs* pArgs)
{
    if (mpLogicCode)
        return;
    mpLogicCode = gpResourceMgrPtr->GetResourceByCRC<RZLogicCode>(muiLogicCodeCRC);
    const GLConstructorFn pfnConstruct =
        mpLogicCode ? gpLogicMgrPtr->GetConstructor(mpLogicCode->mszClassName) : nullptr;
    if (!pfnConstruct)
        return;

    if (!pArgs && mpArgs)
        pArgs = mpArgs->GetData();
    // mpBaseObject is set only when the constructor returns, so a message sent to this instance in
    // the meantime is answered with 0.
    RunLogic("its constructor", [&] { mpBaseObject = pfnConstruct(pArgs); });
    if (mpBaseObject) {
        GLStateMachine(*mpBaseObject).Adopt();
        muiFlags |= kFlag_CopyAllowed;
    }
}

void GLLogicInstance::Init()
{
    if (mpBaseObject)
        RunLogic("Init", [&] { mpBaseObject->Init(); });
}

void GLLogicInstance::PostInit()
{
    if (mpBaseObject)
        RunLogic("PostInit", [&] { mpBaseObject->PostInit(); });
}

void GLLogicInstance::Activate(ActivationFlags_e uiFlags)
{
    // An earlier instance of the chain may have reversed the change already.
    if (!mpBaseObject || HasFlag(kFlag_Active | kFlag_Finished) || !mpOwner->IsGORegistered())
        return;
    // The flag is set and the instance registered before the logic hears of it, so if its Activate
    // function takes the owner out of the world again, Deactivate finds an active instance to
    // undo.
    muiFlags |= kFlag_Active;
    gpLogicMgrPtr->Register(this);
    RunLogic("Activate", [&] { mpBaseObject->Activate({.uiFlags = uiFlags}); });
}

void GLLogicInstance::Deactivate(ActivationFlags_e uiFlags)
{
    if (!HasFlag(kFlag_Active) || mpOwner->IsGORegistered())
        return;
    // Only a constructed instance becomes active, and Terminate ends that.
    BUAssert(mpBaseObject);
    // Cleared before any logic runs, so that a nested Deactivate returns at once.
    muiFlags &= ~kFlag_Active;
    gpLogicMgrPtr->Unregister(this);
    // The exit functions run before the object's own Deactivate function. With the flag, the
    // states stay entered and go on after the next activation.
    if (!(uiFlags & kDeactivateFlag_KeepLogicStates))
        Suspend();
    RunLogic("Deactivate", [&] { mpBaseObject->Deactivate({.uiFlags = uiFlags}); });
}

// Leaves the instance registered and only marks it, which makes CanRun false. The manager is told
// only if the instance has an entry there.
void GLLogicInstance::StopUpdating()
{
    muiFlags |= kFlag_Finished;
    if (mpEntry)
        gpLogicMgrPtr->NotifyInstanceFinished();
}

// The answer is 0 if there is no object, or if the logic stack is full and the call is dropped.
u32 GLLogicInstance::SendMessage(u32 uiMessage, void* pData)
{
    u32 uiAnswer = 0;
    if (mpBaseObject)
        RunLogic("HandleMessage",
                 [&] { uiAnswer = mpBaseObject->HandleMessage(uiMessage, pData); });
    return uiAnswer;
}

void GLLogicInstance::Terminate()
{
    if (mpBaseObject) {
        // kFlag_Finished keeps Activate from registering the instance again while the exit
        // functions and the destructor run.
        muiFlags = (muiFlags | kFlag_Finished) & ~(kFlag_Active | kFlag_CopyAllowed);
        gpLogicMgrPtr->Unregister(this);
        Suspend();
        // A message that the destructor causes must not reach the half-destroyed object.
        BaseObject* pObject = std::exchange(mpBaseObject, nullptr);
        RunLogic("its destructor", [&] { delete pObject; });
    }
    // Released after the object is gone, since the code holds the state table that the object
    // uses.
    RZSafeRelease(mpLogicCode);
}

/// Changes of state do not nest: what an enter or exit function brings about comes afterwards.
template <class Change>
void GLLogicInstance::ChangeStates(Change change)
{
    if (!mpBaseObject || HasFlag(kFlag_InTransition))
        return;

    muiFlags |= kFlag_InTransition;
    RunLogic("a change of state", [&] {
        GLStateMachine machine(*mpBaseObject);
        change(machine);
        // Picks up a Suspend that arrived during the change, when it could only leave its flag.
        // The request set here lets the next Transition enter the states again.
        if (HasFlag(kFlag_SuspendPending)) {
            machine.Suspend();
            muiFlags |= kFlag_TransitionRequested;
        }
    });

    // The states may have changed, so which update functions exist is asked anew; ShouldUpdate
    // then needs only the two flags.
    muiFlags &= ~(kFlag_InTransition | kFlag_SuspendPending | kFlag_HasStateUpdate |
                  kFlag_HasPostLogicUpdate);
    if (BaseObjectHasStateUpdate(mpBaseObject))
        muiFlags |= kFlag_HasStateUpdate;
    if (BaseObjectHasPostLogicStateUpdate(mpBaseObject))
        muiFlags |= kFlag_HasPostLogicUpdate;
}

// Outside a change, the empty change leads straight to the pending suspension. During one,
// ChangeStates returns at once and the outer call carries it out.
void GLLogicInstance::Suspend()
{
    muiFlags |= kFlag_SuspendPending;
    ChangeStates([](GLStateMachine&) {});
}

void GLLogicInstance::HandleStateTransition()
{
    ChangeStates([](GLStateMachine& machine) { machine.Transition(); });
}

void GLLogicInstance::ForceModuleTransition()
{
    ChangeStates([](GLStateMachine& machine) { machine.TransitionModules(); });
}

void GLLogicInstance::Transition()
{
    if (HasFlag(kFlag_TransitionRequested)) {
        // Cleared before the change, so that a request made while it runs is kept for the next
        // call.
        muiFlags &= ~kFlag_TransitionRequested;
        HandleStateTransition();
    }
}

bool GLLogicInstance::CanRun() const
{
    // Active and not finished, in one comparison: 0x1 passes, while 0x5, which is active but
    // finished, does not.
    return (muiFlags & (kFlag_Active | kFlag_Finished)) == kFlag_Active && !mpOwner->IsAnyPaused();
}

void GLLogicInstance::Update(float fDeltaT, float fEngineTimeScale, float fPackageTimeScale)
{
    if (!CanRun())
        return;
    // First, so that a state entered now can have its update in the same frame. ShouldUpdate asks
    // CanRun again, because the change may have deactivated or finished the instance.
    Transition();
    float fStep = 0.0f;
    if (ShouldUpdate(fDeltaT, fEngineTimeScale, fPackageTimeScale, fStep))
        UpdateState(fStep);
}

bool GLLogicInstance::ShouldUpdate(float fDeltaT, float fEngineTimeScale, float fPackageTimeScale,
                                   float& fOutDeltaT)
{
    if (!HasFlag(kFlag_HasStateUpdate | kFlag_HasPostLogicUpdate) || !CanRun())
        return false;
    fOutDeltaT = mpOwner->ScaleDeltaT(fDeltaT, fEngineTimeScale, fPackageTimeScale);
    // The delay gets the scaled step by reference and can replace it. While the delay is not over,
    // the post-logic update is left out too.
    return !mpUpdateFrequency || IsDelayOver(fOutDeltaT);
}

bool GLLogicInstance::IsDelayOver(float& fDeltaT)
{
    const auto [fDistance, bVisible] = mpOwner->GetViewState();
    return mpUpdateFrequency->IsDelayOver(fDistance, bVisible, fDeltaT);
}

void GLLogicInstance::UpdateState(float fDeltaT)
{
    BUAssert(mpBaseObject); // Only an instance that can run is updated.
    if (HasFlag(kFlag_HasStateUpdate))
        RunLogic("its update", [&] { GLStateMachine(*mpBaseObject).Update(fDeltaT); });
    // Queued with the same step, to run when the manager processes its post-logic updates.
    if (HasFlag(kFlag_HasPostLogicUpdate))
        gpLogicMgrPtr->AddPostLogicUpdate(this, fDeltaT);
}

void GLLogicInstance::UpdatePostLogicState(float fDeltaT)
{
    // Asked again, because the owner may have been killed, paused or deactivated since the update.
    if (CanRun())
        RunLogic("its post-logic update",
                 [&] { GLStateMachine(*mpBaseObject).UpdatePostLogic(fDeltaT); });
}

void GLLogicInstance::SetUpdateFrequency(const CMUpdateFrequencyParams& params)
{
    if (!mpUpdateFrequency)
        mpUpdateFrequency = BUMakeOwned<GEUpdateFrequencyData>();
    mpUpdateFrequency->params = params;
    mpUpdateFrequency->Validate();
    mpUpdateFrequency->Reset(0.0f, true);
}

CMUpdateFrequencyParams GLLogicInstance::GetUpdateFrequency() const
{
    return mpUpdateFrequency ? mpUpdateFrequency->params : CMUpdateFrequencyParams();
}
