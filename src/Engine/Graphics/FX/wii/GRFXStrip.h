#pragma once

#include "Engine/Graphics/wii/GRVertexBuffer_wii.h"

/// One indexed triangle strip built in the GPU's ring for a single draw: a display list that names
/// each vertex once for every attribute, and the vertex array after it. Main thread only.
///
///     GRFXStrip strip;
///     if (!strip.Begin(uiIndices, uiAttributes, uiVertexBytes))
///         return; // No room: this draw is skipped.
///     strip.Index(...); strip.EndIndices(); GEWriteGatherPipe::Push(...); strip.EndVertices();
///     ... set up the state ...; strip.Draw(iFormat);
class GRFXStrip {
public:
    GRFXStrip() = default;
    GRFXStrip(const GRFXStrip&) = delete;
    GRFXStrip& operator=(const GRFXStrip&) = delete;
    ~GRFXStrip();

    [[nodiscard]] static constexpr u32 ListSize(u32 uiIndices, u32 uiAttributes)
    {
        return (kHeaderSize + uiIndices * uiAttributes * 2 + 31) / 32 * 32;
    }

    /// False, with nothing open, when the ring cannot hold it.
    [[nodiscard]] bool Begin(u32 uiIndexCount, u32 uiAttributes, u32 uiVertexBytes);
    void Index(u16 uiVertex);
    /// Pads the list; the vertices follow.
    void EndIndices();
    /// Pads the vertices and gives the pipe back to the GPU, so that state can be set.
    void EndVertices();
    /// Calls the list; the room goes back when the strip ends.
    void Draw(s32 iVertexFormat);

private:
    static constexpr u32 kHeaderSize = 4;

    u8* mpAlloc = nullptr;
    u32 muiListSize = 0;
    u32 muiTotalSize = 0;
    u32 muiAttributes = 0;
    bool mbRedirected = false;
};
