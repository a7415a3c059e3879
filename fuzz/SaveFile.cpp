// A saved game's file in the console's storage, loaded and then listed as the logic would ask. A
// load must give exactly the data that the header says the file holds, or fail, and leave no file
// open and nothing allocated.

#include "FuzzEngine.h"

#include "DiscWriter/DWDisc.h"
#include "Engine/SaveGame/SGSaveFile.h"
#include "Engine/SaveGame/SGSaveGameMgr.h"
#include "Platform/BigEndian.h"
#include "Platform/OS/OSHostCall.h"
#include "Platform/Storage/NANDControl.h"

#include <algorithm>
#include <cstring>

namespace {

// The same name serves twice: Put writes the file under it and Cycle asks the manager to load it,
// so the two must stay equal.
constexpr const char* kSlot = "slot";
/// Where the header keeps the size of the data.
constexpr size_t kSizeOffset = 132;

DWDisc MakeDisc()
{
    return {};
}

// Requests finish over later frames: the start must return Pending, then frames run until the
// manager is idle, and only then is its last result the answer to this request. The open-file
// count is checked whether the request succeeded or failed.
SaveGameResults_e Finish(TestEngine& engine, SaveGameResults_e eStarted)
{
    if (eStarted != kSaveGameResult_Pending)
        Fuzz::Fault("the save-game manager refuses a request");
    if (!engine.RunUntil(
            [] { return gpSaveGameMgrPtr->muiCurrentState == kSaveGameMgrState_Idle; }))
        Fuzz::Fault("a request of the save-game manager never ends");
    if (NANDGetOpenFileCount() != 0)
        Fuzz::Fault("a saved game's file stays open");
    return gpSaveGameMgrPtr->muiLastResult;
}

void CheckLoad(std::span<const u8> input, SaveGameResults_e eResult)
{
    u32 uiSize = 0;
    const u8* const pData = static_cast<const u8*>(gpSaveGameMgrPtr->GetLoadedGameData(&uiSize));
    // Catches both mismatches: success without data, and failure that still hands data out.
    if ((eResult == kSaveGameResult_Success) != (pData != nullptr))
        Fuzz::Fault("a load's result does not match its data");
    if (!pData)
        return;
    // The order matters: the length test comes first because the subtraction below would wrap for
    // a file shorter than the header. The claimed size is bounded before the bytes are compared;
    // with a header and 4 bytes behind it, a load that gives 5 is a fault.
    if (input.size() < SGSaveFile::kHeaderSize ||
        uiSize != LoadBigEndian<u32>(&input[kSizeOffset]) ||
        uiSize > input.size() - SGSaveFile::kHeaderSize ||
        !std::equal(pData, pData + uiSize, &input[SGSaveFile::kHeaderSize]))
        Fuzz::Fault("a load gives data other than the file's");
}

void CheckList()
{
    for (const SGSaveGameInfo& info : gpSaveGameMgrPtr->mGameInfoList) {
        // The search stops at the array's size, so a name that fills its array with no zero is
        // found without reading beyond it.
        if (!std::memchr(info.mszFilename, 0, sizeof(info.mszFilename)) ||
            !std::memchr(info.mszDisplayName, 0, sizeof(info.mszDisplayName)))
            Fuzz::Fault("a listed save has a name without an end");
    }
}

void Cycle(TestEngine& engine, std::span<const u8> input)
{
    const SaveGameResults_e eLoaded = Finish(engine, gpSaveGameMgrPtr->LoadGame(kSlot));
    CheckLoad(input, eLoaded);
    // Release follows CheckLoad, which still reads the data. After a failed load the pointer
    // passed here is null.
    gpSaveGameMgrPtr->ReleaseGameData(gpSaveGameMgrPtr->GetLoadedGameData(nullptr));
    // The listing's result is dropped, since a damaged file may make it fail; Finish still demands
    // that it ends and closes its files.
    Finish(engine, gpSaveGameMgrPtr->RefreshGameList());
    CheckList();
}

void Put(TestEngine& engine, std::span<const u8> file)
{
    DWWriteFile(engine.StoragePath() / "home" / kSlot, file);
}

/// The list's room, once grown, stays.
void WarmUp(TestEngine& engine)
{
    const u8 data[] = {'s', 'a', 'v', 'e'};
    const BUHeapArray<u8> sound = SGSaveFile::Build(u"Sound", data);
    Put(engine, sound.Span());
    Cycle(engine, sound.Span());
}

} // namespace

void FuzzSaveFile(std::span<const u8> input)
{
    const OSEngineCall engineCode;
    TestEngine& engine = Fuzz::Engine(MakeDisc, WarmUp);
    // Written before the measured run, which then covers just the load, the listing and their
    // clean-up.
    Put(engine, input);

    Fuzz::RunWithoutLeaks(
        [&] {
            Cycle(engine, input);
            Fuzz::ForgetFailure();
        },
        "a saved game leaves memory of the engine's heaps behind");
}
