#pragma once

#include "API/APITable.h"

enum MemoryHeaps_e : s32;

/// The size of the buffers that the command line's texts are copied to.
inline constexpr u32 kCmdLineTextSize = 260;

using DebugFileHandle = u32;
inline constexpr DebugFileHandle kDebugFileHandleNone = 0;

/// The command line, figures about the engine, and loose files. Sizes are in bytes.
#define APIDebug_ENTRIES(ENTRY, UNAVAILABLE)                                                       \
    ENTRY(GetCmdLineBoolOption, bool(const char* pszName, bool* pbOut))                            \
    ENTRY(GetCmdLineStrOption, bool(const char* pszName, char* pszOut))                            \
    ENTRY(GetCmdLineIntOption, bool(const char* pszName, int* piOut))                              \
    ENTRY(GetCmdLineFloatOption, bool(const char* pszName, float* pfOut))                          \
    ENTRY(GetCmdLineArgumentCount, u32())                                                          \
    ENTRY(GetCmdLineArgument, bool(u32 uiIndex, char* pszOut))                                     \
    ENTRY(SetAssertFilterPrefix, void(const char* pszFilter))                                      \
    UNAVAILABLE(Print, void(const char* pszText))                                                  \
    UNAVAILABLE(Log, void(const char* pszText))                                                    \
    ENTRY(GetFPS, float())                                                                         \
    ENTRY(GetHeapSize, u32(MemoryHeaps_e))                                                         \
    ENTRY(GetHeapUsedSize, u32(MemoryHeaps_e))                                                     \
    ENTRY(GetHeapUsedSizePeak, u32(MemoryHeaps_e))                                                 \
    ENTRY(ResetHeapUsedSizePeak, void(MemoryHeaps_e))                                              \
    ENTRY(OpenBinaryFile, DebugFileHandle(const char* pszPath))                                    \
    ENTRY(GetBinaryFileSize, u32(DebugFileHandle))                                                 \
    ENTRY(ReadBinaryFile, u32(DebugFileHandle, void* pDest, u32 uiSize))                           \
    ENTRY(CloseBinaryFile, void(DebugFileHandle))                                                  \
    ENTRY(MovieExists, bool(const char* pszName))

API_DECLARE_TABLE(APIDebug, 19);
