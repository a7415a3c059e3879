#pragma once

#include "Platform/GX/GXPipe.h"

/// Typed writes to the GPU's command port, which can be pointed at memory to build big-endian
/// display data there. Made by the engine root; main thread only.
class GEWriteGatherPipe {
public:
    /// Writes each value at the width of its type.
    template <class... T>
    static void Push(T... values)
    {
        (GXWrite(values), ...);
    }

    /// Nothing may be drawn until Restore.
    void Redirect(void* pAddr, u32 uiSize);
    void Restore();

    void* mAddr = nullptr;
    u32 muiSize = kNotRedirected;

private:
    static constexpr u32 kNotRedirected = ~0u;
};

inline GEWriteGatherPipe* gpGEWGP = nullptr;
