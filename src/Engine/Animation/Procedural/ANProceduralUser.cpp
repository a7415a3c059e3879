/*
 * Lets game logic, or a derived solver, place bones by hand during one animation update.
 * UpdateProc copies the incoming pose to the output, puts the controller on a stack where
 * FromToken finds it, then sends a message or calls UpdateUser. During that call UserInit opens a
 * bone table, the getters and setters work on it, and UserTerminate writes the set bones into the
 * controller's own pose and that pose into the output. A table entry holds one bone's matrix in
 * several spaces with stale bits: a setter makes one space the source, and the others are derived
 * when read.
 */
#include "Engine/Animation/Procedural/ANProceduralUser.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANValidation.h"
#include "Engine/Animation/Jobs/ANJobsBlend.h"
#include "Engine/Animation/Procedural/ANProcTarget.h"
#include "Engine/Animation/Procedural/ANProcUtils.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Resources/RZHierarchy.h"

#include <algorithm>

namespace {

using UserBone = ANProcUserBone;

constexpr UserBone::Flags_e kAllStale = UserBone::kStale_Local | UserBone::kStale_ObjSpace |
                                        UserBone::kStale_World | UserBone::kStale_Inverse;

/// The controllers whose message is being handled, innermost last: the logic's tokens name
/// only these.
constexpr u32 kMaxNested = 8;
ANProceduralUser* gpUpdating[kMaxNested] = {};
u32 guiUpdating = 0;
// Starts at 1 and skips 0 on wrapping, so no controller is ever named by token 0.
AnimProcToken guiNextToken = 1;

/// Rigid inverse: the transposed axes and the translation turned back.
BUMatrix RigidInverse(const BUMatrix& m)
{
    // Holds only for axes that are orthonormal, since a transpose does not undo scale. With
    // unturned axes and a translation of (5, 0, 0), the result translates by (-5, 0, 0).
    BUMatrix inv = m;
    for (u32 i = 0; i < 3; ++i)
        for (u32 j = 0; j < 3; ++j)
            inv[i][j] = m[j][i];
    for (u32 i = 0; i < 3; ++i)
        inv[i][3] = 0.0f;
    const BUVector3 t = m.Trans();
    inv[3] = BUMatrixLine(
        {-Dot(t, BUVector3(m.Row(0))), -Dot(t, BUVector3(m.Row(1))), -Dot(t, BUVector3(m.Row(2)))},
        1.0f);
    return inv;
}

} // namespace

ANProceduralUser::ANProceduralUser(AnimationType_e eType)
    : ANProcedural(eType), muiToken(guiNextToken++)
{
    if (guiNextToken == 0)
        guiNextToken = 1;
}

ANProceduralUser::~ANProceduralUser()
{
    // A table that the logic left open goes back with its controller.
    Terminate(false);
}

ANProcedural* ANProceduralUser::Make(ANAnimationHandler&, AnimCueParams* pParams, u32)
{
    auto* pUser = new ANProceduralUser;
    // The size tells which parameter struct was passed; only the larger user kind may be cast and
    // read for its tag.
    if (pParams->uiSizeof == sizeof(AnimCueProcUser))
        pUser->muiUserTag = static_cast<const AnimCueProcUser*>(pParams)->uiUserTag;
    return pUser;
}

void ANProceduralUser::PlayProc(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount)
{
    mpAnimHandler = &handler;
    ANProcedural::PlayProc(handler, pParams, uiCount);
}

// Searches from the innermost update outwards. A token kept after its update has ended matches no
// entry and gives null.
ANProceduralUser* ANProceduralUser::FromToken(AnimProcToken uiToken)
{
    for (u32 i = guiUpdating; i-- > 0;)
        if (gpUpdating[i]->muiToken == uiToken)
            return gpUpdating[i];
    return nullptr;
}

