#pragma once

#include "BaseUtils/BUByteReader.h"

class BUStream;
class LDChunk;

/// A byte reader over its own copy of a chunk's payload, as LDChunk::ReadPayload gives it.
///
/// It starts out failed if the bytes could not be had, so decoding needs no test of its own before
/// the closing Ok(). Spans taken from it end with it. Small payloads cost no allocation.
class LDPayload : public BUByteReader {
public:
    LDPayload(const LDPayload&) = delete;
    LDPayload& operator=(const LDPayload&) = delete;
    ~LDPayload() { delete[] mpLarge; }

    /// The layout version in the chunk's header.
    [[nodiscard]] u16 Version() const { return muiVersion; }

private:
    friend class LDChunk;

    LDPayload() { Require(false); }
    LDPayload(const LDChunk& chunk, BUStream& stream, size_t uiSize);

    u8* mpLarge = nullptr;
    u16 muiVersion = 0;
    u8 mSmall[512];
};
