#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Stream/BUDrivePath.h"
#include "BaseUtils/Stream/BUStream.h"
#include "Platform/Disc/DVD.h"

/// Reads a disc file as it is stored, straight from the drive, through two buffers: while one is
/// being consumed the next part of the file is read into the other.
class BUFileStream final : public BUStream {
public:
    BUFileStream() : BUStream(BUStreamType_File) {}
    ~BUFileStream() override { Close(); }

    /// Ask Fail() for the outcome.
    void Open(const char* pszPath, Acc access);
    void Close() override;

    void UpdateBuf(bool bBlock, u64 uiPos) override;
    void FlushBuf(bool) override {} ///< The disc is read-only.

    /// A position beyond the end is taken as the end.
    u64 SetPos(u64 uiPos) override;
    using BUStream::SetPos;

    [[nodiscard]] static bool Exists(const char* pszPath, bool bTranslate);

    /// Maps a drive letter. A directory of more than 14 characters leaves it unmapped.
    static void SetPath(char cDrive, const char* pszDirectory);

    /// A path without a drive is on drive D. A result that does not fit comes out empty.
    static void TranslatePath(std::span<char> out, const char* pszPath);

    static void Terminate() {}

private:
    static constexpr u32 kBufferSize = 0x10000;

    static void DVDCallbackFunc(s32 iResult, DVDFileInfo* pFileInfo);

    [[nodiscard]] u8* GetBuffer(u32 uiIndex) { return &mData[uiIndex * kBufferSize]; }
    [[nodiscard]] u32 GetWindowSize(u64 uiStart) const;
    void StartRead(u64 uiStart);
    void WaitForRead() const;
    void ShowNextBuffer(u64 uiStart, u32 uiOffset);

    static inline char szDriveMappingPaths[kBUNbDrives][16] = {};

    DVDFileInfo mFileInfo[2]; ///< One handle for each buffer.
    BUHeapArray<u8> mData;    ///< Both buffers; empty while the stream is closed.
    u32 muiCurBuf = 0;
    bool mbReading = false;    ///< A read into the other buffer is in flight.
    bool mbReadFailed = false; ///< How the last such read ended.
};
