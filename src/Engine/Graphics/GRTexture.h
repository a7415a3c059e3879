#pragma once

#include "Platform/Types.h"

class BUStream;
class LDChunk;

/// The GPU's side of a texture, owned by its resource. It reads no image yet.
class GRTexture {
public:
    [[nodiscard]] bool PreLoad(LDChunk&, BUStream&) { return true; }
    [[nodiscard]] bool Load(const LDChunk&, BUStream&, u64, bool&) { return true; }
    void Unload() {}
    void LoadHighQualityTexture(BUStream&, u64, u32) {}
    [[nodiscard]] bool IsDownresable() const { return false; }
};
