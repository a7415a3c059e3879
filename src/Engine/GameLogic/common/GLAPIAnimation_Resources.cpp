// The animation table's entries on resources, events, bones and user procedural animations.

#include "BaseUtils/BUCRC.h"
#include "Engine/Animation/ANAnimEvents.h"
#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANAnimationMgr.h"
#include "Engine/Animation/Procedural/ANProceduralUser.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/Animation/Utils/ANUtils.h"
#include "Engine/GameLogic/GLParamBlock.h"
#include "Engine/GameLogic/common/GLAPIAnimation.h"
#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Resources/RZAnimTree.h"
#include "Engine/Resources/RZAnimationCue.h"
#include "Engine/Resources/RZHAnim.h"
#include "Engine/Resources/RZHierarchy.h"
#include "Engine/Resources/RZResourceMgr.h"

#include <bit>
#include <cstring>
#include <vector>

namespace {

constexpr u32 kBuiltTreePackage = 0;
constexpr u32 kEventFlag_Skippable = 0x2;

/// The CRC of a tree that the logic builds: of every node's contents in depth-first order, so
/// that two different trees never share a name. A cycle or a node past the counts ends the walk.
u32 TreeContentCRC(const AnimTreeCreateNode* pRoot, u32 uiMaxNodes)
{
    std::vector<u8> image;
    u32 uiSeen = 0;
    const auto add = [&image](u32 uiWord) {
        u8 bytes[sizeof(u32)];
        // A fixed byte order makes the CRC the same on any machine. Each node adds three words, so
        // three nodes are hashed as 36 bytes.
        StoreBigEndian(bytes, uiWord);
        image.insert(image.end(), bytes, bytes + sizeof(bytes));
    };
    const auto walk = [&](auto& self, const AnimTreeCreateNode* pNode) -> void {
        // A null child is passed over without being counted. With uiMaxNodes at 3, three nodes are
        // added and the fourth visit returns, which is what stops a tree that points back at
        // itself.
        if (!pNode || uiSeen++ >= uiMaxNodes)
            return;
        // The count makes the shape matter: root, A, B come in the same depth-first order whether
        // B hangs under A or beside it, but the counts are 1, 1, 0 in the first case and 2, 0, 0
        // in the second.
        add(pNode->uiChildCount);
        add(pNode->uiAnimCRC);
        add(std::bit_cast<u32>(pNode->fBlendFactor));
        // A larger uiChildCount is hashed as given, but the walk stops at the limit so that the
        // index into pChild stays within it.
        for (u32 i = 0; i < BUMin(pNode->uiChildCount, kAnimBlenderMaxChildren); ++i)
            self(self, pNode->pChild[i]);
    };
    walk(walk, pRoot);
    return BUCRCGenerate(image.data(), static_cast<u32>(image.size()));
}

} // namespace

// Animations

float GLAPIAnimation::AnimationGetDuration(ResourceHandle hAnim)
{
    const RZHeld<RZHAnim> anim(hAnim);
    return anim ? anim->GetDuration() : 0.0f;
}

bool GLAPIAnimation::AnimationHasMoveByAnim(ResourceHandle hAnim)
{
    const RZHeld<RZHAnim> anim(hAnim);
    return anim && (anim->mAnimInfo.uiFlags &
                    (RZAnimInfo::kFlag_RootMotion | RZAnimInfo::kFlag_RootMotionWithRotation));
}

bool GLAPIAnimation::AnimationGetMoveBoneFinalPosition(ResourceHandle hAnim,
                                                       BUVector3* pTranslation,
                                                       BUVector4* pRotation)
{
    // Cleared before the lookup, so a handle that yields no animation leaves zeros instead of the
    // caller's old values. The rotation is then zero in all four parts, so use it only when the
    // call returns true.
    GLAPIStore(pTranslation, kvZero);
    GLAPIStore(pRotation, BUVector4(0.0f, 0.0f, 0.0f, 0.0f));
    const RZHeld<RZHAnim> anim(hAnim);
    return anim && anim->GetMoveBoneFinalPosition(pTranslation, pRotation);
}

