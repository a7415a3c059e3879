/*
 * Holds the paths for seeking and for transfers that the inline methods cannot finish within the
 * current window. They use up the window, ask the concrete stream for another through UpdateBuf or
 * FlushBuf, and take one that is still empty as the end. Those calls may replace the buffer and
 * the position, so the window fields are read afresh after each.
 */
#include "BaseUtils/Stream/BUStream.h"

#include <algorithm>

u64 BUStream::SetPos(u64 uiPos, Ori origin)
{
    if (origin == kFromCurrent)
        uiPos += GetPos();
    // A size of 0 sets no limit here.
    if ((muiAccess & kR) && muiSize != 0)
        uiPos = std::min(uiPos, muiSize);

    // The window's end is outside it: with 65536 bytes from 65536, position 131071 only moves the
    // offset, but 131072 needs the concrete stream.
    if (uiPos >= muiBufStartPos && uiPos - muiBufStartPos < muiCurBufSize)
        muiCurBufPos = static_cast<u32>(uiPos - muiBufStartPos);
    else
        SetPos(uiPos);
    return GetPos();
}

/// Refills an empty window, and fails the stream if that brings nothing.
bool BUStream::RequireByte()
{
    if (Remaining() == 0)
        UpdateBuf(true, kCurrentPos);
    if (Remaining() == 0)
        mbFailed = true;
    return Remaining() != 0;
}

/// Assembles a value that may straddle two windows.
u32 BUStream::ReadBytewise(u32 uiWidth)
{
    u32 uiValue = 0;
    for (u32 i = 0; i < uiWidth; ++i) {
        if (!RequireByte())
            return 0;
        // Take fetches the next window itself when it uses the last byte, so 0x12 ending one
        // window and 0x34 opening the next give 0x1234.
        uiValue = uiValue << 8 | Take<u8>();
    }
    return uiValue;
}

s8 BUStream::ReadInt8NotInline()
{
    return static_cast<s8>(ReadBytewise(sizeof(s8)));
}

s16 BUStream::ReadInt16BufEnd()
{
    return static_cast<s16>(ReadBytewise(sizeof(s16)));
}

s32 BUStream::ReadInt32BufEnd()
{
    return static_cast<s32>(ReadBytewise(sizeof(s32)));
}

u32 BUStream::ReadNotInline(void* pDest, u32 uiSize)
{
    if (Remaining() == 0)
        UpdateBuf(true, kCurrentPos);

    u32 uiCopied = 0;
    while (uiCopied < uiSize) {
        if (Remaining() == 0) {
            // An empty window before the known size means a lost read; at the size it is the
            // ordinary end.
            mbFailed |= GetPos() < muiSize;
            break;
        }
        const u32 uiCount = std::min(Remaining(), uiSize - uiCopied);
        if (pDest)
            std::memcpy(static_cast<u8*>(pDest) + uiCopied, mpCurBuf + muiCurBufPos, uiCount);
        muiCurBufPos += uiCount;
        uiCopied += uiCount;
        if (Remaining() == 0)
            UpdateBuf(uiCopied < uiSize, kCurrentPos);
    }
    return uiCopied;
}

u32 BUStream::ReadText(void* pDest, u32 uiSize)
{
    u32 uiStored = 0;
    // The loop counts bytes consumed, not stored. Unlike ReadNotInline, running out here fails the
    // stream, through RequireByte.
    for (u32 i = 0; i < uiSize && RequireByte(); ++i) {
        const char c = Take<char>();
        if (c != '\r')
            static_cast<char*>(pDest)[uiStored++] = c;
    }
    return uiStored;
}

u32 BUStream::WriteNotInline(const void* pSource, u32 uiSize)
{
    u32 uiWritten = 0;
    while (uiWritten < uiSize) {
        // A window that was filled exactly is flushed only when more bytes arrive.
        if (Remaining() == 0)
            FlushBuf(true);
        if (Remaining() == 0) {
            mbFailed = true;
            break;
        }
        const u32 uiCount = std::min(Remaining(), uiSize - uiWritten);
        std::memcpy(mpCurBuf + muiCurBufPos, static_cast<const u8*>(pSource) + uiWritten, uiCount);
        muiCurBufPos += uiCount;
        uiWritten += uiCount;
        UpdateSize();
    }
    return uiWritten;
}

void BUStream::Write8NotInline(s8 iValue)
{
    if (WriteNotInline(&iValue, 1) == 1 && Remaining() == 0)
        FlushBuf(false);
}

u32 BUStream::WriteText(const void* pSource, u32 uiSize)
{
    const char* pText = static_cast<const char*>(pSource);
    u32 uiInserted = 0;
    for (u32 i = 0; i < uiSize; ++i) {
        // "a\nb" goes out as four bytes and returns 4, while "\r\n" passes unchanged.
        if (pText[i] == '\n' && (i == 0 || pText[i - 1] != '\r')) {
            Write8('\r');
            ++uiInserted;
        }
        Write8(pText[i]);
    }
    return uiSize + uiInserted;
}
