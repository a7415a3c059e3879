#pragma once

#include "Platform/Types.h"

enum STIOErrors_e : u32 {
    STIOError_Success = 0,
    STIOError_Cancelled = 1,
    STIOError_FileNotFound = 2,
    STIOError_OperationFailed = 3,
    STIOError_EndOfFile = 4,
    STIOError_OptionalFileNotFound = 5,
    STIOError_DiskFull = 6,
    STIOError_Undefined = 7,
};

/// Whose pair of decompression buffers a stream reads through.
enum STStaticDecompThreadBuf_e : u32 {
    kStaticDecompThreadBuf_Package = 0,
    kStaticDecompThreadBuf_Discardable = 1,
    kStaticDecompThreadBuf_Count = 2,
    kStaticDecompThreadBuf_User = 100,
};

enum STWorkers_e : u32 {
    kSTWorker_Disc = 0,
    kSTWorker_Decompression = 1,
    kSTWorker_Count = 2,
    kSTWorker_Any = 0xFFFFFFFF,
};

/// The unit in which files are read from the disc.
constexpr u32 kSTBlockSize = 0x8000;

/// A position or a size that is not known.
constexpr u64 kSTUnknown = ~u64{0};
