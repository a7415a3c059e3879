#pragma once

#include "Engine/Streaming/STFileBC.h"
#include "Platform/Disc/DVD.h"

/// The console layer of STFile: the calls to the drive. Errors come with a BUFail reason.
class STFileImp : public STFileBC {
public:
    using STFileBC::STFileBC;
    ~STFileImp() override { Close(); }

    STIOErrors_e Open(u32 uiOpenFlags);
    void Close();

    /// Reads up to `uiSize` bytes, and sets that to the number read. Disc errors are waited out.
    /// The memory must suit the drive, and have room for the size rounded up to 32.
    STIOErrors_e Read(u8* pDest, u64 uiPos, u32& uiSize);

    /// Always fails: the disc is read-only.
    STIOErrors_e Write(const u8* pSource, u64 uiPos, u32& uiSize);

    /// Makes the read under way succeed with no bytes. Called from outside the worker.
    void CancelCurrentOperation();

    /// Makes the read under way fail, for when its task has not been cancelled.
    void FailCurrentOperation() { DVDCancel(&mFileInfo); }

private:
    DVDFileInfo mFileInfo;
    bool mbCancelled = false; ///< The engine itself has cancelled the current read.
};
