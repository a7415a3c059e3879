/*
 * Builds a message's payload as its own copy, within the size limit.
 */
#include "Platform/Online/zrMessage.h"

#include <algorithm>

zrMessage::zrMessage(u16 uiType, const void* pPayload, u32 uiSize, bool, void*, u32)
    : muiType(uiType)
{
    const auto* pBytes = static_cast<const u8*>(pPayload);
    // A null payload gives an empty message; 70000 bytes are cut to 65536.
    const u32 uiKept = pBytes ? std::min(uiSize, kMaxPayloadSize) : 0;
    mPayload.assign(pBytes, pBytes + uiKept);
}

zrMessage::zrMessage(u16 uiType, bool) : muiType(uiType) {}

bool zrMessage::append(const void* pData, u32 uiSize)
{
    // Summed in 64 bits: in 32, 16 + 0xFFFFFFF0 would wrap to 0 and pass.
    if (u64(mPayload.size()) + uiSize > kMaxPayloadSize)
        return false;
    const auto* pBytes = static_cast<const u8*>(pData);
    mPayload.insert(mPayload.end(), pBytes, pBytes + uiSize);
    return true;
}

zrReference<zrBitBuffer> zrMessage::getBitBuffer() const
{
    return zrReference<zrBitBuffer>(new zrBitBuffer(std::span<const u8>(mPayload)));
}
