// A crowd of animated figures: every handler of the pool evaluates a tree of eight clips a frame.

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
#include "Engine/Animation/ANAnimationMgr.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Support/TestEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr u32 kFigures = 256; // As many handlers as the pool holds at first.
constexpr u32 kBones = 67;
constexpr u32 kClips = 8;
constexpr u32 kFrames = 31; // One second at 30 a second.
constexpr float kfFrameTime = 1.0f / 30.0f;

std::string Name(const char* pszWhat, u32 i)
{
    return pszWhat + std::to_string(i);
}

/// A clip in which every bone swings on its own phase.
DWResource Clip(u32 uiClip, const std::vector<std::string>& bones)
{
    std::vector<std::vector<CMTransforms>> poses(kFrames, std::vector<CMTransforms>(kBones));
    for (u32 f = 0; f < kFrames; ++f) {
        for (u32 b = 0; b < kBones; ++b) {
            // A frame adds 0.2 to the phase and a bone or clip number adds 1, so bone 3 of clip 2
            // moves like bone 2 of clip 3. Over the 30 intervals the phase grows by 6.0, a little
            // short of a full turn of about 6.28, so a looping clip makes a small jump at its end.
            const float fPhase = static_cast<float>(f) * 0.2f + static_cast<float>(b + uiClip);
            poses[f][b] = {BUVector3(0.0f, 0.1f, 0.01f * std::sin(fPhase)),
                           BUQuaternion::FromAxisAngle(kvAxisX, 0.3f * std::sin(fPhase)),
                           BUVector3(1.0f)};
        }
    }
    // The duration counts intervals, not poses: 30 * 1/30 = 1 s for 31 poses.
    return DWAnimation(Name("clip", uiClip), {.hierarchy = "skeleton",
                                              .fDuration = (kFrames - 1) * kfFrameTime,
                                              .fFrameTime = kfFrameTime,
                                              .bones = bones,
                                              .keys = DWSampledKeyframes(poses, kfFrameTime)});
}

// Builds the disc for the crowd. Clip, cue and leaf share a number: "leaf3" plays "cue3", which
// holds "clip3". StartCrowd composes the same names again to find them.
DWDisc Crowd()
{
    DWDisc disc;
    DWPackage& main = disc.Main();
    DWHierarchyDesc skeleton;
    std::vector<std::string> bones;
    for (u32 b = 0; b < kBones; ++b) {
        bones.push_back(Name("bone", b));
        // A binary tree: bones 1 and 2 hang from bone 0, bone 66 from bone 32. The root is tested
        // first, since b is unsigned and b - 1 would wrap around at 0.
        skeleton.bones.push_back({bones.back(), b ? Name("bone", (b - 1) / 2) : "", {0, 0.1f, 0}});
    }
    main.Add(DWHierarchy("skeleton", skeleton));
    main.Add(DWGeometry("body", DWMesh::Quad(kvZero, kvAxisX, kvAxisY),
                        {"paint", DWMaterial::Plain("paint", 0xFFFFFFFF).Chunk()}));

    // Starts without children; the loop adds a leaf for each clip, and the tree is written only
    // after it, once the node is complete.
    DWAnimTreeNode root = {"root", "", 0x1, 1.0f};
    std::vector<DWReference> references = {{kCMResourceType_AnimTree, "tree"}};
    for (u32 c = 0; c < kClips; ++c) {
        main.Add(Clip(c, bones));
        main.Add(DWAnimationCue(Name("cue", c), {{Name("clip", c)}}));
        root.children.push_back({Name("leaf", c), Name("cue", c)});
        // Each figure references the tree and all eight cues, the resources that StartCrowd looks
        // up by CRC.
        references.push_back({kCMResourceType_AnimCue, Name("cue", c)});
    }
    main.Add(DWAnimTree("tree", root));
    for (u32 i = 0; i < kFigures; ++i) {
        main.Add(DWGameObj{.name = Name("figure", i), .references = references}.Resource(
            DW3dObj{.geometry = "body", .hierarchy = "skeleton"}));
    }
    return disc;
}

/// The figures of a running engine, each playing its eight clips from its own time.
std::vector<GO3dObjBC*> StartCrowd()
{
    // Stays alive for the whole process, because the returned pointers are to objects of this
    // engine.
    auto* pEngine = new TestEngine(Crowd());
    pEngine->RunFrames(2);
    std::vector<GO3dObjBC*> figures;
    // One handle serves all figures. It is looked up after the engine's first frames, when the
    // disc's resources can be found.
    const ResourceHandle hTree =
        gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_AnimTree, DWNameCRC("tree"));
    for (u32 i = 0; i < kFigures; ++i) {
        const GameObjHandle hFigure =
            gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC(Name("figure", i)));
        // The tree must be there before the cues, which are addressed by its leaves.
        gpAPIAnimation->TreeInitializeFromResourceID(hFigure, nullptr, hTree);
        for (u32 c = 0; c < kClips; ++c) {
            AnimCuePlayParams play;
            play.uiAnimCueFlags = kAnimCueFlag_Loop;
            // Spreads the figures over 30 start times, one keyframe apart: figure 29 starts at
            // 29/30 s, still inside the clip of one second, and figure 30 starts at 0 again. All
            // eight clips of a figure start at the same time.
            play.fStartTime = static_cast<float>(i % 30) * kfFrameTime;
            play.hAnimCueHandle = gpResourceMgrPtr->GetResourceHandleByCRC(
                kCMResourceType_AnimCue, DWNameCRC(Name("cue", c)));
            const AnimCueGetParams cue = {kAnimTreeHandleBlendTree, DWNameCRC(Name("leaf", c))};
            gpAPIAnimation->AnimCuePlay(hFigure, nullptr, cue, &play);
        }
        figures.push_back(static_cast<GO3dObjBC*>(gpGameObjMgrPtr->FindObj(hFigure)));
    }
    pEngine->RunFrames(2);
    return figures;
}

// Times one animation update of the whole crowd, from the manager's start call through every
// figure to its end call.
void Handlers(benchmark::State& state)
{
    // Built on the first call and kept, since Google Benchmark may call this function again with
    // other iteration counts.
    static const auto* spFigures = new auto(StartCrowd());
    // Half of the clips' keyframe spacing, so a clip passes a new keyframe in about every second
    // update.
    constexpr float kfStep = 1.0f / 60.0f;
    for (auto _ : state) {
        gpAnimationMgrPtr->AnimUpdateStart(kfStep);
        for (GO3dObjBC* pFigure : *spFigures)
            pFigure->UpdateAnims(kfStep);
        gpAnimationMgrPtr->AnimUpdateEnd();
    }
    // Looks at the last leaf of the last figure, after the timing. "leaf7" is the last only while
    // kClips is 8. If it is not playing, the run is reported as an error instead of giving a time
    // for idle trees.
    if (gpAPIAnimation->AnimCueGetStatus(spFigures->back()->GetHandle(), nullptr,
                                         {kAnimTreeHandleBlendTree, DWNameCRC("leaf7")}) !=
        kAnimationStatus_Playing)
        state.SkipWithError("a figure does not play");
    // Divides by 256 * 67 = 17,152 bones an iteration. The eight clips are not counted, so the
    // figure is the cost of a bone with all its clips blended.
    state.counters["ns/bone"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFigures * kBones * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(Handlers)->Name("Anim/Handlers/256")->Unit(benchmark::kMillisecond);

} // namespace
