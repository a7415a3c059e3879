#include "Platform/Host/HostCrash.h"

#include "Platform/Host/HostExit.h"

#include <csignal>
#include <cstdint>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <exception>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <typeinfo>
#include <ucontext.h>
#include <unistd.h>

HostLogicContext gHostLogicContext;

namespace {

constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

/// Room for the report's handler, the host's symbol lookup and the kernel's frame, with AVX-512
/// state, many times over.
constexpr size_t kSignalStackSize = size_t{64} << 10;

struct NotedModule {
    char szName[128] = {};
    const void* pBase = nullptr;
};
NotedModule sModule;

/// The module that the host's linker links now, if any.
struct LinkedModule {
    const char* pszName = nullptr;
    const char* pszHostPath = nullptr;
};
LinkedModule sLinking;

/// The handlers that were there before, which a sanitizer's build has: they get a fault of the
/// engine's own after the line is written, and report it in their own way.
struct sigaction sPrevious[std::size(kFaults)];

const HostSignalStack* spMainStack = nullptr;

/// One line, built without the heap or stdio, which a signal handler may not use.
class Line {
public:
    Line& Add(const char* psz)
    {
        while (*psz && muiLength < sizeof(mszText) - 1)
            mszText[muiLength++] = *psz++;
        return *this;
    }
    Line& Hex(uintptr_t uiValue)
    {
        char szDigits[2 + 16 + 1] = "0x";
        int iCount = 0;
        char szReversed[16];
        do {
            szReversed[iCount++] = "0123456789abcdef"[uiValue & 0xF];
            uiValue >>= 4;
        } while (uiValue);
        for (int i = 0; i < iCount; ++i)
            szDigits[2 + i] = szReversed[iCount - 1 - i];
        szDigits[2 + iCount] = '\0';
        return Add(szDigits);
    }
    Line& Decimal(u32 uiValue)
    {
        char szDigits[11];
        char* p = szDigits + sizeof(szDigits);
        *--p = '\0';
        do {
            *--p = static_cast<char>('0' + uiValue % 10);
            uiValue /= 10;
        } while (uiValue);
        return Add(p);
    }
    void Write()
    {
        mszText[muiLength++] = '\n';
        for (size_t uiDone = 0; uiDone < muiLength;) {
            const ssize_t iWritten = write(STDERR_FILENO, mszText + uiDone, muiLength - uiDone);
            if (iWritten <= 0)
                return;
            uiDone += static_cast<size_t>(iWritten);
        }
    }

private:
    char mszText[1024];
    size_t muiLength = 0;
};

const char* SignalName(int iSignal)
{
    switch (iSignal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    default: return "a signal";
    }
}

bool IsInModule(const void* pCode)
{
    Dl_info info{};
    return sModule.pBase && pCode && dladdr(pCode, &info) && info.dli_fbase == sModule.pBase;
}

/// Where code lies, as the host's linker knows it: the module's name or the file's, the offset
/// in it, and the nearest symbol that the file exports, if any.
void AddPlace(Line& line, const void* pCode)
{
    Dl_info info{};
    if (!dladdr(pCode, &info) || !info.dli_fbase) {
        line.Hex(reinterpret_cast<uintptr_t>(pCode));
        return;
    }
    if (info.dli_fbase == sModule.pBase) {
        line.Add(sModule.szName);
    } else if (sLinking.pszName && info.dli_fname &&
               std::strcmp(info.dli_fname, sLinking.pszHostPath) == 0) {
        line.Add(sLinking.pszName);
    } else {
        const char* pszSlash = info.dli_fname ? std::strrchr(info.dli_fname, '/') : nullptr;
        line.Add(pszSlash ? pszSlash + 1 : (info.dli_fname ? info.dli_fname : "?"));
    }
    line.Add("+").Hex(reinterpret_cast<uintptr_t>(pCode) -
                      reinterpret_cast<uintptr_t>(info.dli_fbase));
    if (info.dli_sname)
        line.Add(" ").Add(info.dli_sname);
}

void AddContext(Line& line)
{
    const HostLogicContext& context = gHostLogicContext;
    if (!context.pszClass)
        return;
    line.Add(", while logic class ").Add(context.pszClass).Add(" ran ");
    line.Add(context.pszCall ? context.pszCall : "");
    if (context.uiState != HostLogicContext::kNoState)
        line.Add(" of state ").Decimal(context.uiState);
    if (context.pCode) {
        line.Add(" (");
        AddPlace(line, context.pCode);
        line.Add(")");
    }
}

/// " with SIGSEGV at address 0x8 in ld-linux-x86-64.so.2+0xdf24".
void AddFault(Line& line, int iSignal, const siginfo_t* pInfo, const void* pCode)
{
    line.Add(" with ").Add(SignalName(iSignal));
    if (iSignal == SIGSEGV || iSignal == SIGBUS)
        line.Add(" at address ").Hex(reinterpret_cast<uintptr_t>(pInfo->si_addr));
    line.Add(" in ");
    AddPlace(line, pCode);
}

void OnFault(int iSignal, siginfo_t* pInfo, void* pContext)
{
    const auto* pUser = static_cast<const ucontext_t*>(pContext);
    const void* pCode = reinterpret_cast<const void*>(pUser->uc_mcontext.gregs[REG_RIP]);

    Line line;
    line.Add("tarrow: ");
    if (sLinking.pszName) {
        // The linker's own state is half made, so nothing may look at it after this line, and a
        // sanitizer's report of it would only add a fault of its own.
        line.Add("cannot load the logic module ").Add(sLinking.pszName).Add(": linking it crashed");
        AddFault(line, iSignal, pInfo, pCode);
        line.Write();
        _exit(kHostExit_Failure);
    }
    const bool bInModule = IsInModule(pCode);
    if (bInModule)
        line.Add("the logic module ").Add(sModule.szName).Add(" crashed");
    else
        line.Add("the engine crashed");
    AddFault(line, iSignal, pInfo, pCode);
    AddContext(line);
    line.Write();

    // The engine's own faults go on to a sanitizer, whose report says more; the module's end here.
    const bool bEngine = !bInModule && !gHostLogicContext.pszClass;
    for (size_t i = 0; bEngine && i < std::size(kFaults); ++i) {
        const auto& previous = sPrevious[i];
        const bool bHandled = previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN;
        if (kFaults[i] == iSignal && bHandled) {
            // Put back, the fault comes again as the instruction is retried, and they report it.
            sigaction(iSignal, &previous, nullptr);
            return;
        }
    }
    _exit(kHostExit_Failure);
}

std::string Demangled(const char* pszName)
{
    int iStatus = -1;
    const std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(pszName, nullptr, nullptr, &iStatus), &std::free);
    return iStatus == 0 && readable ? readable.get() : pszName;
}

