/*
 * Keeps a logic object's table of states and the slots that run them. The constructor sizes both,
 * SetStateFn fills the table, and the setters funnel through Request, which writes the wish into a
 * slot and notifies the engine through gpAPILogic. No state function is called here. The getters
 * read the same slots back through ReadStateInfo.
 */
#include "API/BaseObject.h"

#include "API/APILogic.h"
#include "API/LogicModule.h"

#include <algorithm>
#include <memory>

// Null until assigned, and called here without a test, so they must be set before a module or an
// object with several slots is built.
void* (*gNewFn)(size_t) = nullptr;
LogicState* (*gNewStateArrayFn)(size_t, u32) = nullptr;
void (*gDeleteFn)(void*) = nullptr;

namespace {

/// States and slots are counted in eight bits.
constexpr u32 kMaxCount = 255;

// The raw memory is default-constructed so that member initialisers run; a new slot thus starts at
// kNoState with null modules.
template <class T>
T* NewArray(u32 uiCount)
{
    T* pItems = static_cast<T*>(gNewFn(uiCount * sizeof(T)));
    std::uninitialized_default_construct_n(pItems, uiCount);
    return pItems;
}

} // namespace

BaseObject::BaseObject(u32 uiStateCount, ModuleCRC_e eModuleCRC, u32 uiConcurrentStateCount)
{
    if (eModuleCRC != kModuleCRC_NotAModule)
        muiFlags = kFlag_Module;
    // The cap keeps 255 free for kNoState: a request for 300 states gives 255, numbered 0 to 254.
    if (uiStateCount > 0)
        CreateStates(std::min(uiStateCount, kMaxCount), eModuleCRC);
    // The count tells which union member is live. A count of 0 or 1 leaves the inline slot in use,
    // and only a larger one switches to the array.
    if (uiConcurrentStateCount > 1) {
        muiConcurrentStateCount = std::min(uiConcurrentStateCount, kMaxCount);
        mpStateInfoArray = NewArray<BaseObjectStateInfo>(muiConcurrentStateCount);
    }
}

void BaseObject::CreateStates(u32 uiStateCount, ModuleCRC_e eModuleCRC)
{
    if (eModuleCRC == kModuleCRC_NotAModule) {
        mpStates = gpAPILogic->GetStatePointers(uiStateCount);
    } else if (eModuleCRC == kModuleCRC_Generic) {
        mpStates = NewArray<LogicState>(uiStateCount);
    } else {
        mpStates = gNewStateArrayFn(uiStateCount * sizeof(LogicState), eModuleCRC);
        muiFlags |= kFlag_SharedStates;
    }
    // Without a table the count is 0, so SetStateFn turns away every index before touching
    // mpStates.
    muiStateCount = mpStates ? uiStateCount : 0;
}

BaseObject::~BaseObject()
{
    if (muiConcurrentStateCount > 1)
        gDeleteFn(mpStateInfoArray);
    // Only a generic module owns its table. Its masked flags are 0x4; a shared table gives 0x14
    // and an object that is no module gives 0, so neither is freed.
    if ((muiFlags & (kFlag_Module | kFlag_SharedStates)) == kFlag_Module)
        gDeleteFn(mpStates);
}

void BaseObject::Init() {}
void BaseObject::PostInit() {}
void BaseObject::OnModuleRegistered() {}
void BaseObject::OnModuleUnregistered() {}
void BaseObject::Activate(const ActivateParams&) {}
void BaseObject::Deactivate(const DeactivateParams&) {}
void BaseObject::GLExposeClassMembers(bool) {}

u32 BaseObject::HandleMessage(u32, void*)
{
    return 0;
}

const void* BaseObject::GLGetClassPtrMembersInfos()
{
    return nullptr;
}

