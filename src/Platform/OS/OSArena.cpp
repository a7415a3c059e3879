/*
 * Reserves one anonymous mapping for both RAM arenas and derives all four bounds from its base, so
 * the end of MEM1 is also the start of MEM2.
 */
#include "Platform/OS/OSArena.h"

#include "Platform/Host/HostExit.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>

namespace {

// With the same addresses in every run, whatever is hashed or sorted by address repeats too.
constexpr std::uintptr_t kPreferredBase = 0x2000'0000'0000;

u8* GetBase()
{
    if (!gpOSArenaBase) {
        // Without MAP_FIXED the address is only a hint: the kernel may place the mapping
        // elsewhere, so the result has to be kept.
        void* pBase =
            mmap(reinterpret_cast<void*>(kPreferredBase), kOSArenasSize, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (pBase == MAP_FAILED)
            HostFatal("cannot map the console's memory: %s", std::strerror(errno));
        gpOSArenaBase = static_cast<u8*>(pBase);
    }
    return gpOSArenaBase;
}

} // namespace

u8* OSGetMEM1ArenaLo()
{
    return GetBase();
}

u8* OSGetMEM1ArenaHi()
{
    return GetBase() + kOSMEM1Size;
}

u8* OSGetMEM2ArenaLo()
{
    return OSGetMEM1ArenaHi();
}

u8* OSGetMEM2ArenaHi()
{
    return GetBase() + kOSArenasSize;
}
