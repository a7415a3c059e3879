#pragma once

#include "Platform/Types.h"

#include <csignal>

/// What the engine runs of the logic module just now, so that a crash can name it. The engine
/// writes it around each call into the module. One record serves all threads, as only one of them
/// runs at a time and each call puts back the record that it found. Pointers are to texts and code
/// that outlive the call.
struct HostLogicContext {
    static constexpr u32 kNoState = ~0u;

    const char* pszClass = nullptr; ///< The logic class whose code runs; null: none.
    const char* pszCall = nullptr;  ///< What the engine called, as "its update function".
    const void* pCode = nullptr;    ///< The function's code, when it is known.
    u32 uiState = kNoState;         ///< The state whose function runs, if any.
};

extern HostLogicContext gHostLogicContext;

/// Sets the context for its lifetime, and puts the one before it back.
class HostScopedLogicContext {
public:
    explicit HostScopedLogicContext(const HostLogicContext& context) : mSaved(gHostLogicContext)
    {
        gHostLogicContext = context;
    }
    ~HostScopedLogicContext() { gHostLogicContext = mSaved; }
    HostScopedLogicContext(const HostScopedLogicContext&) = delete;
    HostScopedLogicContext& operator=(const HostScopedLogicContext&) = delete;

private:
    HostLogicContext mSaved;
};

/// From now on a fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL) or an exception that nothing catches ends
/// the program with status 1 and one line on standard error: what happened, in which module or in
/// the engine, and what of the logic ran. Main thread, once, before other threads start; the main
/// thread keeps a signal stack of its own for its life.
void HostInstallCrashReport();

/// An alternate stack for the calling thread's signals, so that a fault that comes of a stack
/// overflow can still be reported. Each thread that may run logic holds one while it runs; the
/// stack that was there before (a sanitizer's) is put back when it ends.
class HostSignalStack {
public:
    HostSignalStack();
    ~HostSignalStack();
    HostSignalStack(const HostSignalStack&) = delete;
    HostSignalStack& operator=(const HostSignalStack&) = delete;

private:
    void* mpStack = nullptr;
    bool mbInstalled = false;
    stack_t mPrevious{};
};

/// Names the module that a crash in `pAnyCode`'s object is reported under, as "L:/gamelogic.rso".
/// The text is copied; a name too long is cut.
void HostNoteLogicModule(const char* pszName, const void* pAnyCode);

/// While it lives, a fault or an exception that nothing catches is reported as the failure to load
/// the module that it names, since the host's linker and the module's static constructors run now:
/// "cannot load the logic module L:/gamelogic.rso: linking it crashed with SIGSEGV ...", status 1.
/// `pszHostPath` is the path under which the host's linker knows the module. Both texts must
/// outlive it. Main thread, one at a time.
class HostScopedModuleLink {
public:
    HostScopedModuleLink(const char* pszName, const char* pszHostPath);
    ~HostScopedModuleLink();
    HostScopedModuleLink(const HostScopedModuleLink&) = delete;
    HostScopedModuleLink& operator=(const HostScopedModuleLink&) = delete;
};
