#pragma once

#include "API/APITable.h"

enum MemoryHeaps_e : s32;

/// The size of the buffers that the command line's texts are copied to.
inline constexpr u32 kCmdLineTextSize = 260;

using DebugFileHandle = u32;
inline constexpr DebugFileHandle kDebugFileHandleNone = 0;

/// The command line, figures about the engine, and loose files. Sizes are in bytes.
#define APIDebug_ENTRIES(ENTRY, UNAVAILABLE)                                                       \
    /* Whether the option -name was given, also written to the output if it is not null. */        \
    ENTRY(GetCmdLineBoolOption, bool(const char* pszName, bool* pbOut))                            \
    /* Whether -name was given; copies the argument after it into a buffer of kCmdLineTextSize     \
     * (null: none). */                                                                            \
    ENTRY(GetCmdLineStrOption, bool(const char* pszName, char* pszOut))                            \
    /* Whether -name was given with a value; writes it as a decimal integer if the output is not   \
     * null. */                                                                                    \
    ENTRY(GetCmdLineIntOption, bool(const char* pszName, int* piOut))                              \
    /* Whether -name was given with a value; writes it as a float if the output is not null. */    \
    ENTRY(GetCmdLineFloatOption, bool(const char* pszName, float* pfOut))                          \
    /* How many arguments there are, the program's name being argument 0. */                       \
    ENTRY(GetCmdLineArgumentCount, u32())                                                          \
    /* Copies one argument into a buffer of kCmdLineTextSize (null: none); false past the last. */ \
    ENTRY(GetCmdLineArgument, bool(u32 uiIndex, char* pszOut))                                     \
    /* Keeps a prefix of failed checks to ignore, that nothing on this console reads; null or over \
     * 252 characters changes nothing. */                                                          \
    ENTRY(SetAssertFilterPrefix, void(const char* pszFilter))                                      \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(Print, void(const char* pszText))                                                  \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(Log, void(const char* pszText))                                                    \
    /* The mean frame rate, in frames a second, of the last measured run of frames. */             \
    ENTRY(GetFPS, float())                                                                         \
    /* A heap's size in bytes; 0 for a bad heap. */                                                \
    ENTRY(GetHeapSize, u32(MemoryHeaps_e))                                                         \
    /* The bytes of a heap in use now. */                                                          \
    ENTRY(GetHeapUsedSize, u32(MemoryHeaps_e))                                                     \
    /* The most bytes of a heap in use since the last reset; 0 for a bad heap. */                  \
    ENTRY(GetHeapUsedSizePeak, u32(MemoryHeaps_e))                                                 \
    /* Starts a heap's peak again from what it uses now. */                                        \
    ENTRY(ResetHeapUsedSizePeak, void(MemoryHeaps_e))                                              \
    /* Opens a disc file by its path (drive D unless it names one); kDebugFileHandleNone if it     \
     * cannot. At most 16 at once. */                                                              \
    ENTRY(OpenBinaryFile, DebugFileHandle(const char* pszPath))                                    \
    /* The file's size in bytes; 0 for a bad handle. */                                            \
    ENTRY(GetBinaryFileSize, u32(DebugFileHandle))                                                 \
    /* Reads up to that many bytes on from where the last read ended; how many were read, 0 for    \
     * null. */                                                                                    \
    ENTRY(ReadBinaryFile, u32(DebugFileHandle, void* pDest, u32 uiSize))                           \
    /* Closes the file; nothing for a bad handle. */                                               \
    ENTRY(CloseBinaryFile, void(DebugFileHandle))                                                  \
    /* Whether a movie of that name (no extension) is on the disc. */                              \
    ENTRY(MovieExists, bool(const char* pszName))

API_DECLARE_TABLE(APIDebug, 19);
