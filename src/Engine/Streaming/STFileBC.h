#pragma once

#include "BaseUtils/Compression/BUDecompress.h"
#include "BaseUtils/Stream/BUDrivePath.h"
#include "Engine/Streaming/STIOBuffer.h"

/// The portable layer of STFile: what is known of the file, and its two disc buffers.
class STFileBC {
public:
    explicit STFileBC(const char* pszPath);
    virtual ~STFileBC() = default;

    /// True once the header has been dealt with too; from then on the geometry does not change.
    [[nodiscard]] bool IsOpen() const { return mbIsOpen; }
    [[nodiscard]] bool IsCompressed() const { return mbIsCompressed; }

    /// The size of the data that a stream sees.
    [[nodiscard]] u64 GetUncompressedSize() const
    {
        return mbIsCompressed ? mCompression.mCompHeader.uiUncompFileSize : muiFileSize;
    }

    /// Keeps an error, with the calling worker's reason for it, for the streams to pass on.
    void NoteFailure(STIOErrors_e error);

    char mszFilePath[kBUMaxPath]; ///< Translated; opening may turn ".pak" into ".pkz".
    u64 muiFileSize = kSTUnknown; ///< On the disc.
    u64 muiCurrentFilePos = 0;    ///< Where the last disc read ended.
    u32 muiNeededBufferSize = 0;  ///< For one buffer-full; 0 until the header is known.
    bool mbIsCompressed = false;
    bool mbIsOpen = false;
    bool mbAlwaysOpenOnce = false; ///< Never shared.
    int miRefCount = 0;            ///< Streams and tasks.
    u32 muiUsageCount = 0;         ///< The manager's stamp of the last request.
    STIOErrors_e muiLastError = STIOError_Success;
    char mszLastFailure[96] = "";

protected:
    BUDecompressStruct mCompression;
    STIOBuffer mpBuffers[2]; ///< Raw disc data: the header, and sectors on their way to inflation.
    u32 muiCurrentBufferUsageCount = 1;
};