bool GLAPIAnimation::AnimCueGetMoveBoneFinalPosition(GameObjHandle hObj, GetObjParams* pParams,
                                                     const AnimCueGetParams& get,
                                                     BUVector3* pTranslation, BUVector4* pRotation)
{
    // Nothing is cleared first, unlike in AnimationGetMoveBoneFinalPosition: without a cue or a
    // playing RZHAnim, both outputs keep what the caller had.
    const ANAnimCue* pCue = gpAnimationMgrPtr->AnimCueGet(hObj, pParams, get, false);
    RZResource* pResource = pCue ? pCue->GetPlayingAnimRes() : nullptr;
    auto* pAnim = pResource ? pResource->As<RZHAnim>() : nullptr;
    return pAnim && pAnim->GetMoveBoneFinalPosition(pTranslation, pRotation);
}

ResourceHandle GLAPIAnimation::AnimationGetHierarchy(ResourceHandle hAnim)
{
    const RZHeld<RZHAnim> anim(hAnim);
    if (!anim)
        return kResourceHandleInvalid;
    RZAnimInfo& info = anim->mAnimInfo;
    // The hierarchy is looked up on first request and kept in the animation itself. The CRC is
    // then replaced by kRZNoCRC whether or not one was found, so the search runs once and later
    // calls answer from the pointer alone.
    if (!info.pHierarchyOfAnim && info.uiCRCHierarchyOfAnim != kRZNoCRC) {
        info.pHierarchyOfAnim =
            gpResourceMgrPtr->GetResourceByCRC<RZHierarchy>(info.uiCRCHierarchyOfAnim);
        info.uiCRCHierarchyOfAnim = kRZNoCRC;
    }
    return info.pHierarchyOfAnim ? info.pHierarchyOfAnim->GetHandle() : kResourceHandleInvalid;
}

u32 GLAPIAnimation::GetAnimEventCount(ResourceHandle hAnim)
{
    const RZHeld<RZHAnim> anim(hAnim);
    // An animation that is not loaded reports 0 events, so a 0 may change later.
    return anim && anim->IsResLoaded(false) ? anim->mpAnimEvents.GetCount() : 0;
}

bool GLAPIAnimation::GetAnimEvent(ResourceHandle hAnim, u32 uiIndex, AnimEvent_MsgData& out)
{
    const RZHeld<RZHAnim> anim(hAnim);
    // Loading is tested before the event array is read. Valid indices end at count - 1: with 3
    // events, index 3 is refused. On false, out is left as it was.
    if (!anim || !anim->IsResLoaded(false) || uiIndex >= anim->mpAnimEvents.GetCount())
        return false;
    const RZAnimEvent& event = anim->mpAnimEvents[uiIndex];
    out.hResAnim = hAnim;
    out.uiType = event.uiType;
    // An event may come without a parameter block.
    out.pParams = event.pParamBlock ? event.pParamBlock->GetData() : nullptr;
    out.fAnimCurrentTime = event.fTime;
    out.bSkippable = event.uiFlags & kEventFlag_Skippable;
    return true;
}

// Cue and tree resources

u32 GLAPIAnimation::AnimCueResourceGetAnimsCount(ResourceHandle hCue)
{
    const RZHeld<RZAnimationCue> cue(hCue);
    return cue ? cue->GetAnimationCount() : 0;
}

u32 GLAPIAnimation::AnimCueResourceGetAnims(ResourceHandle hCue, u32 uiSize, ResourceHandle* phOut)
{
    const RZHeld<RZAnimationCue> cue(hCue);
    // A null phOut is no way to ask for the count, since it gives 0; AnimCueResourceGetAnimsCount
    // answers that.
    return cue && phOut ? cue->AnimationGetHandles(uiSize, phOut) : 0;
}

