/*
 * Loads the first stage of a cutscene, its duration, sound cues and objects, and ties the stored
 * CRCs to live objects, bones and animations. Load only records CRCs; ResolveCRC later turns them
 * into handles and animation pointers, and UnresolveCRC gives the animations back. A flag
 * remembers whether the animations are held, so that repeated resolving only refreshes the object
 * handles. The track count that LoadPlayCues settles here sizes the soundtrack arrays.
 */
#include "Engine/Resources/RZCutScene.h"

#include "Engine/Animation/Cutscene/ANCutSceneSoundtrack2.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZHAnim.h"
#include "Engine/Resources/RZResourceMgr.h"

namespace {

constexpr size_t kStoredCueSize = 24;
constexpr size_t kStoredObjectSize = 24;

// Reads in stored order, which differs from the order of the struct's fields. Handles, bone index
// and animation keep their defaults until ResolveCRC.
void Decode(BUByteReader& in, RZCutSceneObj& out)
{
    out.uiObjCRC = in.U32();
    out.uiAnimCRC = in.U32();
    out.uiParentObjCRC = in.U32();
    out.uiParentBoneCRC = in.U32();
    out.fMinTime = in.F32();
    out.fMaxTime = in.F32();
}

} // namespace

RZCutScene::RZCutScene(u32 uiCRC, bool bRegister) : RZResourceDiscardable(kType, uiCRC, bRegister)
{
    mSoundtrackInfos.uiAudioLanguage = gpEngineMgrPtr->muiActiveLanguage;
}

RZCutScene::~RZCutScene() = default;

bool RZCutScene::Load(LDChunk& chunk, BUStream& stream)
{
    LDPayload header = chunk.ReadSubPayload(stream);
    mfCutSceneDuration = header.F32();
    const u32 uiObjectCount = header.U32();
    header.Skip(sizeof(u32));
    if (!LoadPlayCues(header))
        return false;

    LDPayload objects = chunk.ReadSubPayload(stream);
    if (!objects.Expect(uiObjectCount, kStoredObjectSize))
        return BUFail("the cutscene's %u objects are cut short", uiObjectCount);
    mpCutSceneObj.Allocate(uiObjectCount);
    for (RZCutSceneObj& object : mpCutSceneObj)
        Decode(objects, object);
    return true;
}

// Cues either name a stored track or ask for a new one, numbered after the stored ones. With 2
// stored tracks and cues on 0, kNewTrack and kNewTrack, the last two get tracks 2 and 3, and the
// count becomes 4.
bool RZCutScene::LoadPlayCues(BUByteReader& in)
{
    const u32 uiStoredTracks = in.U32();
    // The sizes come before the cues but are decoded last, once the final number of tracks is
    // known.
    BUByteReader sizes(in.Bytes(u64{uiStoredTracks} * sizeof(u32)));
    const u32 uiCueCount = in.U32();
    if (!in.Expect(uiCueCount, kStoredCueSize))
        return BUFail("the cutscene's record is cut short");

    u32 uiTracks = uiStoredTracks;
    mSoundtrackInfos.uiNextPlayCueIdx = 0;
    mSoundtrackInfos.pPlayCueInfos.Allocate(uiCueCount);
    for (CMCutSceneWwiseEventInfos& cue : mSoundtrackInfos.pPlayCueInfos) {
        cue = {in.U32(), in.U32(), in.F32(), in.U32(), in.U32(), in.U32()};
        if (cue.uiTrackIndex == CMCutSceneWwiseEventInfos::kNewTrack)
            cue.uiTrackIndex = uiTracks++;
    }
    // This check needs a pass of its own, because uiTracks is final only after the last cue has
    // been numbered.
    for (const CMCutSceneWwiseEventInfos& cue : mSoundtrackInfos.pPlayCueInfos) {
        if (cue.uiTrackIndex >= uiTracks)
            return BUFail("a cue is on track %u of %u", cue.uiTrackIndex, uiTracks);
    }

    muiInterleavedSoundtracksCount = uiTracks;
    mSoundtrackInfos.puiBiggestAudioChunkSize.Allocate(uiTracks);
    // Only stored tracks have a size in the file; the array is longer when cues added tracks.
    sizes.Array(mSoundtrackInfos.puiBiggestAudioChunkSize.Span().first(uiStoredTracks));
    return true;
}

