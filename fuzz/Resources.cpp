// Resources that arrive in packages: a sound bank with the kit's image of it, a font, a string
// table and a HUD window. Each input is the payload of the resource's first chunk; the target
// wraps it in a package beside a string table and a texture that the window and the font name, and
// loads, activates, runs for a frame and unloads that package, as the package manager does any
// other. Whatever the payload holds, the load must succeed or fail with a reason, and leave nothing
// behind.

#include "FuzzEngine.h"
#include "FuzzResources.h"

#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWTexture.h"
#include "Platform/OS/OSHostCall.h"

namespace {

constexpr u16 kPackageID = 2;
constexpr const char* kName = "Fuzzed";

void Fill(DWPackage& package, DWResource resource)
{
    package.Add(DWStringTable("Texts", {{"Hello", {{u"Hello"}}}}));
    package.Add(DWPlainTexture("Page", {255, 255, 255, 255}));
    package.Add(std::move(resource));
}

bool Cycle(TestEngine& engine)
{
    return Fuzz::CyclePackage(engine, kPackageID);
}

template <DWResource (*pfnMake)()>
DWDisc MakeDisc()
{
    DWDisc disc;
    Fill(disc.AddPackage({.uiID = kPackageID, .name = kName}), pfnMake());
    return disc;
}

/// The resource as the disc builder writes it must load, and so must a failure be survived.
template <DWResource (*pfnMake)()>
void WarmUp(TestEngine& engine)
{
    if (!Cycle(engine))
        Fuzz::Fault("the resource as the disc builder writes it does not load");
    Fuzz::PutFile(engine, kName, ".pak", {});
    Cycle(engine);
    Fuzz::ForgetFailure();
}

template <DWResource (*pfnMake)()>
void Feed(std::span<const u8> input, const char* pszLeak)
{
    const OSEngineCall engineCode;
    TestEngine& engine = Fuzz::Engine(MakeDisc<pfnMake>, WarmUp<pfnMake>);
    DWPackage package;
    Fill(package, FuzzResources::WithPayload(pfnMake(), input));
    Fuzz::PutFile(engine, kName, ".pak", package.Bytes().Span());
    Fuzz::RunWithoutLeaksOrOpenFiles([&] { Cycle(engine); }, pszLeak);
}

} // namespace

void FuzzSoundBank(std::span<const u8> input)
{
    Feed<FuzzResources::SoundBank>(input, "a sound bank leaves memory behind");
}

void FuzzFont(std::span<const u8> input)
{
    Feed<FuzzResources::Font>(input, "a font leaves memory behind");
}

void FuzzStringTable(std::span<const u8> input)
{
    Feed<FuzzResources::StringTable>(input, "a string table leaves memory behind");
}

void FuzzHudWindow(std::span<const u8> input)
{
    Feed<FuzzResources::HudWindow>(input, "a HUD window leaves memory behind");
}
