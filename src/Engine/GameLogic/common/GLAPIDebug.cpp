/*
 * Gives game logic its debugging aids: command-line options, frame rate, heap figures, raw file
 * reading and a check for movies. Most entries pass straight to the engine, profile or memory
 * manager. The file entries share one handle table: OpenBinaryFile fills a slot, the size and read
 * entries look the stream up, and CloseBinaryFile or Terminate deletes it.
 */
#include "Engine/GameLogic/common/GLAPIDebug.h"

#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Containers/BUHandle.h"
#include "BaseUtils/Math/BUMath.h"
#include "BaseUtils/Stream/BUFileStream.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Memory/MMMemoryMgr.h"
#include "Engine/Movie/MVMovieBC.h"
#include "Engine/Profile/PFProfileMgr.h"

#include <cstdio>
#include <cstring>

GL_DEFINE_API(APIDebug);

// The string entries hand over a bare pointer with no size, so the buffer size promised to callers
// has to equal the one the engine uses.
static_assert(kCmdLineTextSize == GEEngineMgr::kCmdLineArgumentSize);

namespace {

// With 16 files open, the next open returns kDebugFileHandleNone until one is closed.
constexpr u32 kMaxOpenFiles = 16;

// Maps handles to streams. The streams are created and deleted by hand in this code, so a slot
// must not be dropped before its stream is deleted.
BUHandle<BUFileStream, kMaxOpenFiles> sFiles;

} // namespace

bool GLAPIDebug::GetCmdLineBoolOption(const char* pszName, bool* pbOut)
{
    return GEEngineMgr::GetCmdLineBoolOption(pszName, pbOut);
}

bool GLAPIDebug::GetCmdLineStrOption(const char* pszName, char* pszOut)
{
    return GEEngineMgr::GetCmdLineStrOption(pszName, pszOut);
}

bool GLAPIDebug::GetCmdLineIntOption(const char* pszName, int* piOut)
{
    return GEEngineMgr::GetCmdLineIntOption(pszName, piOut);
}

bool GLAPIDebug::GetCmdLineFloatOption(const char* pszName, float* pfOut)
{
    return GEEngineMgr::GetCmdLineFloatOption(pszName, pfOut);
}

u32 GLAPIDebug::GetCmdLineArgumentCount()
{
    return GEEngineMgr::GetCmdLineArgumentCount();
}

bool GLAPIDebug::GetCmdLineArgument(u32 uiIndex, char* pszOut)
{
    return GEEngineMgr::GetCmdLineArgument(uiIndex, pszOut);
}

void GLAPIDebug::SetAssertFilterPrefix(const char* pszFilter)
{
    if (pszFilter)
        gpEngineMgrPtr->SetAssertFilterPrefix(pszFilter);
}

float GLAPIDebug::GetFPS()
{
    return gpProfileMgr->mfFPS;
}

u32 GLAPIDebug::GetHeapSize(MemoryHeaps_e heap)
{
    const MMHeapBC* pHeap = gpMemoryMgr->GetHeap(heap);
    // A heap that does not exist reports 0, the same as an empty one.
    return pHeap ? pHeap->GetSize() : 0;
}

u32 GLAPIDebug::GetHeapUsedSize(MemoryHeaps_e heap)
{
    return gpMemoryMgr->GetUsedSize(heap);
}

u32 GLAPIDebug::GetHeapUsedSizePeak(MemoryHeaps_e heap)
{
    const MMHeapBC* pHeap = gpMemoryMgr->GetHeap(heap);
    return pHeap ? pHeap->GetUsedSizePeak() : 0;
}

void GLAPIDebug::ResetHeapUsedSizePeak(MemoryHeaps_e heap)
{
    if (MMHeapBC* pHeap = gpMemoryMgr->GetHeap(heap))
        pHeap->ResetUsedSizePeak();
}

DebugFileHandle GLAPIDebug::OpenBinaryFile(const char* pszPath)
{
    // The free slot is checked before the file is opened, so a stream that opens is sure of a
    // handle.
    if (!pszPath || sFiles.GetNbFree() == 0)
        return kDebugFileHandleNone;
    BUSimulateDVDSeekTime();
    auto* pFile = new BUFileStream;
    pFile->Open(pszPath, BUStream::kR);
    if (!pFile->Fail())
        return sFiles.GetHandle(pFile);

    // Nobody is told why, and the reason must not stick to a later failure.
    BUTakeFailure();
    // The failed stream never got a handle, so Terminate could not find it later.
    delete pFile;
    return kDebugFileHandleNone;
}

u32 GLAPIDebug::GetBinaryFileSize(DebugFileHandle hFile)
{
    const BUFileStream* pFile = sFiles.GetObj(hFile);
    return pFile ? static_cast<u32>(pFile->muiSize) : 0;
}

u32 GLAPIDebug::ReadBinaryFile(DebugFileHandle hFile, void* pDest, u32 uiSize)
{
    BUFileStream* pFile = sFiles.GetObj(hFile);
    return pFile && pDest ? pFile->Read(pDest, uiSize) : 0;
}

void GLAPIDebug::CloseBinaryFile(DebugFileHandle hFile)
{
    // The stream is looked up while the handle is still valid, then the slot is freed. For an
    // unknown handle the delete gets null and does nothing.
    delete sFiles.GetObj(hFile);
    sFiles.FreeHandle(hFile);
}

void GLAPIDebug::Terminate()
{
    // Walks slots, not handles, since the handles are held by the logic. Resetting the table
    // afterwards leaves no pointer to a deleted stream.
    for (u32 uiSlot = 0; uiSlot < kMaxOpenFiles; ++uiSlot)
        delete sFiles.GetObjInSlot(uiSlot);
    sFiles = {};
}

bool GLAPIDebug::MovieExists(const char* pszName)
{
    if (pszName == nullptr)
        return false;
    char szPath[MVMovieBC::kPathSize];
    std::snprintf(szPath, sizeof(szPath), "D:\\%s", pszName);
    // "intro" becomes "D:\intro" and gets the extension, while "intro.usm" is left as it is. Only
    // the all-lower and all-upper spellings count. snprintf cuts a path that exceeds kPathSize.
    if (std::strstr(szPath, ".usm") == nullptr && std::strstr(szPath, ".USM") == nullptr)
        MVMovieBC::AppendExtension(szPath, sizeof(szPath));
    return BUFileStream::Exists(szPath, true);
}
