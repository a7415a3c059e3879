#pragma once

#include "Platform/BigEndian.h"

enum BUStreamType_e : u32 {
    BUStreamType_File = 0,
    BUStreamType_Memory = 1,
    BUStreamType_Managed = 2,
};

/// A buffered stream of bytes; numbers in it are big-endian. Belongs to one thread at a time.
///
/// Reads and writes work on a window of the data, and the concrete stream supplies the next window
/// when one is used up. A read that cannot be served gives 0 and leaves the stream failed, so a
/// caller reads a group of values and asks Fail() once.
class BUStream {
public:
    /// Access bits. Those from kCache upwards mean something to the streaming system only.
    enum Acc : u32 {
        kNone = 0,
        kR = 1,
        kW = 2,
        kRW = kR | kW,
        kT = 4,
        kRT = kR | kT,
        kWT = kW | kT,
        kRWT = kRW | kT,
        kCache = 8,
        kRCache = kR | kCache,
        kFetchFirstData = 16,
        kSkipFileHeader = 32,
        kStreamed = 64,
        kIgnoreCompression = 128,
        kOptional = 256,
        kAlwaysOpenNewFile = 512,
    };

    enum Ori : u32 {
        kFromStart = 0,
        kFromCurrent = 1,
    };

    /// A read that the owner expects to make.
    struct OffsetAndSize {
        u64 uiOffset;
        u32 uiSize;
    };

    /// As the position of UpdateBuf: the bytes that follow those consumed.
    static constexpr u64 kCurrentPos = ~u64{0};

    /// If set, is called when a chunk header has been read from a failed stream.
    static inline void (*FailCallback)() = nullptr;

    BUStream(const BUStream&) = delete;
    BUStream& operator=(const BUStream&) = delete;
    virtual ~BUStream() = default;

    [[nodiscard]] virtual bool Fail() const { return mbFailed; }

    /// Shows the next window for reading; an empty one means no more data. `bBlock` is false when
    /// a read ended exactly at the end of the window and nothing is needed yet.
    virtual void UpdateBuf(bool bBlock, u64 uiPos) = 0;

    /// Makes room for writing. `bMore` is false when nothing is left to write just now.
    virtual void FlushBuf(bool bMore) = 0;

    virtual void Close() = 0;

    /// Announces the reads to come, ordered by offset. The list is not copied.
    virtual void SetPredictedOffsets(OffsetAndSize* /*pOffsets*/, u32 /*uiCount*/) {}

    /// Moves the window. Callers normally want the form with an origin, which tries it first.
    virtual u64 SetPos(u64 uiPos) = 0;

    /// A null `pDest` passes over the bytes.
    virtual u32 ReadNotInline(void* pDest, u32 uiSize);

    [[nodiscard]] u64 GetPos() const { return muiBufStartPos + muiCurBufPos; }

    /// Returns the position reached: a stream opened with kR stops at its end.
    u64 SetPos(u64 uiPos, Ori origin);

    s8 ReadInt8()
    {
        return Remaining() > 1 ? static_cast<s8>(mpCurBuf[muiCurBufPos++]) : ReadInt8NotInline();
    }
    s16 ReadInt16() { return Remaining() >= sizeof(s16) ? Take<s16>() : ReadInt16BufEnd(); }
    u16 Read16() { return static_cast<u16>(ReadInt16()); }
    s32 ReadInt32() { return Remaining() >= sizeof(s32) ? Take<s32>() : ReadInt32BufEnd(); }
    float ReadFloat() { return std::bit_cast<float>(ReadInt32()); }

    /// Returns the number of bytes stored. Reaching the end of the data is not a failure.
    u32 Read(void* pDest, u32 uiSize)
    {
        if (muiText)
            return ReadText(pDest, uiSize);
        if (Remaining() <= uiSize)
            return ReadNotInline(pDest, uiSize);
        std::memcpy(pDest, mpCurBuf + muiCurBufPos, uiSize);
        muiCurBufPos += uiSize;
        return uiSize;
    }

    /// Consumes `uiSize` bytes and stores all but the carriage returns. Returns the number stored.
    u32 ReadText(void* pDest, u32 uiSize);

    u32 Write(const void* pSource, u32 uiSize)
    {
        if (muiText)
            return WriteText(pSource, uiSize);
        if (Remaining() <= uiSize)
            return WriteNotInline(pSource, uiSize);
        std::memcpy(mpCurBuf + muiCurBufPos, pSource, uiSize);
        muiCurBufPos += uiSize;
        UpdateSize();
        return uiSize;
    }

    void Write8(s8 iValue)
    {
        if (Remaining() <= 1)
            return Write8NotInline(iValue);
        mpCurBuf[muiCurBufPos++] = static_cast<u8>(iValue);
        UpdateSize();
    }

    /// Puts a carriage return before each line feed that has none. Returns the length so reached.
    u32 WriteText(const void* pSource, u32 uiSize);

    u64 muiSize = 0; ///< A file's size; for a memory stream, the furthest position written.
    u64 muiBufStartPos = 0;
    u8* mpCurBuf = nullptr;
    u32 muiCurBufSize = 0;
    u32 muiCurBufPos = 0;
    u16 muiAccess = kNone;
    u16 muiText = 0; ///< Nonzero: block reads and writes translate line ends.
    const BUStreamType_e mType;
    bool mbFailed = false;

protected:
    explicit BUStream(BUStreamType_e type) : mType(type) {}

    /// Bytes left in the window.
    [[nodiscard]] u32 Remaining() const { return muiCurBufSize - muiCurBufPos; }

    void ShowWindow(u8* pBytes, u64 uiStartPos, u32 uiSize, u32 uiOffset = 0)
    {
        mpCurBuf = pBytes;
        muiBufStartPos = uiStartPos;
        muiCurBufSize = uiSize;
        muiCurBufPos = uiOffset;
    }

    /// Leaves the stream standing at a position with no bytes at hand.
    void EmptyWindow(u64 uiPos) { ShowWindow(nullptr, uiPos, 0); }

private:
    template <class T>
    T Take()
    {
        const T value = LoadBigEndian<T>(mpCurBuf + muiCurBufPos);
        muiCurBufPos += sizeof(T);
        if (muiCurBufPos == muiCurBufSize)
            UpdateBuf(false, kCurrentPos);
        return value;
    }

    void UpdateSize()
    {
        if (mType == BUStreamType_Memory && GetPos() > muiSize)
            muiSize = GetPos();
    }

    bool RequireByte();
    u32 ReadBytewise(u32 uiWidth);
    s8 ReadInt8NotInline();
    s16 ReadInt16BufEnd();
    s32 ReadInt32BufEnd();
    u32 WriteNotInline(const void* pSource, u32 uiSize);
    void Write8NotInline(s8 iValue);
};
