// Preloaded into tarrow by scripts/window-speed. It notes the time at which each picture reaches
// the window, and which is the first that is not black. It touches nothing of the engine's: it
// only wraps SDL's buffer swap. The engine ends with _Exit, so each line is written at once.

#include <SDL.h>
#include <SDL_opengl.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long long sllStart = 0; ///< Nanoseconds on the real-time clock; the script gives it.
FILE* spOut = nullptr;
int siSwapCount = 0;
bool sbShownSomething = false;

long long Now(clockid_t clock = CLOCK_REALTIME)
{
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

/// Whether the middle of the picture about to be shown has anything in it.
bool ShowsSomething(SDL_Window* pWindow)
{
    using ReadPixels = void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    static const auto pRead = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
    int iWidth = 0, iHeight = 0;
    SDL_GL_GetDrawableSize(pWindow, &iWidth, &iHeight);
    unsigned char rgba[4] = {};
    pRead(iWidth / 2, iHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return rgba[0] || rgba[1] || rgba[2];
}

__attribute__((constructor)) void Start()
{
    const char* const pszStart = std::getenv("TARROW_SWAP_CLOCK_START");
    sllStart = pszStart ? std::atoll(pszStart) : Now();
    if (const char* const pszFile = std::getenv("TARROW_SWAP_CLOCK"))
        spOut = std::fopen(pszFile, "w");
}

} // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* pWindow)
{
    using Swap = void (*)(SDL_Window*);
    static const auto pSwap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    const bool bFirstPicture = !sbShownSomething && ShowsSomething(pWindow);
    sbShownSomething |= bFirstPicture;
    const long long llBefore = Now();
    pSwap(pWindow);
    if (spOut) {
        // One line a swap, in milliseconds: its number, its end since the start, the CPU time so
        // far of the drawing thread and of the whole process, how long the swap took, and a mark
        // on the first picture.
        const long long llAfter = Now();
        std::fprintf(spOut, "%d %.3f %.3f %.3f %.3f%s\n", siSwapCount++,
                     double(llAfter - sllStart) / 1e6, double(Now(CLOCK_THREAD_CPUTIME_ID)) / 1e6,
                     double(Now(CLOCK_PROCESS_CPUTIME_ID)) / 1e6, double(llAfter - llBefore) / 1e6,
                     bFirstPicture ? " first-picture" : "");
        std::fflush(spOut);
    }
}
