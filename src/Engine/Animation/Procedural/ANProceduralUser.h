#pragma once

#include "API/APIFlags.h"
#include "Engine/Animation/AnimType/ANProcedural.h"

/// One bone of a user controller's table. Matrices are row-vector, as the pose's.
struct ANProcUserBone {
    enum Flags_e : u32 {
        kStale_Local = 0x1,
        kStale_ObjSpace = 0x2,
        kStale_World = 0x4,
        kStale_Inverse = 0x8,
        kSetByUser = 0x10,
    };
    API_FRIEND_FLAG_OPERATORS(Flags_e)

    Flags_e uiBoneFlags{};
    BoneID uiParentID = kBoneIDNone;
    BUMatrix matLocal;
    BUMatrix matObjSpace;
    BUMatrix matWorld;
    BUMatrix matInv;
};

/// The bones of one user update, from the thread's work buffer, which gets them back when the
/// update terminates.
struct ANProcUserData {
    u32 muiBonesCount = 0;
    ANProcUserBone* mpBones = nullptr;
    ANAnimBuffer* mpBuffer = nullptr; ///< The controller's own pose.
};

/// The bits of ANProceduralUser::muiFlags.
enum ANProcUserFlags_e : u32 {
    kANProcUser_PoseApplied = 0x1, ///< The user's pose went into this update's output.
};
API_FLAG_OPERATORS(ANProcUserFlags_e)

/// Lets the logic compute bones. At each update it passes the pose on unchanged and sends the
/// object's logic message 131; inside its handler the logic opens a table of bones, reads and
/// sets their local, object-space or world matrices, and terminates, deciding whether what it
/// set goes into the pose. The logic names the controller by a token that is valid only during
/// that message. The IK controller drives the same table from code. Main thread only.
class ANProceduralUser : public ANProcedural {
public:
    ANProceduralUser() : ANProceduralUser(kAnimation_ProcUser) {}
    ~ANProceduralUser() override;

    static ANProcedural* Make(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount);

    void PlayProc(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount) override;
    bool UpdateProc(ANAnimationHandler& handler, ANProcUpdate& update) override;
    /// The IK's solver; the user kind has none.
    virtual bool UpdateUser(ANAnimationHandler&, float /*fDeltaT*/) { return false; }

    /// The controller that a token of message 131 names while that message is handled, or null.
    [[nodiscard]] static ANProceduralUser* FromToken(AnimProcToken uiToken);

    // What the logic may call during the message, in this order: init, reads and writes,
    // terminate. Out of order, or with a bone outside the table, they do nothing.

    /// The table covers bones 0 to the highest listed; false, making none, for a bone that the
    /// figure lacks or when a table is already open.
    bool UserInit(const BoneID* pBones, u32 uiCount);
    void UserTerminate(bool bApplyChange);
    /// The coming pose into the own one, so that bones not set read this update's pose.
    void UserUseResultBuffer();

    bool UserGetLocalMat(BoneID uiBone, BUMatrix& out);
    bool UserGetObjSpaceMat(BoneID uiBone, BUMatrix& out);
    bool UserGetWorldMat(BoneID uiBone, BUMatrix& out);
    bool UserGetWorldInvMat(BoneID uiBone, BUMatrix& out);
    bool UserGetLocalModelMat(BoneID uiBone, BUMatrix& out) const;
    bool UserGetObjSpaceModelMat(BoneID uiBone, BUMatrix& out) const;
    /// Either part may be null, which leaves it.
    bool UserSetLocalMat(BoneID uiBone, const BXMatrix3* pAxes, const BUVector3* pPos);
    bool UserSetObjSpaceMat(BoneID uiBone, const BXMatrix3* pAxes, const BUVector3* pPos);
    bool UserSetWorldMat(BoneID uiBone, const BXMatrix3* pAxes, const BUVector3* pPos);
    bool UserSetWorldMat(BoneID uiBone, const BUMatrix& mat);

    [[nodiscard]] AnimProcToken GetToken() const { return muiToken; }

    ANProcUserFlags_e muiFlags{};
    ANAnimationHandler* mpAnimHandler = nullptr;
    ANProcUserData* mpUserData = nullptr;
    ANAnimBuffer* mpResultBuffer = nullptr;

protected:
    explicit ANProceduralUser(AnimationType_e eType);

private:
    [[nodiscard]] ANProcUserBone* Entry(BoneID uiBone) const;
    const BUMatrix& GetLocalMat(BoneID uiBone);
    const BUMatrix& GetObjSpaceMat(BoneID uiBone);
    const BUMatrix& GetWorldMat(BoneID uiBone);
    const BUMatrix& GetWorldInvMat(BoneID uiBone);
    void SetDirtyChildren(BoneID uiBone);
    void KeepObjSpaceWithWorld(ANProcUserBone& bone);
    bool Set(BoneID uiBone, ANProcUserBone::Flags_e uiFresh, ANProcUserBone::Flags_e uiMark,
             BUMatrix ANProcUserBone::*pMat, const BXMatrix3* pAxes, const BUVector3* pPos);
    void Terminate(bool bApply);

    AnimProcToken muiToken;
};

/// Bends up to four two-segment limbs so that the end bone of each reaches its target: the
/// limb's root joint turns its upper segment, the middle joint its lower one. One approximate
/// step a frame, from the coming pose. Always after the physics step.
class ANProceduralIK final : public ANProceduralUser {
public:
    static constexpr u32 kMaxLimbs = 4;

    ANProceduralIK() : ANProceduralUser(kAnimation_IK) {}

    static ANProcedural* Make(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount);

    void PlayProc(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount) override;
    bool UpdateTarget(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount) override;
    bool UpdateUser(ANAnimationHandler& handler, float fDeltaT) override;

    bool UpdateBone(ANAnimationHandler& handler, float fDeltaT, u32 uiLimb);
    /// Root joint, middle joint, end bone; the target in world space.
    bool ComputeIK(const BoneID* pBones, const BUVector3& vTarget);

    BoneID mpuiBones[3 * kMaxLimbs] = {};
    ProceduralTarget mpTargets[kMaxLimbs];
    u32 muiIKParamsCount = 0;
};
