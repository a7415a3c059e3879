// Procedural controllers on a crowd: each figure turns its head toward a point, reaches for
// another with a two-segment arm, and lets a tail of bones swing behind it.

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
#include "Engine/Animation/AnimType/ANProcedural.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Support/TestEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr u32 kFigures = 64;
constexpr u32 kBones = 16; // One chain, each bone a step along its parent's X axis.
constexpr BoneID kHead = 4;
constexpr BoneID kHand = 8;
// The tail is bones 10 to 15, the end of the chain; kTailFirst + kTailBones must not exceed
// kBones.
constexpr u32 kTailFirst = 10;
constexpr u32 kTailBones = 6;
constexpr float kfFrameTime = 1.0f / 30.0f;

std::string Name(const char* pszWhat, u32 i)
{
    return pszWhat + std::to_string(i);
}

// Builds the whole disc in memory: one skeleton, one quad, one clip and one tree, shared by 64
// figures. The resources refer to each other by name, so a name changed here has to change in each
// place that uses it, including the lookups in Start.
DWDisc Crowd()
{
    DWDisc disc;
    DWPackage& main = disc.Main();
    DWHierarchyDesc skeleton;
    std::vector<std::string> bones;
    for (u32 b = 0; b < kBones; ++b) {
        bones.push_back(Name("bone", b));
        // The root has an empty parent name; bone 3 hangs from "bone2".
        skeleton.bones.push_back({bones.back(), b ? Name("bone", b - 1) : "", {0.1f, 0, 0}});
    }
    main.Add(DWHierarchy("skeleton", skeleton));
    main.Add(DWGeometry("body", DWMesh::Quad(kvZero, kvAxisX, kvAxisY),
                        {"paint", DWMaterial::Plain("paint", 0xFFFFFFFF).Chunk()}));
    // Two equal poses one second apart: the clip holds the chain straight, so any bending comes
    // from the controllers.
    std::vector<std::vector<CMTransforms>> poses(2, std::vector<CMTransforms>(kBones));
    for (auto& pose : poses)
        for (u32 b = 0; b < kBones; ++b)
            pose[b] = {BUVector3(b ? 0.1f : 0.0f, 0, 0), BUQuaternion::Identity(), BUVector3(1.0f)};
    main.Add(DWAnimation("stand", {.hierarchy = "skeleton",
                                   .fDuration = 1.0f,
                                   .fFrameTime = 1.0f,
                                   .bones = bones,
                                   .keys = DWSampledKeyframes(poses, 1.0f)}));
    main.Add(DWAnimationCue("standCue", {{"stand"}}));
    // Four leaves under one root. Only "base" names a cue; the other three are empty places into
    // which Start plays a controller each.
    main.Add(
        DWAnimTree("tree", {"root",
                            "",
                            0x1,
                            1.0f,
                            {{"base", "standCue"}, {"look", ""}, {"reach", ""}, {"sway", ""}}}));
    const std::vector<DWReference> references = {{kCMResourceType_AnimTree, "tree"},
                                                 {kCMResourceType_AnimCue, "standCue"}};
    for (u32 i = 0; i < kFigures; ++i)
        main.Add(DWGameObj{.name = Name("figure", i), .references = references}.Resource(
            DW3dObj{.geometry = "body", .hierarchy = "skeleton"}));
    return disc;
}

// Addresses a leaf by the CRC of its name, so the text must match a node of the tree in Crowd.
AnimCueGetParams Leaf(const char* pszName)
{
    return {kAnimTreeHandleBlendTree, DWNameCRC(pszName)};
}

/// The arrays of the tail, which the controllers read only as they start.
struct Tail {
    u32 uiBones = kTailBones;
    u32 puiBones[kTailBones];
    // The inertia parameters take a pointer to a pointer, so the array's address needs a variable
    // of its own. It points into this very object, and a copy would still lead to the source's
    // array.
    u32* pBones = puiBones;
    float pfSpheres[kTailBones] = {};
    float* pSpheres = pfSpheres;
    float fDamping = 0.05f;
    float fStiffness = 1.0f;
    BUVector3 vGravity{0.0f, -10.0f, 0.0f};
    u32 uiNone = 0;
    float fMargin = 0.01f;
};