// Call this before GetAnimTreeInfo, which takes no array sizes and fills as many entries as these
// two counts say. A handle without a tree gives 0 for both.
void GLAPIAnimation::GetAnimTreeInfoNodeCount(ResourceHandle hTree, u32* puiBlenders,
                                              u32* puiAnimations)
{
    const RZHeld<RZAnimTree> tree(hTree);
    GLAPIStore(puiBlenders, tree ? tree->GetBlendersCount() : 0);
    GLAPIStore(puiAnimations, tree ? tree->GetAnimationsCount() : 0);
}

void GLAPIAnimation::GetAnimTreeInfo(ResourceHandle hTree,
                                     AnimTreeResourceBlenderNodeInfo* pBlenders,
                                     AnimTreeResourceAnimNodeInfo* pAnimations)
{
    const RZHeld<RZAnimTree> tree(hTree);
    if (!tree)
        return;
    const RZAnimTree& res = *tree.Get();
    // A null pBlenders ends the loop at once, so the caller can ask for the animations alone, and
    // the other way round below.
    for (u32 i = 0; pBlenders && i < res.GetBlendersCount(); ++i) {
        const CMChunkBaseAnimationTreeNodeBlender& blender = res.mpBlendersInfo[i];
        AnimTreeResourceBlenderNodeInfo& out = pBlenders[i];
        out.uiParentIndex = blender.uiParentBlenderIndex;
        out.uiParentCRC = res.mBlendersCRCTable.FindCRC(blender.uiParentBlenderIndex);
        // The root is the blender that names itself as parent: blender 0 with parent 0 is reported
        // as 0xFFFFFFFF, while blender 2 with parent 0 gets its CRC from the table.
        out.uiCRC =
            blender.uiParentBlenderIndex == i ? 0xFFFFFFFF : res.mBlendersCRCTable.FindCRC(i);
        out.uiChildCount = blender.uiChildrenCount;
        out.fBlendFactor = blender.fBlendFactor;
        out.uiBlendFlags = AnimBlenderFlags_e((blender.uiBlenderFlags & kRZBlenderMode_Mask)
                                              << kAnimBlendModeShift);
    }
    for (u32 j = 0; pAnimations && j < res.GetAnimationsCount(); ++j) {
        const RZBlendTreeAnim& leaf = res.mpAnimsInfo[j];
        AnimTreeResourceAnimNodeInfo& out = pAnimations[j];
        out.uiParentIndex = leaf.uiParentBlenderIndex;
        // Reads the array that the loop above has filled, so the blenders must be done first. A
        // leaf right under the root gets the root's 0xFFFFFFFF, the same as when pBlenders is null
        // or the parent index is out of range.
        out.uiParentCRC = pBlenders && leaf.uiParentBlenderIndex < res.GetBlendersCount()
                              ? pBlenders[leaf.uiParentBlenderIndex].uiCRC
                              : 0xFFFFFFFF;
        out.uiCRC = res.mCuesCRCTable.FindCRC(j);
    }
}

ResourceHandle GLAPIAnimation::CreateDynAnimTreeResource(AnimTreeCreateNode* pNodes, u32 uiBlenders,
                                                         u32 uiAnimations, const char* zName)
{
    if (!pNodes)
        return kResourceHandleInvalid;
    // The CRC comes from the content, so building the same tree twice asks for the same resource.
    // The sum of both counts caps the walk, and nodes past it do not influence the CRC.
    const u32 uiCRC = TreeContentCRC(pNodes, uiBlenders + uiAnimations);
    RZResource* pResource = gpResourceMgrPtr->CreateRuntimeRessource(
        kBuiltTreePackage, kCMResourceType_AnimTree, uiCRC, kRZNoCRC, zName);
    auto* pTree = pResource ? pResource->As<RZAnimTree>() : nullptr;
    if (!pTree)
        return kResourceHandleInvalid;
    // A count above 0 means that InitFromAPI has already filled this tree for an earlier creation.
    if (pTree->GetBlendersCount() > 0) {
        // The same tree again, built already. Its lookup and the creation each counted a
        // usage: the logic keeps one for this creation, which its release gives back.
        pTree->Release();
        ++pTree->muiLogicUsages;
        return pTree->GetHandle();
    }
    // A failed build is withdrawn: its usage is given back and it is unregistered before it is
    // queued for deletion, so that its CRC does not lead a later creation to a tree without
    // content.
    if (!pTree->InitFromAPI(pNodes, uiBlenders, uiAnimations)) {
        pTree->Release();
        gpResourceMgrPtr->Unregister(pTree);
        gpResourceMgrPtr->AddResToDelete(pTree);
        return kResourceHandleInvalid;
    }
    // Set only after the build has succeeded, since ReleaseDynAnimTreeResource accepts a tree by
    // this flag and the usage count.
    pTree->muiAnimTreeFlags = RZAnimTree::kFlag_FromLogic;
    pTree->muiLogicUsages = 1;
    return pTree->GetHandle();
}

