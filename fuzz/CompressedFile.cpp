// A sector-compressed file, read through the streaming layer as a package's file would be: opened,
// read from the start in pieces, read again at the middle, and closed. It must give its bytes or
// fail with a reason, and leave no file open and nothing allocated.

#include "FuzzEngine.h"

#include "BaseUtils/Containers/BUHeapArray.h"
#include "DiscWriter/DWCompress.h"
#include "DiscWriter/DWDisc.h"
#include "Engine/Streaming/STIOStream.h"
#include "Platform/Disc/DVD.h"
#include "Platform/Disc/DVDControl.h"
#include "Platform/OS/OSHostCall.h"
#include "Platform/OS/OSThread.h"

#include <algorithm>

namespace {

constexpr u32 kPieceSize = 100'000;
/// A small file may claim a great deal of data; this much of it is enough to exercise every path.
constexpr u64 kMostRead = 8u << 20;

DWDisc MakeDisc()
{
    return {};
}

void ReadThrough(STIOStream& stream, u8* pDest)
{
    const u64 uiEnd = std::min<u64>(stream.muiSize, kMostRead);
    for (u64 uiPos = 0; uiPos < uiEnd && !stream.Fail(); uiPos += kPieceSize) {
        if (stream.Read(pDest, kPieceSize) < std::min<u64>(kPieceSize, uiEnd - uiPos))
            break;
    }
    if (stream.Fail() || stream.muiSize < 2)
        return;
    // A read from within a sector, and one from another thread's point of view.
    stream.SetPos(stream.muiSize / 2 - 1, BUStream::kFromStart);
    stream.Read(pDest, 2);
    const u64 uiThird = stream.muiSize / 3;
    stream.ReadAsync(pDest, u32(std::min<u64>(kPieceSize, stream.muiSize - uiThird)), uiThird,
                     false);
    while (!stream.IsOperationCompleted())
        OSSleepMilliseconds(1);
}

BUHeapArray<u8>& Dest()
{
    static BUHeapArray<u8> sDest(kPieceSize, kMemoryHeap_All, kDVDAlignment);
    return sDest;
}

void Cycle(TestEngine& engine, std::span<const u8> file)
{
    Fuzz::PutFile(engine, "Fuzzed", ".pkz", file);
    const u32 uiOpenFiles = DVDGetCounters().uiOpenFiles;
    {
        STIOStream stream(STIOStream::kPriority_Medium, 2);
        if (stream.OpenStream("L:/Fuzzed.pak", BUStream::kR | BUStream::kAlwaysOpenNewFile, true))
            ReadThrough(stream, Dest().data());
    }
    // The workers close the file in their own time.
    for (int i = 0; i < 100 && DVDGetCounters().uiOpenFiles != uiOpenFiles; ++i)
        OSSleepMilliseconds(10);
    if (DVDGetCounters().uiOpenFiles != uiOpenFiles)
        Fuzz::Fault("a compressed file stays open");
    Fuzz::ForgetFailure();
}

/// What the first read and the first failure set up for good.
void WarmUp(TestEngine& engine)
{
    const std::vector<u8> data(100'000, 7);
    Cycle(engine, DWCompress(data).value().Span());
    Cycle(engine, {});
}

} // namespace

void FuzzCompressedFile(std::span<const u8> input)
{
    const OSEngineCall engineCode;
    TestEngine& engine = Fuzz::Engine(MakeDisc, WarmUp);
    Fuzz::RunWithoutLeaks([&] { Cycle(engine, input); },
                          "a compressed file leaves memory of the engine's heaps behind");
}
