/*
 * Measures access to game objects in an engine that holds 8192 of them, by single handles and by a
 * query for a whole group. StartCrowd builds the disc, runs the engine and looks up the handles by
 * name. Each benchmark keeps them in a static, so its later calls skip that start.
 */
#include "API/APIGameObj.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGameObj.h"
#include "Support/TestEngine.h"

#include <benchmark/benchmark.h>

namespace {

constexpr u32 kObjCount = 8192;

/// The handles of a running engine's objects, which fill its table.
std::vector<GameObjHandle> StartCrowd()
{
    DWDisc disc;
    for (u32 i = 0; i < kObjCount; ++i)
        disc.Main().Add(DWGameObj{.name = std::to_string(i), .uiGroupID = 1}.Resource());
    (new TestEngine(disc))->RunFrames(2);

    std::vector<GameObjHandle> handles;
    for (u32 i = 0; i < kObjCount; ++i)
        handles.push_back(
            gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC(std::to_string(i))));
    return handles;
}

void ResolveHandle(benchmark::State& state)
{
    static const auto* spHandles = new auto(StartCrowd());
    // Being odd, the stride shares no factor with 8192: the indices run 0, 2731, 5462, 1 and so
    // on. Each lookup adds the group ID 1, so the next index depends on the last result.
    constexpr u32 kStride = 2731; // Visits them all, in no order that the cache likes.
    u32 uiFound = 0;
    for (auto _ : state)
        uiFound += gpAPIGameObj->GetGroupId((*spHandles)[uiFound * kStride % kObjCount], nullptr);
    if (uiFound != state.iterations())
        state.SkipWithError("a handle did not resolve");
}
BENCHMARK(ResolveHandle)->Name("GameObj/ResolveHandle/8192");

void GetAll(benchmark::State& state)
{
    static const auto* spHandles = new auto(StartCrowd());
    // StartCrowd puts every object in group 1, so the query matches them all.
    GetObjParams query{.uiFlags = kGetObjFlag_AllTypes | kGetObjFlag_GroupID, .uiGroupID = 1};
    for (auto _ : state)
        gpAPIGameObj->SetHUD3DHitTestable(kGameObjHandleGetAll, &query, false);
    if (gpAPIGameObj->GetHUD3DHitTestable(spHandles->back(), nullptr))
        state.SkipWithError("the query missed an object");
}
BENCHMARK(GetAll)->Name("GameObj/GetAll/8192")->Unit(benchmark::kMicrosecond);

} // namespace