// Returns whether the output differs from the incoming pose by the user's doing. The controller's
// table, result pointer and stack entry last only for this call.
bool ANProceduralUser::UpdateProc(ANAnimationHandler& handler, ANProcUpdate& update)
{
    // With eight updates already nested, the ninth stops here, before it has written to the output
    // or changed any member.
    if (guiUpdating == kMaxNested)
        return false;
    ANProcUserData data;
    // The record lives on this stack frame, so the pointer has to be cleared again before
    // returning.
    mpUserData = &data;
    mpResultBuffer = update.pAnimBuffer;
    Buffer::Copy(*update.pAnimBuffer, *update.pLeftBuffer);
    gpUpdating[guiUpdating++] = this;

    bool bResult;
    if (muiType == kAnimation_ProcUser) {
        // Cleared before the message, so that the result reports this update alone;
        // UserTerminate(true) raises it again.
        muiFlags &= ~kANProcUser_PoseApplied;
        AnimCueProcUser_MsgData msg;
        // The post-physics flag wins if both physics flags are present.
        msg.uiFlags =
            update.uiFlags & kANProcUpdate_PostPhysic  ? AnimCueProcUser_MsgData::kFlag_PostPhysic
            : update.uiFlags & kANProcUpdate_PrePhysic ? AnimCueProcUser_MsgData::kFlag_PrePhysic
                                                       : AnimCueProcUser_MsgData::kFlag_Tree;
        msg.fDeltaT = update.fDeltaT;
        msg.uiUserTag = muiUserTag;
        msg.uiAnimProc = muiToken;
        handler.GetObj().SendMessage(kAnimMsg_ProcUser, &msg);
        bResult = muiFlags & kANProcUser_PoseApplied;
    } else {
        bResult = UpdateUser(handler, update.fDeltaT);
    }

    // A handler that did not terminate gets its table back here.
    Terminate(false);
    // Entries come off in the reverse order of the nested calls, which keeps the innermost
    // controller last.
    --guiUpdating;
    mpResultBuffer = nullptr;
    mpUserData = nullptr;
    return bResult;
}

// The table

bool ANProceduralUser::UserInit(const BoneID* pBones, u32 uiCount)
{
    // A non-null mpBones means that a table is open; opening a second one would lose the block
    // that the first still has to give back.
    if (!mpUserData || mpUserData->mpBones || !pBones || uiCount == 0 || !mpAnimHandler)
        return false;
    ANAnimationHandler& handler = *mpAnimHandler;
    // The table reaches the highest bone listed, which must be the figure's.
    const BoneID uiHighest = *std::max_element(pBones, pBones + uiCount);
    if (!ANValidation::ValidateBone(handler, uiHighest))
        return false;
    // Bones 3 and 7 give a table of 8 entries, 0 to 7, so a bone's index is also its place in the
    // table and lower-numbered parents are included.
    const u32 uiBones = uiHighest + 1;
    auto* pTable =
        static_cast<UserBone*>(MMWorkBuffer::ForThisThread().Get(uiBones * sizeof(UserBone)));
    if (!pTable)
        return false;
    for (u32 i = 0; i < uiBones; ++i) {
        ::new (&pTable[i]) UserBone;
        // Nothing has been computed yet, so the first read of each space has to derive it.
        pTable[i].uiBoneFlags = kAllStale;
        pTable[i].uiParentID = ANProcUtils::Parent(handler, i);
    }
    mpUserData->muiBonesCount = uiBones;
    mpUserData->mpBones = pTable;
    mpUserData->mpBuffer = GetBufferProc(handler);
    return mpUserData->mpBuffer != nullptr || (Terminate(false), false);
}

// Needs an open table, because UserInit supplies the own buffer. Call it before reading bones:
// local matrices already computed are cached and do not pick up the copied pose.
void ANProceduralUser::UserUseResultBuffer()
{
    if (mpUserData && mpUserData->mpBuffer && mpResultBuffer)
        Buffer::Copy(*mpUserData->mpBuffer, *mpResultBuffer);
}

// Closes the table and settles the own pose: bones not set lose their presence bit, set ones are
// written if bApply. A second call finds no table and returns, so UpdateProc and the destructor
// can call it regardless. The own buffer's pointer stays, as UserTerminate still needs it.
void ANProceduralUser::Terminate(bool bApply)
{
    if (!mpUserData || !mpUserData->mpBones)
        return;
    ANAnimBuffer& own = *mpUserData->mpBuffer;
    for (u32 i = 0; i < mpUserData->muiBonesCount; ++i) {
        if (i >= own.uiBonesCount)
            break;
        // A bone set but not applied keeps what an earlier update applied to it.
        if (!(mpUserData->mpBones[i].uiBoneFlags & UserBone::kSetByUser)) {
            own.ClearBone(i);
        } else if (bApply) {
            CMTransforms trs;
            // Whichever space the logic used, this yields the matrix relative to the parent, which
            // is the form a pose stores.
            GetLocalMat(i).Decompose(trs.scale, trs.rot, trs.trans);
            ANProcUtils::WriteBone(own, i, trs);
        }
    }
    // The size must match what UserInit took, so the count is reset only afterwards.
    MMWorkBuffer::ForThisThread().Free(mpUserData->muiBonesCount * sizeof(UserBone),
                                       mpUserData->mpBones);
    mpUserData->mpBones = nullptr;
    mpUserData->muiBonesCount = 0;
}

