// The automatic transition: a figure of 67 bones weighs the first frames of 16 clips against its
// pose, 819,200 bytes of matrices, and picks the nearest.

#include "API/APIAnimation.h"
#include "API/APIGameObj.h"
#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWAnimation.h"
#include "DiscWriter/DWAnimationKeys.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "DiscWriter/DWMaterial.h"
#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANAnimationMgr.h"
#include "Engine/Animation/AnimType/ANAnimationTree.h"
#include "Engine/Animation/Procedural/ANProceduralTransition.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Support/TestEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr u32 kBones = 67;
constexpr u32 kClips = 16;
constexpr u32 kFrames = 11;
constexpr float kfFrameTime = 1.0f / 30.0f;
/// The clip whose first frame the figure stands in.
constexpr u32 kNearest = 11;

std::string Name(const char* pszWhat, u32 i)
{
    return pszWhat + std::to_string(i);
}

/// Each clip bends every bone but the root by its own angle. The root stays upright at the
/// figure's origin: with no ground below, the candidates are set on it.
DWResource Clip(u32 uiClip, const std::vector<std::string>& bones)
{
    std::vector<std::vector<CMTransforms>> poses(kFrames, std::vector<CMTransforms>(kBones));
    for (u32 f = 0; f < kFrames; ++f) {
        for (u32 b = 0; b < kBones; ++b) {
            // The first frames lie 0.05 apart from clip to clip: 0.50 for clip 10, 0.55 for clip
            // 11, 0.60 for clip 12. No two are equal, so a figure held in the first frame of clip
            // 11 has one exact match. Later frames do overlap: clip 10 reaches 0.55 at its frame
            // 5.
            const float fAngle =
                b ? 0.05f * static_cast<float>(uiClip) + 0.01f * static_cast<float>(f) : 0.0f;
            poses[f][b] = {BUVector3(0.0f, b ? 0.1f : 0.0f, 0.0f),
                           BUQuaternion::FromAxisAngle(kvAxisX, fAngle), BUVector3(1.0f)};
        }
    }
    return DWAnimation(Name("clip", uiClip), {.hierarchy = "skeleton",
                                              .fDuration = (kFrames - 1) * kfFrameTime,
                                              .fFrameTime = kfFrameTime,
                                              .bones = bones,
                                              .keys = DWSampledKeyframes(poses, kfFrameTime)});
}

// Builds the disc with one figure. Every clip appears twice: as an entry of the cue "all", which
// offers the 16 candidates, and in a cue of its own, through which a single clip can be held as
// the starting pose.
DWDisc Figure()
{
    DWDisc disc;
    DWPackage& main = disc.Main();
    DWHierarchyDesc skeleton;
    std::vector<std::string> bones;
    for (u32 b = 0; b < kBones; ++b) {
        bones.push_back(Name("bone", b));
        // The skeleton's offsets equal the translations in the clips: 0 for the root and 0.1 along
        // Y for the others.
        skeleton.bones.push_back(
            {bones.back(), b ? Name("bone", (b - 1) / 2) : "", {0, b ? 0.1f : 0.0f, 0}});
    }
    main.Add(DWHierarchy("skeleton", skeleton));
    main.Add(DWGeometry("body", DWMesh::Quad(kvZero, kvAxisX, kvAxisY),
                        {"paint", DWMaterial::Plain("paint", 0xFFFFFFFF).Chunk()}));
    std::vector<DWCueEntry> entries;
    for (u32 c = 0; c < kClips; ++c) {
        main.Add(Clip(c, bones));
        entries.push_back({Name("clip", c)});
        main.Add(DWAnimationCue(Name("cue", c), {{Name("clip", c)}}));
    }
    main.Add(DWAnimationCue("all", entries));
    // The one leaf, "main", is where the benchmark plays the held clip and where each transition
    // begins.
    main.Add(DWAnimTree("tree", {"root", "", 0x1, 1.0f, {{"main", "all"}}}));
    std::vector<DWReference> references = {{kCMResourceType_AnimTree, "tree"},
                                           {kCMResourceType_AnimCue, "all"}};
    // The figure also references the single cues, since the one for kNearest is looked up by name
    // later.
    for (u32 c = 0; c < kClips; ++c)
        references.push_back({kCMResourceType_AnimCue, Name("cue", c)});
    main.Add(DWGameObj{.name = "figure", .references = references}.Resource(
        DW3dObj{.geometry = "body", .hierarchy = "skeleton"}));
    return disc;
}