void GLAPIAnimation::ReleaseDynAnimTreeResource(ResourceHandle hTree)
{
    // Only a tree that the logic built, and only the usages its creations hold: one that plays
    // holds its own, which a release too many must not take, and a package's trees are the
    // package's.
    RZAnimTree* pTree = RZFromHandle<RZAnimTree>(hTree);
    if (!pTree || !(pTree->muiAnimTreeFlags & RZAnimTree::kFlag_FromLogic) ||
        pTree->muiLogicUsages == 0)
        return;
    // Both counts go down together. After two creations muiLogicUsages is 2: the first release
    // makes it 1 and the tree stays; the second makes it 0 and the tree goes, unless something
    // that plays it still holds a usage.
    --pTree->muiLogicUsages;
    if (pTree->Release() > 0)
        return;
    gpResourceMgrPtr->Unregister(pTree);
    gpResourceMgrPtr->AddResToDelete(pTree);
}

// Bones

bool GLAPIAnimation::AnimGetBoneFirstFramePosition(GameObjHandle hObj, GetObjParams* pParams,
                                                   BoneID uiBone, ResourceHandle hAnim,
                                                   BUVector3* pRight, BUVector3* pUp,
                                                   BUVector3* pAt, BUVector3* pTrans)
{
    auto* pObj = GLAPIResolveObj<GO3dObjBC>(hObj, pParams);
    if (!pObj)
        return false;
    const RZHierarchy* pHierarchy = pObj->GetInstanceInfo().pHierarchy;
    ANAnimationHandler* pHandler = ANAnimationMgr::ValidateAnimHandler(pObj, true, true);
    const RZHeld<RZHAnim> anim(hAnim);
    // These checks come before the temporary buffer is taken, so a return here has nothing to give
    // back.
    if (!pHierarchy || uiBone >= pHierarchy->GetNbNodes() || !pHandler || !anim ||
        !anim->IsResLoaded(false))
        return false;
    ANAnimBuffer* pTemp = pHandler->BufferGetTemp();
    // Time 0.0 is the first frame. The animation is sampled into the borrowed buffer, so the
    // object does not have to be playing it.
    const bool bFilled = ANUtils::FillBufferWithAnim(*pHandler, *pTemp, hAnim, 0.0f, nullptr);
    if (bFilled) {
        BUMatrix mat;
        ANUtils::ComputeObjSpaceMatrix(*pHandler, *pTemp, uiBone, &mat);
        GLAPIStoreRows(mat, pRight, pUp, pAt, pTrans);
    }
    // Reached on success and failure alike, and only after the matrix was computed from the
    // buffer; a return added above this line would keep the buffer from being released.
    ANAnimationHandler::BufferReleaseTemp(pTemp);
    return bFilled;
}