// With false, the output keeps the incoming pose and UpdateProc reports no change.
void ANProceduralUser::UserTerminate(bool bApplyChange)
{
    if (!mpUserData || !mpUserData->mpBones)
        return;
    Terminate(bApplyChange);
    if (bApplyChange && mpResultBuffer) {
        // Runs after Terminate, which has by then brought the own pose up to date with the table.
        ANJobsBlend::Replace(*mpResultBuffer, *mpUserData->mpBuffer);
        muiFlags |= kANProcUser_PoseApplied;
    }
}

// The bounds check for the public accessors. The private matrix functions index the table
// directly, so a bone must pass here first.
ANProcUserBone* ANProceduralUser::Entry(BoneID uiBone) const
{
    return mpUserData && mpUserData->mpBones && uiBone < mpUserData->muiBonesCount
               ? &mpUserData->mpBones[uiBone]
               : nullptr;
}

// Keeping the matrices consistent

const BUMatrix& ANProceduralUser::GetLocalMat(BoneID uiBone)
{
    // For a set bone the local matrix is worked back from the space that was set. As object =
    // local * parent object, local = object * inverse of parent object; the world case has the
    // same form.
    UserBone& bone = mpUserData->mpBones[uiBone];
    if (!(bone.uiBoneFlags & UserBone::kStale_Local))
        return bone.matLocal;
    bone.uiBoneFlags &= ~UserBone::kStale_Local;
    const BoneID uiParent = bone.uiParentID;
    // Only a world setter clears kStale_World, so a clear bit means the world matrix is the
    // source. Once an ancestor moves, the bit is up again and matObjSpace takes over, read as it
    // is even if marked stale.
    if ((bone.uiBoneFlags & UserBone::kSetByUser) && uiParent != kBoneIDNone) {
        // The parent's place in the object may be scaled, so its inverse is a full one.
        if (bone.uiBoneFlags & UserBone::kStale_World)
            bone.matLocal = bone.matObjSpace * GetObjSpaceMat(uiParent).InvertedAffine();
        else
            bone.matLocal = bone.matWorld * GetWorldInvMat(uiParent);
        return bone.matLocal;
    }
    // Not set, or a root, which takes only what the pose says.
    const ANAnimBuffer& own = *mpUserData->mpBuffer;
    // The own pose comes first; a bone it lacks falls back on the object's frame.
    if (uiBone < own.uiBonesCount && own.HasBone(uiBone))
        bone.matLocal = BUTransform::TRSToMatrix(own.pTRS[uiBone]);
    else
        bone.matLocal = mpAnimHandler->GetObj().GetSourceInfo().pFrames.Span()[uiBone].mLocalMat;
    return bone.matLocal;
}

// Climbs recursively to the root or to the nearest cached ancestor, caching each bone on the way.
// With unturned axes, a bone at 1 along an axis from a parent at 4 comes out at 5.
const BUMatrix& ANProceduralUser::GetObjSpaceMat(BoneID uiBone)
{
    UserBone& bone = mpUserData->mpBones[uiBone];
    // The first bone stands where the pose puts it, whatever was set: that is what terminating
    // applies, so the bones below it are placed from there.
    if (uiBone != 0 && !(bone.uiBoneFlags & UserBone::kStale_ObjSpace))
        return bone.matObjSpace;
    bone.uiBoneFlags &= ~UserBone::kStale_ObjSpace;
    // A root is where its local matrix puts it in the object.
    bone.matObjSpace = bone.uiParentID == kBoneIDNone
                           ? GetLocalMat(uiBone)
                           : GetLocalMat(uiBone) * GetObjSpaceMat(bone.uiParentID);
    return bone.matObjSpace;
}