void BaseObject::SetStateFn(u32 uiState, LogicState::UpdateFn pStateFn,
                            LogicState::TransitionFn pEnterFn, LogicState::TransitionFn pExitFn,
                            LogicState::UpdateFn pPostLogicFn, LogicState::UpdateFn pPreFn,
                            LogicState::UpdateFn pPostFn, u32 uiParentState)
{
    if (uiState >= muiStateCount)
        return;
    // Keeps the parent chains free of loops, on which IsStateWithin relies to end. If state 1 has
    // parent 0, giving 0 the parent 1 walks 1 to 0, finds a match and stores kNoState.
    if (uiParentState >= muiStateCount || IsStateWithin(uiParentState, uiState))
        uiParentState = kNoState;
    mpStates[uiState] = {.pStateEnterFn = pEnterFn,
                         .pStateExitFn = pExitFn,
                         .pPreStateFn = pPreFn,
                         .pStateFn = pStateFn,
                         .pPostStateFn = pPostFn,
                         .pPostLogicStateFn = pPostLogicFn,
                         .uiParentState = static_cast<u8>(uiParentState)};
}

bool BaseObject::IsStateWithin(u32 uiState, u32 uiAncestor) const
{
    while (uiState != uiAncestor && uiState != kNoState)
        uiState = mpStates[uiState].uiParentState;
    return uiState == uiAncestor;
}

bool BaseObject::Request(u32 uiState, BaseObject* pModule, u32 uiSlot)
{
    // GetStateInfo ignores the index when there is one slot, so this test is what refuses slot 3
    // there.
    if (uiSlot != kCurrentSlot && uiSlot >= muiConcurrentStateCount)
        return false;
    BaseObjectStateInfo& slot = *GetStateInfo(uiSlot);
    // State and module are written together, so a new request replaces both halves of one still
    // waiting in the slot.
    slot.uiNextState = static_cast<u8>(uiState);
    slot.pNextModule = pModule;
    slot.uiStateFlags |= BaseObjectStateInfo::kFlag_Requested;
    gpAPILogic->NotifyObjStateChange();
    return true;
}

void BaseObject::SetNextState(u32 uiState, u32 uiSlot)
{
    // All ones is a common way to write "none"; it has the same low eight bits.
    if (uiState < muiStateCount || uiState == kNoState || uiState == ~0u)
        Request(uiState, nullptr, uiSlot);
}

void BaseObject::SetNextModule(BaseObject* pModule, u32 uiSlot)
{
    Request(kNoState, pModule, uiSlot);
}

void BaseObject::SetNextModuleNow(BaseObject* pModule, u32 uiSlot)
{
    if (Request(kNoState, pModule, uiSlot))
        gpAPILogic->ForceModuleTransition();
}

const BaseObjectStateInfo& BaseObject::ReadStateInfo(u32 uiSlot) const
{
    // Static, because a reference to it is returned; a bad slot therefore reads as state 255 and
    // null modules.
    static constexpr BaseObjectStateInfo kEmpty;
    const BaseObjectStateInfo* pSlot = GetStateInfo(uiSlot);
    return pSlot ? *pSlot : kEmpty;
}

u32 BaseObject::GetNextState(u32 uiSlot) const
{
    return ReadStateInfo(uiSlot).uiNextState;
}

u32 BaseObject::GetCurrentState(u32 uiSlot) const
{
    return ReadStateInfo(uiSlot).uiCurrentState;
}

BaseObject* BaseObject::GetNextModule(u32 uiSlot) const
{
    return ReadStateInfo(uiSlot).pNextModule;
}

BaseObject* BaseObject::GetCurrentModule(u32 uiSlot) const
{
    return ReadStateInfo(uiSlot).pCurrentModule;
}

u32 BaseObject::GetCurrentConcurrentStateIndex() const
{
    return muiCurrentConcurrentStateIndex;
}

u32 BaseObject::GetStateCount() const
{
    return muiStateCount;
}

u32 BaseObject::GetConcurrentStateCount() const
{
    return muiConcurrentStateCount;
}
