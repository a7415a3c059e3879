/*
 * Stores a file's path, allocates its two disc buffers, and keeps the text of its last failure.
 */
#include "Engine/Streaming/STFileBC.h"

#include "BaseUtils/BUFailure.h"

#include <cstdio>

STFileBC::STFileBC(const char* pszPath)
{
    BUConcatPath(mszFilePath, pszPath);
    for (STIOBuffer& buffer : mpBuffers)
        buffer.Allocate(kSTBlockSize);
}

void STFileBC::NoteFailure(STIOErrors_e error)
{
    // The reason is passed as an argument so that a percent sign in it is not taken for a format.
    std::snprintf(mszLastFailure, sizeof(mszLastFailure), "%s", BUTakeFailure());
    muiLastError = error;
}