// Destroying the objects does not release their animations, so UnresolveCRC has to come first.
void RZCutScene::Unload()
{
    mfCutSceneDuration = mfAudioCutSceneDuration = mfHighestAnimFrameTime = 0.0f;
    muiSoundtrackCount = muiInterleavedSoundtracksCount = 0;
    mpCutSceneObj.Destroy();
    mSoundtrackInfos.puiBiggestAudioChunkSize.Destroy();
    mSoundtrackInfos.pPlayCueInfos.Destroy();
}

GameObjHandle RZCutScene::FindObject(u32 uiCRC, bool bRefresh)
{
    return uiCRC == kRZNoCRC
               ? kGameObjHandleInvalid
               : gpGameObjMgrPtr->FindGameObjFromCRC(kGameObjectType_Any, uiCRC, bRefresh);
}

BoneID RZCutScene::FindBone(GameObjHandle hObj, u32 uiBoneCRC)
{
    const GOGameObj* pObj = gpGameObjMgrPtr->FindObj(hObj);
    // The type test is what makes the downcast below valid.
    if (uiBoneCRC == kRZNoCRC || !pObj || pObj->mGameObjType != kGameObjectType_3dObj)
        return kBoneIDNone;
    return static_cast<const GO3dObj*>(pObj)->FindBoneIndexFromCRC(uiBoneCRC);
}

void RZCutScene::ResolveCRC(u32 uiPackageId)
{
    RZResource::ResolveCRC(uiPackageId);
    // Looking the animations up again would take a second usage of each, while UnresolveCRC
    // releases just one.
    if (muiCutSceneFlags & kFlag_ObjectsResolved)
        return RefreshHandles();

    for (RZCutSceneObj& object : mpCutSceneObj) {
        if (object.uiAnimCRC != kRZNoCRC)
            object.pAnim = gpResourceMgrPtr->GetResourceByCRC<RZHAnim>(object.uiAnimCRC);
        if (object.pAnim)
            object.pAnim->SetAsCutsceneAnim(this);
        object.uiObjHandle = FindObject(object.uiObjCRC);
        object.uiParentObjHandle = FindObject(object.uiParentObjCRC);
        // Needs the parent handle from the line above, since the bone is looked up in that object.
        object.uiParentBoneIdx = FindBone(object.uiParentObjHandle, object.uiParentBoneCRC);
    }
    muiCutSceneFlags |= kFlag_ObjectsResolved;
}

void RZCutScene::RefreshHandles()
{
    for (RZCutSceneObj& object : mpCutSceneObj) {
        object.uiObjHandle = FindObject(object.uiObjCRC, true);
        object.uiParentObjHandle = FindObject(object.uiParentObjCRC, true);
    }
}

void RZCutScene::UnresolveCRC()
{
    RZResource::UnresolveCRC();
    for (RZCutSceneObj& object : mpCutSceneObj)
        RZSafeRelease(object.pAnim);

    // Should a package take the cutscene back, it needs its animations again.
    muiCutSceneFlags &= ~kFlag_ObjectsResolved;
}

// Needs resolved animations, as objects without one are skipped. Frame times of 0.04 and 0.05 give
// 0.1; with no animations the result is 0.
void RZCutScene::ComputeHighestFrameTime()
{
    mfHighestAnimFrameTime = 0.0f;
    for (const RZCutSceneObj& object : mpCutSceneObj) {
        if (object.pAnim)
            mfHighestAnimFrameTime =
                BUMax(mfHighestAnimFrameTime, 2.0f * object.pAnim->mAnimInfo.fFrameTime);
    }
}
