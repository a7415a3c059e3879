#pragma once

#include "API/APILogicTypes.h"
#include "BaseUtils/Containers/BUOwned.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/GEUpdateFrequencyData.h"
#include "Engine/Multithread/MTJob.h"

class BaseObject;
class BUStream;
class GLParamBlock;
class GOGameObj;
class LDChunk;
class RZLogicCode;
struct BaseArgs;
struct GLLogicEntry;

/// Ties one object of the logic module to the game object that owns it, and is on the thread's
/// logic stack whenever that object's code runs. It is built and initialised on the thread that
/// loads its package, and belongs to the main thread from then on.
class GLLogicInstance {
public:
    BU_POOLED(GLLogicInstance, 16, 1024, 128, kMemoryHeap_Custom);

    /// The bits of `muiFlags`, beside LogicUpdateFlags_e.
    enum Flags_e : u32 {
        kFlag_Active = 0x1,
        kFlag_CopyAllowed = 0x2, ///< Not while the logic object is being built or destroyed.
        kFlag_Finished = 0x4,    ///< Its owner was killed.
        kFlag_InTransition = 0x8,
        kFlag_SuspendPending = 0x10,
        kFlag_TransitionRequested = 0x80,
        kFlag_HasPostLogicUpdate = 0x8000,
        kFlag_HasStateUpdate = 0x10000,
    };

    explicit GLLogicInstance(GOGameObj* pOwner) : mpOwner(pOwner) {}
    /// Of the same class and with the same settings, but not constructed.
    GLLogicInstance(GOGameObj* pOwner, const GLLogicInstance& source);
    GLLogicInstance(const GLLogicInstance&) = delete;
    ~GLLogicInstance();

    bool Load(LDChunk& chunk, BUStream& stream);

    // Without a logic object, as for a class that the module lacks, the others do nothing.
    void Construct(const BaseArgs* pArgs);
    void Init();
    void PostInit();
    void Activate(ActivationFlags_e uiFlags);
    void Deactivate(ActivationFlags_e uiFlags);
    void StopUpdating();
    u32 SendMessage(u32 uiMessage, void* pData);
    void Terminate();

    /// Transition, then UpdateState if it should. `fDeltaT` has the engine's time scale in it.
    void Update(float fDeltaT, float fEngineTimeScale, float fPackageTimeScale);
    void Transition();
    [[nodiscard]] bool ShouldUpdate(float fDeltaT, float fEngineTimeScale, float fPackageTimeScale,
                                    float& fOutDeltaT);
    void UpdateState(float fDeltaT);
    void UpdatePostLogicState(float fDeltaT);
    void ForceModuleTransition();

    void SetUpdateFrequency(const CMUpdateFrequencyParams& params);
    [[nodiscard]] CMUpdateFrequencyParams GetUpdateFrequency() const;

    /// Whether any of these flags is set.
    [[nodiscard]] bool HasFlag(u32 uiFlags) const { return (muiFlags & uiFlags) != 0; }

    GOGameObj* mpOwner;
    BaseObject* mpBaseObject = nullptr;
    u32 muiFlags = 0;
    u8 muiJobDepGroup = MTJob::kNoGroup;
    u16 muiJobDepGroupMask = 0;
    GLLogicEntry* mpEntry = nullptr;    ///< Its place among those that the manager updates.
    GLLogicInstance* mpNext = nullptr;  ///< Of the same owner.
    RZLogicCode* mpLogicCode = nullptr; ///< With a usage, since it holds the state table.

private:
    template <class Code>
    void RunLogic(const char* pszCall, Code code);
    template <class Change>
    void ChangeStates(Change change);

    void HandleStateTransition();
    void Suspend();
    [[nodiscard]] bool CanRun() const;
    [[nodiscard]] bool IsDelayOver(float& fDeltaT);

    BUOwned<GEUpdateFrequencyData> mpUpdateFrequency; ///< Null: every frame.
    GLParamBlock* mpArgs = nullptr;
    u32 muiLogicCodeCRC = 0;
};