bool GLAPIAnimation::WasBoneUsedThisFrame(GameObjHandle hObj, GetObjParams* pParams, BoneID uiBone)
{
    auto* pObj = GLAPIResolveObj<GO3dObjBC>(hObj, pParams);
    if (!pObj || !(pObj->mui3dObjOptFlags & k3dObjOptFlag_Animated))
        return false;
    const RZHierarchy* pHierarchy = pObj->GetInstanceInfo().pHierarchy;
    ANAnimationHandler* pHandler = pObj->GetAnimHandler();
    if (!pHierarchy || !pHandler || uiBone >= pHierarchy->GetNbNodes())
        return false;
    const ANAnimBuffer* pPose = pHandler->GetActiveTree()->GetBuffer(*pHandler);
    // The pose has its own bone count: with 60 nodes in the hierarchy and 40 bones in the pose,
    // bone 50 passes the earlier check and stops here, before HasBone is asked.
    return uiBone < pPose->uiBonesCount && pPose->HasBone(uiBone);
}

// Events on objects

void GLAPIAnimation::AddAnimEvent(GameObjHandle hObj, GetObjParams* pParams, ResourceHandle hAnim,
                                  float fTime, u32 uiTag, void* pData, u32 uiSize)
{
    // By returning false the callback reports that this object has no free slot and did not take
    // the event. RemoveAnimEvent, by contrast, runs on every match.
    GLAPIFindFirstObj<GO3dObjBC>(hObj, pParams, [&](GO3dObjBC& obj) {
        GLAnimEvents::Slot* pSlot = GLAnimEvents::GetOrCreate(obj).FindFree();
        if (!pSlot)
            return false;
        pSlot->mhAnimKFsHandle = hAnim;
        pSlot->mfAnimEventTime = fTime;
        pSlot->mAnimEventData.uiCustomTag = uiTag;
        // Without data to copy there is none to announce.
        pSlot->mAnimEventData.uiEventDataSize = pData ? uiSize : 0;
        // The slot gets its own copy, so the caller may reuse its buffer as soon as the call
        // returns. With uiSize 16 and a null pData nothing is allocated, and the size stored above
        // is 0.
        if (uiSize > 0 && pData) {
            pSlot->mAnimEventData.pEventData = BUAlloc(uiSize);
            std::memcpy(pSlot->mAnimEventData.pEventData, pData, uiSize);
        }
        return true;
    });
}

void GLAPIAnimation::RemoveAnimEvent(GameObjHandle hObj, GetObjParams* pParams,
                                     ResourceHandle hAnim)
{
    GLAPIForEachObj<GO3dObjBC>(
        hObj, pParams, [&](GO3dObjBC& obj) { GLAnimEvents::GetOrCreate(obj).RemoveAnim(hAnim); });
}

// User procedural animations. The token that the logic hands back names the controller whose
// message it is handling; outside that message it names nothing, and the calls do nothing.

namespace {

ANProceduralUser* UserProc(const AnimCueProcUser_MsgData& msg)
{
    return ANProceduralUser::FromToken(msg.uiAnimProc);
}

// Either part may be null and is then skipped. mfMatrix is flat and filled row by row, so row 1,
// column 2 lands at index 5.
void ToLogic(const BUMatrix& mat, BXMatrix3* pAxes, BUVector3* pPos)
{
    if (pAxes) {
        const BUVector3 rows[3] = {BUVector3(mat.Row(0)), BUVector3(mat.Row(1)),
                                   BUVector3(mat.Row(2))};
        for (u32 i = 0; i < 3; ++i)
            for (u32 j = 0; j < 3; ++j)
                pAxes->mfMatrix[3 * i + j] = rows[i][j];
    }
    if (pPos)
        *pPos = mat.Trans();
}

/// One of the controller's getters, into the logic's two parts.
template <class Getter>
void UserGet(AnimCueProcUser_MsgData& msg, BoneID uiBone, BXMatrix3* pAxes, BUVector3* pPos,
             Getter get)
{
    BUMatrix mat;
    // The token is tested first, and mat is used only after the getter has returned true;
    // otherwise the logic's axes and position keep their old values. The public getters below
    // differ only in the member pointer they pass.
    if (ANProceduralUser* pProc = UserProc(msg); pProc && (pProc->*get)(uiBone, mat))
        ToLogic(mat, pAxes, pPos);
}

} // namespace