/// What the exception in flight is: its type, and its message when it has one.
std::string DescribeException()
{
    const std::type_info* pType = abi::__cxa_current_exception_type();
    if (!pType)
        return "nothing";
    std::string description = Demangled(pType->name());
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& exception) {
        description += std::string(" (\"") + exception.what() + "\")";
    } catch (...) {
    }
    return description;
}

[[noreturn]] void OnTerminate()
{
    Line line;
    line.Add("tarrow: ");
    if (sLinking.pszName) {
        line.Add("cannot load the logic module ").Add(sLinking.pszName).Add(": linking it threw ");
        line.Add(DescribeException().c_str()).Add(", which nothing caught").Write();
        _exit(kHostExit_Failure);
    }
    if (gHostLogicContext.pszClass)
        line.Add("the logic module ").Add(sModule.szName[0] ? sModule.szName : "?");
    else
        line.Add("the engine");
    line.Add(" threw ").Add(DescribeException().c_str()).Add(", which nothing caught");
    AddContext(line);
    line.Write();
    _exit(kHostExit_Failure);
}

} // namespace

HostSignalStack::HostSignalStack()
{
    mpStack =
        mmap(nullptr, kSignalStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mpStack == MAP_FAILED) {
        // Without it, an overflow ends with the bare signal, and all else is reported as ever.
        mpStack = nullptr;
        return;
    }
    const stack_t stack = {.ss_sp = mpStack, .ss_flags = 0, .ss_size = kSignalStackSize};
    mbInstalled = sigaltstack(&stack, &mPrevious) == 0;
}

HostSignalStack::~HostSignalStack()
{
    if (mbInstalled) {
        // One that was disabled before has no size to put back; disabling is what it asks.
        stack_t previous = mPrevious;
        if (previous.ss_flags & SS_DISABLE)
            previous = {.ss_sp = nullptr, .ss_flags = SS_DISABLE, .ss_size = 0};
        sigaltstack(&previous, nullptr);
    }
    if (mpStack)
        munmap(mpStack, kSignalStackSize);
}

void HostInstallCrashReport()
{
    // The main thread's lives as long as the program, as its handler may run to the last.
    spMainStack = new HostSignalStack;

    struct sigaction action = {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kFaults); ++i)
        sigaction(kFaults[i], &action, &sPrevious[i]);
    std::set_terminate(OnTerminate);
}

void HostNoteLogicModule(const char* pszName, const void* pAnyCode)
{
    Dl_info info{};
    if (!dladdr(pAnyCode, &info))
        return;
    std::strncpy(sModule.szName, pszName, sizeof(sModule.szName) - 1);
    sModule.pBase = info.dli_fbase;
}

HostScopedModuleLink::HostScopedModuleLink(const char* pszName, const char* pszHostPath)
{
    sLinking = {pszName, pszHostPath};
}

HostScopedModuleLink::~HostScopedModuleLink()
{
    sLinking = {};
}
