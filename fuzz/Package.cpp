// A whole package: loaded, activated, run for a frame and unloaded, on an engine that has loaded a
// sound package before. The input is the package's file, plain or compressed. Whatever it holds,
// the load must succeed or fail with a reason, and the engine must end up holding what it held
// before.

#include "FuzzEngine.h"

#include "BaseUtils/Compression/BUCompress.h"
#include "DiscWriter/DWCompress.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWStringTable.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Platform/BigEndian.h"
#include "Platform/OS/OSHostCall.h"

namespace {

constexpr u16 kPackageID = 2;
constexpr const char* kName = "Fuzzed";

void FillSoundPackage(DWPackage& package)
{
    const u8 data[] = {1, 2, 3, 4, 5, 6, 7, 8};
    DWResource preloaded = DWBinaryData("Data", data);
    preloaded.bPreload = true;
    package.Add(preloaded);
    package.Add(DWStringTable("Texts", {{"Hello", {{u"Hello"}}}}));
    package.Add(
        DWEnvironment("Room", {DWOccluders({{"Wall", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}})}));
}

DWDisc MakeDisc()
{
    DWDisc disc;
    FillSoundPackage(disc.AddPackage({.uiID = kPackageID, .name = kName}));
    return disc;
}

bool Cycle(TestEngine& engine)
{
    return Fuzz::CyclePackage(engine, kPackageID);
}

/// What the first load and the first failure set up for good.
void WarmUp(TestEngine& engine)
{
    if (!Cycle(engine))
        Fuzz::Fault("the sound package does not load");
    DWPackage sound;
    FillSoundPackage(sound);
    Fuzz::PutFile(engine, kName, ".pkz", DWCompress(sound.Bytes().Span(), 256).value().Span());
    if (!Cycle(engine))
        Fuzz::Fault("the sound package does not load from a compressed file");
    Fuzz::PutFile(engine, kName, ".pak", {});
    Cycle(engine);
}

} // namespace

void FuzzPackage(std::span<const u8> input)
{
    const OSEngineCall engineCode;
    TestEngine& engine = Fuzz::Engine(MakeDisc, WarmUp);
    const bool bCompressed = input.size() >= sizeof(u32) &&
                             LoadBigEndian<u32>(input.data()) == BUCompressHeader::kMagicNumber;
    Fuzz::PutFile(engine, kName, bCompressed ? ".pkz" : ".pak", input);

    // A package may tell of others, and of itself. What it says of others is kept; what it says
    // of itself would change where the next input is looked for.
    PKPackageInfo& info = *gpPackageMgrPtr->GetPackageInformation(kPackageID);
    const PKPackageInfo disc = info;
    Fuzz::RunWithoutLeaksOrOpenFiles(
        [&] {
            Cycle(engine);
            info = disc;
        },
        "a package leaves memory of the engine's heaps behind");
}
