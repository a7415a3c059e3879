#pragma once

#include "Platform/Online/zrBitBuffer.h"

#include <span>
#include <vector>

/// One message between consoles: a 16-bit type and up to `kMaxPayloadSize` bytes. Immutable once
/// sent; shared by reference. Main thread only.
class zrMessage : public zrReferencable {
public:
    static constexpr u32 kMaxPayloadSize = 64 * 1024;

    /// A message over a copy of `uiSize` bytes (the copy flag, deleter and flags of the console's
    /// form are accepted and ignored: the kit always copies).
    zrMessage(u16 uiType, const void* pPayload, u32 uiSize, bool bCopy = true,
              void* pDeleter = nullptr, u32 uiFlags = 0);
    /// An empty message to `append` to.
    zrMessage(u16 uiType, bool bReserved);

    [[nodiscard]] u16 getType() const { return muiType; }
    [[nodiscard]] const u8* getPayload() const { return mPayload.data(); }
    [[nodiscard]] u32 getPayloadSize() const { return u32(mPayload.size()); }
    [[nodiscard]] std::span<const u8> getBytes() const { return mPayload; }
    /// False, and the message unchanged, when the payload would pass the largest size.
    [[nodiscard]] bool append(const void* pData, u32 uiSize);
    /// The payload read as a bit buffer.
    [[nodiscard]] zrReference<zrBitBuffer> getBitBuffer() const;

private:
    std::vector<u8> mPayload;
    u16 muiType = 0;
};