// Recomputed at each call until a world setter supplies the matrix, so repeated reads repeat the
// product.
const BUMatrix& ANProceduralUser::GetWorldMat(BoneID uiBone)
{
    UserBone& bone = mpUserData->mpBones[uiBone];
    // The stale bit stays: only a world setter clears it, and the local matrix reads it.
    if (bone.uiBoneFlags & UserBone::kStale_World)
        bone.matWorld = GetObjSpaceMat(uiBone) * ANProcObjectWorld(*mpAnimHandler);
    return bone.matWorld;
}

const BUMatrix& ANProceduralUser::GetWorldInvMat(BoneID uiBone)
{
    UserBone& bone = mpUserData->mpBones[uiBone];
    // Cached, unlike the world matrix. Every setter raises this bit on the bone it sets, and
    // SetDirtyChildren on those below.
    if (bone.uiBoneFlags & UserBone::kStale_Inverse) {
        bone.uiBoneFlags &= ~UserBone::kStale_Inverse;
        bone.matInv = RigidInverse(GetWorldMat(uiBone));
    }
    return bone.matInv;
}

// Leaves kStale_Local alone: a local matrix is relative to the parent, so one already computed
// survives the parent's move and the child follows.
void ANProceduralUser::SetDirtyChildren(BoneID uiBone)
{
    // Parents come before their children, so one pass reaches every descendant.
    constexpr u32 kParentMoved =
        UserBone::kStale_Local | UserBone::kStale_ObjSpace | UserBone::kStale_World;
    // Setting bone 2 in the chain 2, 3, 4 marks 3 through the bits of 2, then 4 through those of
    // 3. Bones outside the chain can be marked too, since a parent not placed in world space keeps
    // kStale_World; they are merely derived again.
    for (u32 j = uiBone + 1; j < mpUserData->muiBonesCount; ++j) {
        UserBone& bone = mpUserData->mpBones[j];
        if (bone.uiParentID != kBoneIDNone &&
            (mpUserData->mpBones[bone.uiParentID].uiBoneFlags & kParentMoved))
            bone.uiBoneFlags |=
                UserBone::kStale_ObjSpace | UserBone::kStale_World | UserBone::kStale_Inverse;
    }
}

// The common end of the setters: uiFresh is the space being written, uiMark the bits to raise. A
// part not given keeps what the matrix holds, so callers bring it up to date first.
bool ANProceduralUser::Set(BoneID uiBone, UserBone::Flags_e uiFresh, UserBone::Flags_e uiMark,
                           BUMatrix ANProcUserBone::*pMat, const BXMatrix3* pAxes,
                           const BUVector3* pPos)
{
    UserBone* pBone = Entry(uiBone);
    if (!pBone)
        return false;
    // A first local set goes from 0xF to 0xE when the old matrix is read, then to 0x1E here: local
    // fresh, the rest stale, set by the user.
    pBone->uiBoneFlags = (pBone->uiBoneFlags & ~uiFresh) | uiMark;
    BUMatrix& mat = pBone->*pMat;
    if (pAxes) {
        mat[0] = BUMatrixLine(pAxes->Right(), mat[0].w);
        mat[1] = BUMatrixLine(pAxes->Up(), mat[1].w);
        mat[2] = BUMatrixLine(pAxes->At(), mat[2].w);
    }
    if (pPos)
        mat[3] = BUMatrixLine(*pPos, mat[3].w);
    // Must follow the flag change, because the pass looks at this bone's bits to find its
    // children.
    SetDirtyChildren(uiBone);
    return true;
}

// On a root this is the setter that sticks: the other spaces mark the local matrix stale, and a
// root's is then read back from the pose.
bool ANProceduralUser::UserSetLocalMat(BoneID uiBone, const BXMatrix3* pAxes, const BUVector3* pPos)
{
    if (UserBone* pBone = Entry(uiBone); pBone && (pBone->uiBoneFlags & UserBone::kStale_Local))
        (void)GetLocalMat(uiBone);
    return Set(uiBone, UserBone::kStale_Local,
               (kAllStale & ~UserBone::kStale_Local) | UserBone::kSetByUser, &UserBone::matLocal,
               pAxes, pPos);
}

bool ANProceduralUser::UserSetObjSpaceMat(BoneID uiBone, const BXMatrix3* pAxes,
                                          const BUVector3* pPos)
{
    // Refreshes the old matrix, so that passing only a position keeps the current axes, and the
    // reverse.
    if (UserBone* pBone = Entry(uiBone); pBone && (pBone->uiBoneFlags & UserBone::kStale_ObjSpace))
        (void)GetObjSpaceMat(uiBone);
    return Set(uiBone, UserBone::kStale_ObjSpace,
               (kAllStale & ~UserBone::kStale_ObjSpace) | UserBone::kSetByUser,
               &UserBone::matObjSpace, pAxes, pPos);
}

