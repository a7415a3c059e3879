#pragma once

// The write-gather pipe: big-endian values go either to the GPU as commands, or into memory.
// Main thread only.

#include "Platform/BigEndian.h"
#include "Platform/GX/GXEnums.h"

/// Where the pipe's next byte goes.
struct GXPipeCursor {
    u8* pNext;
    u8* pEnd;
};
extern GXPipeCursor gGXPipe;

/// The slow path of GXWrite. False when the memory that the pipe is redirected to is full.
bool GXMakePipeRoom();

/// Writes one integer, enumerator or float, as wide as its type.
template <class T>
void GXWrite(T value)
{
    static_assert(sizeof(T) <= 4);
    if (size_t(gGXPipe.pEnd - gGXPipe.pNext) < sizeof(T) && !GXMakePipeRoom()) [[unlikely]]
        return;
    StoreBigEndian(gGXPipe.pNext, value);
    gGXPipe.pNext += sizeof(T);
}

template <class... T>
requires(sizeof...(T) > 1) void GXWrite(T... values)
{
    (GXWrite(values), ...);
}

/// Starts a primitive. Exactly that many vertices must be written before any other GX call.
inline void GXBegin(GXPrimitive primitive, GXVtxFmt format, u16 uiVertexCount)
{
    GXWrite(u8(u8(primitive) | u8(format)), uiVertexCount);
}

/// Sends what is written from now on into memory. What does not fit is dropped with a warning.
void GXRedirectWriteGatherPipe(void* pTarget, u32 uiSize);
void GXRestoreWriteGatherPipe();