// Gives one figure its tree, the looping base clip and then the three controllers. The tree comes
// first because the cues are addressed by its leaves.
void Start(GameObjHandle hFigure, u32 i)
{
    const ResourceHandle hTree =
        gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_AnimTree, DWNameCRC("tree"));
    gpAPIAnimation->TreeInitializeFromResourceID(hFigure, nullptr, hTree);
    AnimCuePlayParams stand;
    stand.uiAnimCueFlags = kAnimCueFlag_Loop;
    stand.hAnimCueHandle =
        gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_AnimCue, DWNameCRC("standCue"));
    gpAPIAnimation->AnimCuePlay(hFigure, nullptr, Leaf("base"), &stand);

    // The figure's number serves as an angle in radians, so the targets differ across the crowd.
    // Figure 0 looks at (1, 1, 0), figure 1 at about (0.54, 1, 0.84).
    const float fPhase = static_cast<float>(i);
    AnimCueProcBoneTrack look;
    look.uiBoneTrackBoneID = kHead;
    // The next bone along the chain, bone 5.
    look.uiChildBoneID = kHead + 1;
    look.boneTrackTarget = {.uiTargetTypeOffset = kAnimTargetOffset_ObjectSpace,
                            .vTargetOffset = {std::cos(fPhase), 1.0f, std::sin(fPhase)},
                            .fReactionSpeed = 4.0f};
    gpAPIAnimation->AnimCuePlayProc(hFigure, nullptr, Leaf("look"), &look, 1);

    AnimCueProcIK reach;
    reach.uiIkBoneID = kHand;
    // The arm's target stays 0.5 along X while its height varies between -0.2 and 0.2 from figure
    // to figure.
    reach.ikTarget = {.uiTargetTypeOffset = kAnimTargetOffset_ObjectSpace,
                      .vTargetOffset = {0.5f, 0.2f * std::sin(fPhase), 0.1f}};
    gpAPIAnimation->AnimCuePlayProc(hFigure, nullptr, Leaf("reach"), &reach, 1);

    // Static, so that the addresses passed on below outlive this call. All figures share it, which
    // works because each call writes the same bone numbers, 10 to 15.
    static Tail tail;
    for (u32 b = 0; b < kTailBones; ++b)
        tail.puiBones[b] = kTailFirst + b;
    AnimCueProcInertia sway;
    // With one object, each array below has a single entry, and the address of a plain variable
    // serves as the array.
    sway.uiNbInertiaObjects = 1;
    sway.puiNbBones = &tail.uiBones;
    sway.ppBonesWithInertia = &tail.pBones;
    sway.ppSphereConstraint = &tail.pSpheres;
    sway.pfDamping = &tail.fDamping;
    sway.pfLinearStiffness = &tail.fStiffness;
    sway.pvGravity = &tail.vGravity;
    sway.puiCollisionFlagsObj = &tail.uiNone;
    sway.puiCollisionFlagsEnv = &tail.uiNone;
    sway.pfCollisionMargin = &tail.fMargin;
    gpAPIAnimation->AnimCuePlayProc(hFigure, nullptr, Leaf("sway"), &sway, 1);
}

std::vector<GO3dObjBC*> StartCrowd()
{
    // The engine is not deleted: the pointers returned here are to its objects and are used for
    // the rest of the process.
    auto* pEngine = new TestEngine(Crowd());
    // These frames run before the lookups below, which need the figures and resources of the disc
    // in place.
    pEngine->RunFrames(2);
    std::vector<GO3dObjBC*> figures;
    for (u32 i = 0; i < kFigures; ++i) {
        const GameObjHandle hFigure =
            gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC(Name("figure", i)));
        Start(hFigure, i);
        // The cast is unchecked. It holds because every "figure" on the disc is made from a
        // DW3dObj.
        figures.push_back(static_cast<GO3dObjBC*>(gpGameObjMgrPtr->FindObj(hFigure)));
    }
    // Lets the cues and controllers that were just started run before anything is timed.
    pEngine->RunFrames(2);
    return figures;
}

/// A frame of the figures' animation: the tree with its bone track, then the chain after the
/// physics step with the arm and the tail. The chains run here for every figure, not only for
/// those that the object manager's table holds.
void Controllers(benchmark::State& state)
{
    // Google Benchmark may call this function several times while it looks for an iteration count.
    // The static keeps one crowd for all those calls, and its start stays outside the timed loop.
    static const auto* spFigures = new auto(StartCrowd());
    for (auto _ : state) {
        gpAnimationMgrPtr->AnimUpdateStart(kfFrameTime);
        for (GO3dObjBC* pFigure : *spFigures)
            pFigure->UpdateAnims(kfFrameTime);
        // The chains below start only after every figure's tree has been updated and the manager's
        // update has ended.
        gpAnimationMgrPtr->AnimUpdateEnd();
        for (GO3dObjBC* pFigure : *spFigures)
            pFigure->GetAnimHandler()->PostPhysicUpdate(kfFrameTime);
    }
    // Checks that the work was really done. The arm and the tail are two links of the post-physics
    // chain, so the last figure must have a first link and a second; otherwise the figures would
    // be those of a lighter scene.
    const ANAnimationHandler& last = *spFigures->back()->GetAnimHandler();
    if (!last.mpPostPhysicAnim || !last.mpPostPhysicAnim->GetNextPostPhysicAnim())
        state.SkipWithError("a figure lacks its controllers");
    // Seconds divided by millionths of figures updated: 100 iterations over 64 figures in 0.064 s
    // give 10 us a figure.
    state.counters["us/figure"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFigures * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The 64 is plain text and does not follow kFigures by itself.
BENCHMARK(Controllers)->Name("Anim/Controllers/64")->Unit(benchmark::kMillisecond);

} // namespace