bool ANProceduralUser::UserSetWorldMat(BoneID uiBone, const BXMatrix3* pAxes, const BUVector3* pPos)
{
    // No stale test here, since GetWorldMat itself returns a set matrix and recomputes any other.
    if (Entry(uiBone))
        (void)GetWorldMat(uiBone);
    if (!Set(uiBone, UserBone::kStale_World,
             (kAllStale & ~UserBone::kStale_World) | UserBone::kSetByUser, &UserBone::matWorld,
             pAxes, pPos))
        return false;
    KeepObjSpaceWithWorld(mpUserData->mpBones[uiBone]);
    return true;
}

// Replaces the whole matrix, so the old one need not be computed first. The null parts make Set
// change only the flags and mark the children.
bool ANProceduralUser::UserSetWorldMat(BoneID uiBone, const BUMatrix& mat)
{
    UserBone* pBone = Entry(uiBone);
    if (!pBone)
        return false;
    pBone->matWorld = mat;
    (void)Set(uiBone, UserBone::kStale_World,
              (kAllStale & ~UserBone::kStale_World) | UserBone::kSetByUser, &UserBone::matWorld,
              nullptr, nullptr);
    KeepObjSpaceWithWorld(*pBone);
    return true;
}

// With the object at x = 10 and unturned, a bone set to world x = 12 gets object-space x = 2.
void ANProceduralUser::KeepObjSpaceWithWorld(ANProcUserBone& bone)
{
    // Once an ancestor moves, the bone counts as placed in the object, from this matrix: it
    // stays where the logic put it instead of going back to where it was before.
    bone.matObjSpace = bone.matWorld * ANProcObjectWorld(*mpAnimHandler).InvertedAffine();
}

// Like the other table getters, leaves `out` untouched on failure. Not const, because reading may
// fill the cache.
bool ANProceduralUser::UserGetLocalMat(BoneID uiBone, BUMatrix& out)
{
    if (!Entry(uiBone))
        return false;
    out = GetLocalMat(uiBone);
    return true;
}

bool ANProceduralUser::UserGetObjSpaceMat(BoneID uiBone, BUMatrix& out)
{
    if (!Entry(uiBone))
        return false;
    out = GetObjSpaceMat(uiBone);
    return true;
}

bool ANProceduralUser::UserGetWorldMat(BoneID uiBone, BUMatrix& out)
{
    if (!Entry(uiBone))
        return false;
    out = GetWorldMat(uiBone);
    return true;
}

bool ANProceduralUser::UserGetWorldInvMat(BoneID uiBone, BUMatrix& out)
{
    if (!Entry(uiBone))
        return false;
    out = GetWorldInvMat(uiBone);
    return true;
}

// Reads the hierarchy's node, not the pose, so it needs no open table, only a handler from
// PlayProc.
bool ANProceduralUser::UserGetLocalModelMat(BoneID uiBone, BUMatrix& out) const
{
    if (!mpAnimHandler || !ANValidation::ValidateBone(*mpAnimHandler, uiBone))
        return false;
    out = ANProcUtils::Node(*mpAnimHandler, uiBone).mat;
    return true;
}

bool ANProceduralUser::UserGetObjSpaceModelMat(BoneID uiBone, BUMatrix& out) const
{
    if (!mpAnimHandler || !ANValidation::ValidateBone(*mpAnimHandler, uiBone))
        return false;
    out = ANProcUtils::Node(*mpAnimHandler, uiBone).mat;
    u32 uiSteps = 0;
    const u32 uiCount = ANProcUtils::BonesCount(*mpAnimHandler);
    // Row vectors put the child first: bone 2 under 1 under 0 gives M2 * M1 * M0. The step count
    // ends the walk even if the parent links form a loop.
    for (BoneID b = ANProcUtils::Parent(*mpAnimHandler, uiBone);
         b != kBoneIDNone && uiSteps++ < uiCount; b = ANProcUtils::Parent(*mpAnimHandler, b))
        out = out * ANProcUtils::Node(*mpAnimHandler, b).mat;
    return true;
}