void GLAPIAnimation::AnimProcUserInit(AnimCueProcUser_MsgData& msg, BoneID* pBones, u32 uiCount)
{
    if (ANProceduralUser* pProc = UserProc(msg))
        (void)pProc->UserInit(pBones, uiCount);
}

void GLAPIAnimation::AnimProcUserTerminate(AnimCueProcUser_MsgData& msg, bool bApply)
{
    if (ANProceduralUser* pProc = UserProc(msg))
        pProc->UserTerminate(bApply);
}

void GLAPIAnimation::AnimProcUserGetLocalMat(AnimCueProcUser_MsgData& msg, BoneID uiBone,
                                             BXMatrix3* pAxes, BUVector3* pPos)
{
    UserGet(msg, uiBone, pAxes, pPos, &ANProceduralUser::UserGetLocalMat);
}

void GLAPIAnimation::AnimProcUserGetLocalModelMat(AnimCueProcUser_MsgData& msg, BoneID uiBone,
                                                  BXMatrix3* pAxes, BUVector3* pPos)
{
    UserGet(msg, uiBone, pAxes, pPos, &ANProceduralUser::UserGetLocalModelMat);
}

void GLAPIAnimation::AnimProcUserGetObjSpaceMat(AnimCueProcUser_MsgData& msg, BoneID uiBone,
                                                BXMatrix3* pAxes, BUVector3* pPos)
{
    UserGet(msg, uiBone, pAxes, pPos, &ANProceduralUser::UserGetObjSpaceMat);
}

void GLAPIAnimation::AnimProcUserGetObjSpaceModelMat(AnimCueProcUser_MsgData& msg, BoneID uiBone,
                                                     BXMatrix3* pAxes, BUVector3* pPos)
{
    UserGet(msg, uiBone, pAxes, pPos, &ANProceduralUser::UserGetObjSpaceModelMat);
}

void GLAPIAnimation::AnimProcUserGetWorldMat(AnimCueProcUser_MsgData& msg, BoneID uiBone,
                                             BXMatrix3* pAxes, BUVector3* pPos)
{
    UserGet(msg, uiBone, pAxes, pPos, &ANProceduralUser::UserGetWorldMat);
}

void GLAPIAnimation::AnimProcUserGetWorldInvMat(AnimCueProcUser_MsgData& msg, BoneID uiBone,
                                                BXMatrix3* pAxes, BUVector3* pPos)
{
    UserGet(msg, uiBone, pAxes, pPos, &ANProceduralUser::UserGetWorldInvMat);
}

void GLAPIAnimation::AnimProcUserSetLocalMat(AnimCueProcUser_MsgData& msg, BoneID uiBone,
                                             BXMatrix3* pAxes, BUVector3* pPos)
{
    // Setters hand on the two pointers as they came, without the conversion that the getters need,
    // so a null part is the controller's to handle. Its result is dropped, so the logic is not
    // told whether the matrix was accepted.
    if (ANProceduralUser* pProc = UserProc(msg))
        (void)pProc->UserSetLocalMat(uiBone, pAxes, pPos);
}

void GLAPIAnimation::AnimProcUserSetObjSpaceMat(AnimCueProcUser_MsgData& msg, BoneID uiBone,
                                                BXMatrix3* pAxes, BUVector3* pPos)
{
    if (ANProceduralUser* pProc = UserProc(msg))
        (void)pProc->UserSetObjSpaceMat(uiBone, pAxes, pPos);
}

// The local, object and world setters are alike but for the controller method, so a change in how
// one treats the token or the two parts belongs in all three.
void GLAPIAnimation::AnimProcUserSetWorldMat(AnimCueProcUser_MsgData& msg, BoneID uiBone,
                                             BXMatrix3* pAxes, BUVector3* pPos)
{
    if (ANProceduralUser* pProc = UserProc(msg))
        (void)pProc->UserSetWorldMat(uiBone, pAxes, pPos);
}