// Searches the resource manager at every call, so it needs a running engine with the disc's
// resources loaded.
ResourceHandle Cue(const std::string& name)
{
    return gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_AnimCue, DWNameCRC(name));
}

// Holds the figure in a known pose, then creates and removes the same transition again and again,
// and finally checks which clip it chose.
void AutomaticTransition(benchmark::State& state)
{
    // One engine for all calls of this function, which Google Benchmark may repeat. The lines
    // below it run again at each call and put the figure back into the held pose.
    static auto* spEngine = new TestEngine(Figure());
    spEngine->RunFrames(2);
    const GameObjHandle hFigure =
        gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC("figure"));
    gpAPIAnimation->TreeInitializeFromResourceID(
        hFigure, nullptr,
        gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_AnimTree, DWNameCRC("tree")));
    // It stands still in that clip's first frame.
    AnimCuePlayParams hold;
    hold.uiAnimCueFlags = kAnimCueFlag_Loop;
    // At speed 0 the clip does not advance, so the pose weighed is the same in every iteration.
    hold.fStartSpeed = 0.0f;
    hold.hAnimCueHandle = Cue(Name("cue", kNearest));
    const AnimCueGetParams get = {kAnimTreeHandleBlendTree, DWNameCRC("main")};
    gpAPIAnimation->AnimCuePlay(hFigure, nullptr, get, &hold);
    // Lets the held clip reach the figure's pose before the first transition is weighed against
    // it.
    spEngine->RunFrames(2);

    auto& figure = *static_cast<GO3dObjBC*>(gpGameObjMgrPtr->FindObj(hFigure));
    ANAnimationHandler& handler = *figure.GetAnimHandler();
    ANOperationFastAccess access;
    // Fetched once, outside the timing, and used as the outgoing cue of every transition.
    ANAnimCue& cue = *handler.ValidateAnimCue(get, access, false, true);
    AnimCueProcTransitionAuto pick;
    pick.hAnimCueHandle = Cue("all");
    pick.fTransitionDuration = 0.25f;
    pick.uiRefBone = 0;
    ResourceHandle hChosen = kResourceHandleInvalid;
    for (auto _ : state) {
        // A new copy for each iteration, so that anything written to the record through its
        // pointer does not reach the next one.
        AnimCueProcTransitionAuto record = pick;
        ANAnimSlot* pSlot =
            ANProceduralTransition::CreateTransition(handler, handler, cue, &record);
        // The loop is left at once, because nothing below may touch a null slot. hChosen then
        // still holds the value of the iteration before, or the invalid handle in the first.
        if (!pSlot) {
            state.SkipWithError("no transition");
            break;
        }
        // Read before the slot is stopped and deleted, since the incoming cue is reached through
        // it.
        hChosen = static_cast<ANAnimationTrans*>(pSlot)->GetIncomingCue()->GetPlayingAnim();
        // Stopping and deleting belong to the measured time. They remove the transition, so that
        // the next iteration does not start with one already there.
        pSlot->Stop(handler);
        delete pSlot;
    }
    // The choice is a clip, not a cue, so it is compared with the handle of "clip11" among the
    // HAnim resources. Only the choice of the last iteration is checked.
    if (hChosen != gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_HAnim,
                                                            DWNameCRC(Name("clip", kNearest))))
        state.SkipWithError("the transition did not pick the nearest clip");
}
BENCHMARK(AutomaticTransition)->Name("Anim/Transition/16")->Unit(benchmark::kMicrosecond);

} // namespace
