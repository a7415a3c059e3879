#pragma once

#include "API/APILogicTypes.h"
#include "API/LogicState.h"

#include <cstddef>

struct BaseArgs;

/// What kind of logic object is being built. Any other value is the CRC of a module's name, and all
/// modules of that name share one state table.
enum ModuleCRC_e : u32 {
    kModuleCRC_Generic = 0xFFFFFFFE, ///< A module with a state table of its own.
    kModuleCRC_NotAModule = 0xFFFFFFFF,
};

struct ActivateParams {
    u32 uiStructId = 0;
    u32 uiSizeof = sizeof(ActivateParams);
    ActivationFlags_e uiFlags = kActivationFlag_None;
};
static_assert(sizeof(ActivateParams) == 12);

struct DeactivateParams {
    u32 uiStructId = 0;
    u32 uiSizeof = sizeof(DeactivateParams);
    ActivationFlags_e uiFlags = kActivationFlag_None;
};
static_assert(sizeof(DeactivateParams) == 12);

/// One concurrent slot of a logic object. It runs a state, a module or nothing.
struct BaseObjectStateInfo {
    static constexpr u8 kNoState = 255;
    enum Flags_e : u8 {
        kFlag_None = 0,
        kFlag_Requested = 0x1, ///< Tells a request for nothing from no request.
    };

    u8 uiCurrentState = kNoState;
    u8 uiNextState = kNoState;
    Flags_e uiStateFlags = kFlag_None;
    BaseObject* pCurrentModule = nullptr;
    BaseObject* pNextModule = nullptr;
};
API_FLAG_OPERATORS(BaseObjectStateInfo::Flags_e)
static_assert(offsetof(BaseObjectStateInfo, uiStateFlags) == 2);

/// The base of every logic class: a machine of nested states, with one or more concurrent slots.
///
/// It only records requests. The engine carries them out before the object's next update, leaving
/// states from the leaf up to the common ancestor and entering them downwards. An exit function is
/// told the state to come, an enter function the state before. States and slots that are out of
/// range are ignored, and read as none.
///
/// A module is another logic object whose states run in a slot's place. It stays its maker's, and
/// must outlive its time in the slot.
class BaseObject {
public:
    static constexpr u32 kNoState = BaseObjectStateInfo::kNoState;
    static constexpr u32 kCurrentSlot = 0xFFFFFFFF;

    explicit BaseObject(u32 uiStateCount = 0, ModuleCRC_e eModuleCRC = kModuleCRC_NotAModule,
                        u32 uiConcurrentStateCount = 1);
    BaseObject(const BaseObject&) = delete;
    BaseObject& operator=(const BaseObject&) = delete;

    // The order of the virtual functions is part of the interface with the logic module.
    virtual ~BaseObject();
    /// On the loading thread, once all logic objects of the package exist.
    virtual void Init();
    /// On the main thread, once all of them have had Init.
    virtual void PostInit();
    virtual void OnModuleRegistered();
    virtual void OnModuleUnregistered();
    virtual void Activate(const ActivateParams& params);
    virtual void Deactivate(const DeactivateParams& params);
    /// Returns 0 for a message that it does not handle.
    virtual u32 HandleMessage(u32 uiMessage, void* pData);
    virtual void GLExposeClassMembers(bool bExpose);
    virtual const void* GLGetClassPtrMembersInfos();
    virtual void LinkUpdateGO(const BaseArgs* /*pArgs*/) {}

    /// A parent that is the state itself or lies below it counts as none.
    void SetStateFn(u32 uiState, LogicState::UpdateFn pStateFn,
                    LogicState::TransitionFn pEnterFn = nullptr,
                    LogicState::TransitionFn pExitFn = nullptr,
                    LogicState::UpdateFn pPostLogicFn = nullptr,
                    LogicState::UpdateFn pPreFn = nullptr, LogicState::UpdateFn pPostFn = nullptr,
                    u32 uiParentState = kNoState);

    void SetNextState(u32 uiState, u32 uiSlot = kCurrentSlot);
    void SetNextModule(BaseObject* pModule, u32 uiSlot = kCurrentSlot);
    void SetNextModuleNow(BaseObject* pModule, u32 uiSlot = kCurrentSlot);

    [[nodiscard]] u32 GetNextState(u32 uiSlot = kCurrentSlot) const;
    [[nodiscard]] u32 GetCurrentState(u32 uiSlot = kCurrentSlot) const;
    [[nodiscard]] BaseObject* GetNextModule(u32 uiSlot = kCurrentSlot) const;
    [[nodiscard]] BaseObject* GetCurrentModule(u32 uiSlot = kCurrentSlot) const;
    [[nodiscard]] u32 GetCurrentConcurrentStateIndex() const;
    [[nodiscard]] u32 GetStateCount() const;
    [[nodiscard]] u32 GetConcurrentStateCount() const;

    /// An object with one slot answers with it, whatever the index.
    [[nodiscard]] const BaseObjectStateInfo* GetStateInfo(u32 uiSlot) const
    {
        if (muiConcurrentStateCount == 1)
            return &mSingleStateInfo;
        if (uiSlot == kCurrentSlot)
            uiSlot = muiCurrentConcurrentStateIndex;
        return uiSlot < muiConcurrentStateCount ? &mpStateInfoArray[uiSlot] : nullptr;
    }
    [[nodiscard]] BaseObjectStateInfo* GetStateInfo(u32 uiSlot)
    {
        return const_cast<BaseObjectStateInfo*>(
            static_cast<const BaseObject*>(this)->GetStateInfo(uiSlot));
    }

private:
    friend class GLStateMachine;

    enum Flags_e : u8 {
        kFlag_None = 0,
        kFlag_Module = 0x4,
        kFlag_SharedStates = 0x10,
        kFlag_Running = 0x20, ///< An instance or a slot runs it, so no other slot can.
    };
    API_FRIEND_FLAG_OPERATORS(Flags_e)

    void CreateStates(u32 uiStateCount, ModuleCRC_e eModuleCRC);
    bool Request(u32 uiState, BaseObject* pModule, u32 uiSlot);
    [[nodiscard]] const BaseObjectStateInfo& ReadStateInfo(u32 uiSlot) const;
    /// Whether the first state is the second or lies below it.
    [[nodiscard]] bool IsStateWithin(u32 uiState, u32 uiAncestor) const;

    LogicState* mpStates = nullptr;
    Flags_e muiFlags = kFlag_None;
    u8 muiStateCount = 0;
    u8 muiConcurrentStateCount = 1;
    u8 muiCurrentConcurrentStateIndex = 0;
    union {
        BaseObjectStateInfo mSingleStateInfo{};
        BaseObjectStateInfo* mpStateInfoArray;
    };
};

/// A state function of a derived class, in the form that SetStateFn takes.
template <class Class, class Argument>
constexpr auto StateFn(void (Class::*pFn)(Argument))
{
    return static_cast<void (BaseObject::*)(Argument)>(pFn);
}
