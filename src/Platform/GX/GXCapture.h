#pragma once

#include "Platform/GX/GXCommandList.h"
#include "Platform/GX/GXState.h"

#include <optional>
#include <vector>

class GXMesh;
class GXProgram;
class GXTextureCache;

/// What a capture weighs in place of carrying it out: the bytes of every command, draw and copy,
/// with the state and memory that each would read, joined into one digest at the end. Internal to
/// the layer; owned by the device, drawing thread only.
class GXCapture {
public:
    void Begin(const GXState& state);
    [[nodiscard]] std::optional<GXDigest> End();

    [[nodiscard]] bool IsOpen() const { return mbOpen; }
    [[nodiscard]] const GXState& GetStateAtBegin() const { return mStateAtBegin; }
    /// The running count of refusals when the capture began.
    [[nodiscard]] u64 GetRefusalsAtBegin() const { return muiRefusalsAtBegin; }

    /// The bytes of the pipe's commands or of a display list, as they are about to be parsed.
    void AddCommands(GXBytes bytes);
    /// The state as the draw would find it, with the program that it would draw with.
    void AddDraw(const GXCommand& command, const GXState& state, const GXMesh& mesh,
                 const GXProgram& program, GXTextureCache& textures);
    void AddCopy(const void* pDestination, bool bClear, const GXCopyState& copy, bool bHasAlpha);
    void AddFill(const GXRect& rect, GXColor color, u32 uiDepth);

    /// Something was carried out after all: the capture has no digest.
    void Spoil() { mbSpoiled = true; }

private:
    /// The object bytes of numbers, enumerators and records without padding.
    template <class T>
    void Add(const T& value);
    void AddRow(const GXRow& row);
    void AddRaster(const GXRasterState& raster);
    void AddTexture(const GXTexObj& texture, GXTextureCache& textures);

    std::vector<u8> mBytes;
    std::vector<const void*> mCopiedTo; ///< Texels that are this capture's own copies.
    GXState mStateAtBegin;
    u64 muiRefusalsAtBegin = 0;
    bool mbOpen = false;
    bool mbSpoiled = false;
};
