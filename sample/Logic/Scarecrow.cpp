#include "API/API3dObj.h"
#include "API/APIAnimation.h"
#include "API/APIGameObj.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "Logic/LogicClass.h"

#include <cmath>
#include <cstdio>

namespace {

/// A scarecrow that builds its own blend tree: a pair of moods, calm swaying and alarmed flapping,
/// under a layer that adds a nod, a look and a hat of its own computing. As the circling ball comes
/// near, the mood fades to alarm, the arms beat faster the nearer it is, the nod fades out and the
/// hat rises off the head, higher if the ball is in front; very near, the sway and the flap play
/// at once. As the ball goes, the beat finishes and holds, and the calm comes back. The head and
/// chest follow the ball, or the firefly when that is nearer. Each sway brings a gust that quickens
/// all it does, until the wind drops after a few.
class Scarecrow final : public BaseObject {
public:
    explicit Scarecrow(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Standing, StateFn(&Scarecrow::Watch), StateFn(&Scarecrow::Start));
        SetNextState(kState_Standing);
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if (uiMessage == kAnimMsg_ProcUser && pData)
            ComputeHat(*static_cast<AnimCueProcUser_MsgData*>(pData));
        else if (uiMessage == kAnimMsg_Event && pData)
            Beat(*static_cast<const AnimEvent_MsgData*>(pData));
        else if (uiMessage == kAnimMsg_LogicEvent && pData)
            Gust(*static_cast<AnimEventGL_MsgData*>(pData));
        return 0;
    }

private:
    enum States_e : u32 { kState_Standing, kState_Count };

    enum Leaves_e : u32 { kLeaf_Sway, kLeaf_Flap, kLeaf_Nod, kLeaf_Look, kLeaf_Hat, kLeafCount };
    static constexpr u32 kBlenders = 2;      ///< The mood's pair, and the layer over all.
    static constexpr float kFrightAt = 3.3f; ///< Metres from the ball, on the floor.
    static constexpr float kCalmAt = 3.8f;   ///< Further than fright, so that it settles.
    static constexpr float kFrenzyAt = 2.7f; ///< Both moods at once.
    static constexpr float kToAlarm = 0.4f;  ///< Seconds of the fades.
    static constexpr float kToCalm = 1.2f;
    static constexpr float kHatLift = 0.14f; ///< Metres, with the ball in front.
    static constexpr float kHatLiftBehind = 0.05f;
    static constexpr float kHatEagerness = 6.0f; ///< Of the way to its height, a second.
    static constexpr float kLookSpeed = 3.0f;    ///< How fast the look follows, calm.
    static constexpr float kStartledLook = 9.0f; ///< And alarmed.
    static constexpr u32 kGustTag = 1;
    static constexpr u32 kGusts = 3;           ///< Before the wind drops.
    static constexpr float kGustSpeed = 1.35f; ///< Of all its animation.
    static constexpr float kGustLength = 0.8f; ///< Seconds.
    static constexpr u32 kArmsUp = 1;          ///< The flap's event.

    static ResourceHandle Res(CMResourceTypes_e eType, u32 uiCRC)
    {
        return gpAPIResource->GetResourceHandleByCRC(eType, uiCRC);
    }

    /// The first animation of a cue resource.
    static ResourceHandle FirstAnim(ResourceHandle hCue)
    {
        ResourceHandle hAnim = kResourceHandleInvalid;
        if (gpAPIAnimation->AnimCueResourceGetAnimsCount(hCue) > 0)
            gpAPIAnimation->AnimCueResourceGetAnims(hCue, 1, &hAnim);
        return hAnim;
    }

    [[nodiscard]] AnimCueGetParams Leaf(Leaves_e eLeaf) const { return {0, muiLeaves[eLeaf]}; }
    [[nodiscard]] BlenderGetParams Mood() const { return {0, muiMood}; }

    void Start(u32)
    {
        mhBall = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "Ball"_crc);
        mhFirefly = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "Firefly"_crc);
        mhSwayCue = Res(kCMResourceType_AnimCue, "ScarecrowSwayCue"_crc);
        mhFlapCue = Res(kCMResourceType_AnimCue, "ScarecrowFlapCue"_crc);
        mhNodCue = Res(kCMResourceType_AnimCue, "ScarecrowNodCue"_crc);
        mhSway = FirstAnim(mhSwayCue);
        mhFlap = FirstAnim(mhFlapCue);
        muiHead = gpAPI3dObj->FindBoneIndexFromCRC(kGameObjHandleCurrent, nullptr, "Head"_crc);
        muiChest = gpAPI3dObj->FindBoneIndexFromCRC(kGameObjHandleCurrent, nullptr, "Chest"_crc);
        muiHat = gpAPI3dObj->FindBoneIndexFromCRC(kGameObjHandleCurrent, nullptr, "Hat"_crc);
        if (!BuildTree())
            return;
        Tune();
        ReadClips();
        Play(kLeaf_Sway, mhSwayCue, kAnimCueFlag_Loop);
        Play(kLeaf_Flap, mhFlapCue, kAnimCueFlag_Loop);
        Play(kLeaf_Nod, mhNodCue, kAnimCueFlag_Loop);
        // Calm: the flap waits, unseen and not updated, and the nod shows in full.
        gpAPIAnimation->AnimCuePause(kGameObjHandleCurrent, nullptr, Leaf(kLeaf_Flap), true);
        UpdateOnly(0x1);
        KeepInPlace();
        StartLook();
        AnimCueProcUser hat;
        hat.uiUserTag = kLeaf_Hat;
        gpAPIAnimation->AnimCuePlayProc(kGameObjHandleCurrent, nullptr, Leaf(kLeaf_Hat), &hat, 1);
        // Halfway through each sway the wind gusts.
        gpAPIAnimation->AddAnimEvent(kGameObjHandleCurrent, nullptr, mhSway,
                                     0.5f * gpAPIAnimation->AnimationGetDuration(mhSway), kGustTag,
                                     nullptr, 0);
        mbReady = true;
    }

    /// Its tree, from nodes; the names of its leaves and of its mood come back from the tree.
    bool BuildTree()
    {
        AnimTreeCreateNode leaves[kLeafCount];
        leaves[kLeaf_Sway].uiAnimCRC = "ScarecrowSwayCue"_crc;
        leaves[kLeaf_Flap].uiAnimCRC = "ScarecrowFlapCue"_crc;
        leaves[kLeaf_Nod].uiAnimCRC = "ScarecrowNodCue"_crc;
        AnimTreeCreateNode mood{.uiChildCount = 2, .uiBlendFlags = kAnimBlender_ModePair};
        mood.pChild[0] = &leaves[kLeaf_Sway];
        mood.pChild[1] = &leaves[kLeaf_Flap];
        AnimTreeCreateNode root{
            .uiChildCount = 4, .uiBlendFlags = kAnimBlender_ModeLayer, .fBlendFactor = 1.0f};
        root.pChild[0] = &mood;
        root.pChild[1] = &leaves[kLeaf_Nod];
        root.pChild[2] = &leaves[kLeaf_Look];
        root.pChild[3] = &leaves[kLeaf_Hat];
        const ResourceHandle hTree = gpAPIAnimation->CreateDynAnimTreeResource(
            &root, kBlenders, kLeafCount, "ScarecrowMoves");
        if (hTree == kResourceHandleInvalid)
            return false;

        u32 uiBlenders = 0, uiAnims = 0;
        gpAPIAnimation->GetAnimTreeInfoNodeCount(hTree, &uiBlenders, &uiAnims);
        AnimTreeResourceBlenderNodeInfo blenders[kBlenders];
        AnimTreeResourceAnimNodeInfo anims[kLeafCount];
        const bool bFits = uiBlenders == kBlenders && uiAnims == kLeafCount;
        if (bFits) {
            gpAPIAnimation->GetAnimTreeInfo(hTree, blenders, anims);
            // Leaves come in the order of the nodes, and a blender after all below it.
            for (u32 i = 0; i < kLeafCount; ++i)
                muiLeaves[i] = anims[i].uiCRC;
            muiMood = anims[kLeaf_Sway].uiParentCRC;
            gpAPIAnimation->TreeInitializeFromResourceID(kGameObjHandleCurrent, nullptr, hTree);
        }
        // The object holds the tree now; the logic needs it no longer.
        gpAPIAnimation->ReleaseDynAnimTreeResource(hTree);
        if (!bFits || gpAPIAnimation->AnimationGetCount(kGameObjHandleCurrent, nullptr) != uiAnims)
            return false;
        Tell("The scarecrow's tree (%08X) has %u blenders over %u leaves; its mood pairs %u "
             "of them.\n",
             gpAPIAnimation->BlendTreeGetCRC(kGameObjHandleCurrent, nullptr), uiBlenders, uiAnims,
             blenders[anims[kLeaf_Sway].uiParentIndex].uiChildCount);
        return true;
    }

    /// Every frame near the camera, less often far off; nothing beyond the floor's end.
    static void Tune()
    {
        UpdateFrequencyParams often{};
        gpAPIAnimation->UpdateFrequencyGetParams(kGameObjHandleCurrent, nullptr, often);
        often.visible.fMinDist = 20.0f;
        often.visible.fMinDelay = 0.0f;
        often.visible.fMidDist = 30.0f;
        often.visible.fMidDelay = 1.0f / 30.0f;
        often.visible.fMaxDist = 40.0f;
        often.visible.fMaxDelay = 0.1f;
        often.hidden = often.visible;
        often.hidden.fMinDelay = 0.1f;
        gpAPIAnimation->UpdateFrequencySetParams(kGameObjHandleCurrent, nullptr, often);
        gpAPIAnimation->UpdateFrequencySetInitDelays(kGameObjHandleCurrent, nullptr, 0.0f, 0.1f,
                                                     20.0f);
        gpAPIAnimation->SetAnimClippingParams(kGameObjHandleCurrent, nullptr, 45.0f, 1);
    }

    /// What the clips say of themselves: the beat's length and where its arms are up, and that
    /// the sway keeps the scarecrow where it stands.
    void ReadClips()
    {
        mfBeat = gpAPIAnimation->AnimationGetDuration(mhFlap);
        for (u32 i = 0; i < gpAPIAnimation->GetAnimEventCount(mhFlap); ++i) {
            AnimEvent_MsgData event;
            if (gpAPIAnimation->GetAnimEvent(mhFlap, i, event) && event.uiType == kArmsUp)
                mfArmsUpAt = event.fAnimCurrentTime;
        }
        BUVector3 vTravel{};
        const bool bMoves =
            gpAPIAnimation->AnimationHasMoveByAnim(mhSway) &&
            gpAPIAnimation->AnimationGetMoveBoneFinalPosition(mhSway, &vTravel, nullptr);
        // Its own skeleton's clips, so that the bones that the logic names are theirs.
        const bool bOwn = gpAPIAnimation->AnimationGetHierarchy(mhFlap) ==
                          Res(kCMResourceType_Hierarchy, "ScarecrowBones"_crc);
        BUVector3 vHead{};
        gpAPIAnimation->AnimGetBoneFirstFramePosition(kGameObjHandleCurrent, nullptr, muiHead,
                                                      mhFlap, nullptr, nullptr, nullptr, &vHead);
        Tell("The scarecrow's beat takes %.2f s with its arms up at %.2f s, its head %.2f m "
             "high; %s, and its sway carries it %.2f m.\n",
             mfBeat, mfArmsUpAt, vHead.y, bOwn ? "its clips are its own" : "its clips are not",
             bMoves ? Length(vTravel) : 0.0f);
    }

    void Play(Leaves_e eLeaf, ResourceHandle hCue, AnimCueFlags_e uiFlags) const
    {
        AnimCuePlayParams params;
        params.hAnimCueHandle = hCue;
        params.uiAnimCueFlags = uiFlags;
        gpAPIAnimation->AnimCuePlay(kGameObjHandleCurrent, nullptr, Leaf(eLeaf), &params);
    }

    /// The head looks, and the chest turns a little, towards whatever is nearer.
    void StartLook()
    {
        // The limits of its neck and waist, by the name that its rig gives them.
        const u32 uiLimits =
            gpAPI3dObj->FindConstraintGroupIndexFromCRC(kGameObjHandleCurrent, nullptr, "Look"_crc);
        for (u32 i = 0; i < 2; ++i) {
            mLook[i].uiBoneTrackBoneID = i == 0 ? muiHead : muiChest;
            mLook[i].uiConstraintGroupID = uiLimits;
            mLook[i].boneTrackTarget.uiTargetObjID = mhBall;
            mLook[i].boneTrackTarget.fReactionSpeed = kLookSpeed;
        }
        mhLookTree = gpAPIAnimation->AnimCuePlayProc(kGameObjHandleCurrent, nullptr,
                                                     Leaf(kLeaf_Look), mLook, 2);
        mhWatched = mhBall;
    }

    [[nodiscard]] static BUVector3 Where(GameObjHandle hObj)
    {
        BUVector3 vPlace{};
        gpAPIGameObj->GetPos(hObj, nullptr, nullptr, nullptr, nullptr, &vPlace);
        return vPlace;
    }

    void Watch(float fDeltaT)
    {
        // Nothing to do while its pose is not computed: too far, or out of view.
        if (!mbReady ||
            !gpAPIAnimation->WasBoneUsedThisFrame(kGameObjHandleCurrent, nullptr, muiHead))
            return;
        mfTime += fDeltaT;
        const BUVector3 vHere = Where(kGameObjHandleCurrent);
        const BUVector3 vBall = Where(mhBall);
        const float fBall = Length(ProjectOnPlane(vBall - vHere, kvAxisY));
        if (!mbAlarmed && fBall < kFrightAt)
            TakeFright(fBall);
        else if (mbAlarmed && fBall > kCalmAt)
            Settle();
        FollowNearer(vHere, fBall);
        Frenzy(fBall < kFrenzyAt);

        BlenderFadeState mood;
        if (gpAPIAnimation->BlenderGetFadeState(kGameObjHandleCurrent, nullptr, Mood(), mood)) {
            mfAlarm = mood.fFadeValue;
            // The nearer the ball, the faster the beat.
            if (mbAlarmed) {
                gpAPIAnimation->AnimCueSetSpeed(kGameObjHandleCurrent, nullptr, Leaf(kLeaf_Flap),
                                                1.0f + 0.8f * BUSaturate(kFrightAt - fBall));
                mfFastest = BUMax(mfFastest, gpAPIAnimation->AnimCueGetSpeed(
                                                 kGameObjHandleCurrent, nullptr, Leaf(kLeaf_Flap)));
            } else if (mfAlarm <= 0.0f && !mbFlapPaused)
                RestFlap();
        }
        // A nod that has faded out stops; calm brings it back.
        if (mbAlarmed && mbNodding &&
            gpAPIAnimation->AnimCueGetAddFactor(kGameObjHandleCurrent, nullptr, Leaf(kLeaf_Nod)) <=
                0.0f) {
            gpAPIAnimation->AnimCueStop(kGameObjHandleCurrent, nullptr, Leaf(kLeaf_Nod));
            mbNodding = false;
        }
        if (mfGust > 0.0f && (mfGust -= fDeltaT) <= 0.0f)
            gpAPIAnimation->SetAllAnimSpeedScale(kGameObjHandleCurrent, nullptr, 1.0f);
    }

    void TakeFright(float fBall)
    {
        mbAlarmed = true;
        mbFlapPaused = false;
        mfFastest = 0.0f;
        muiBeats = 0;
        UpdateOnly(0x3);
        // The beat starts again with its arms up, and loops.
        gpAPIAnimation->AnimCueChangeFlags(kGameObjHandleCurrent, nullptr, Leaf(kLeaf_Flap),
                                           kAnimCueFlag_Loop);
        gpAPIAnimation->AnimCueSetTime(kGameObjHandleCurrent, nullptr, Leaf(kLeaf_Flap),
                                       mfArmsUpAt);
        if (gpAPIAnimation->AnimCueGetStatus(kGameObjHandleCurrent, nullptr, Leaf(kLeaf_Flap)) ==
            kAnimationStatus_Paused)
            gpAPIAnimation->AnimCuePause(kGameObjHandleCurrent, nullptr, Leaf(kLeaf_Flap), false);
        FadeMood(1.0f, kToAlarm);
        FadeNod(0.0f, kToAlarm);
        mLook[0].boneTrackTarget.fReactionSpeed = kStartledLook;
        gpAPIAnimation->AnimCueUpdateTarget(kGameObjHandleCurrent, nullptr, Leaf(kLeaf_Look),
                                            &mLook[0]);

        AnimCueParams play;
        const bool bLoops = gpAPIAnimation->AnimCueGetPlayParams(kGameObjHandleCurrent, nullptr,
                                                                 Leaf(kLeaf_Flap), play) &&
                            (play.uiAnimCueFlags & kAnimCueFlag_Loop);
        const bool bFlapping =
            gpAPIAnimation->AnimCueGetPlaying(kGameObjHandleCurrent, nullptr, Leaf(kLeaf_Flap)) ==
                mhFlapCue &&
            gpAPIAnimation->AnimCueGetPlayingAnim(kGameObjHandleCurrent, nullptr,
                                                  Leaf(kLeaf_Flap)) == mhFlap &&
            gpAPIAnimation->AnimCueGetPlayingAnimCRC(kGameObjHandleCurrent, nullptr,
                                                     Leaf(kLeaf_Flap),
                                                     kCMResourceType_HAnim) == "ScarecrowFlap"_crc;
        Tell("The scarecrow takes fright with the ball %.2f m off: it %s its %.2f s beat "
             "from %.2f s%s.\n",
             fBall, bFlapping ? "beats" : "cannot find",
             gpAPIAnimation->AnimCueGetDuration(kGameObjHandleCurrent, nullptr, Leaf(kLeaf_Flap),
                                                kCMResourceType_HAnim),
             mfArmsUpAt, bLoops ? ", over and over" : " once");
    }

    void Settle()
    {
        mbAlarmed = false;
        // The beat plays out to its end and holds there, while the calm fades in.
        gpAPIAnimation->AnimCueChangeFlags(kGameObjHandleCurrent, nullptr, Leaf(kLeaf_Flap),
                                           kAnimCueFlag_HoldLastFrame);
        FadeMood(0.0f, kToCalm);
        if (!mbNodding) {
            Play(kLeaf_Nod, mhNodCue, kAnimCueFlag_Loop);
            gpAPIAnimation->AnimCueSetAddFactor(kGameObjHandleCurrent, nullptr, Leaf(kLeaf_Nod),
                                                0.0f);
            mbNodding = true;
        }
        FadeNod(1.0f, kToCalm);
        mLook[0].boneTrackTarget.fReactionSpeed = kLookSpeed;
        gpAPIAnimation->AnimCueUpdateTarget(kGameObjHandleCurrent, nullptr, Leaf(kLeaf_Look),
                                            &mLook[0]);
        Tell("The scarecrow settles after %u beats of its arms, at %.2f s into the last, "
             "having beaten them up to %.2f times as fast as its clip.\n",
             muiBeats,
             gpAPIAnimation->AnimCueGetTime(kGameObjHandleCurrent, nullptr, Leaf(kLeaf_Flap)),
             mfFastest);
    }

    /// Once the calm has it all, the flap waits, not updated, at its normal speed.
    void RestFlap()
    {
        mbFlapPaused = true;
        gpAPIAnimation->AnimCuePause(kGameObjHandleCurrent, nullptr, Leaf(kLeaf_Flap), true);
        gpAPIAnimation->AnimCueAllSetSpeed(kGameObjHandleCurrent, nullptr, {mhLookTree, 0}, 1.0f);
        UpdateOnly(0x1);
    }

    /// Which of the mood's two children are updated, bit by bit.
    void UpdateOnly(u32 uiChildren) const
    {
        u32 uiNow = 0;
        if (gpAPIAnimation->BlenderGetUpdateChildren(kGameObjHandleCurrent, nullptr, Mood(),
                                                     uiNow) &&
            (uiNow & 0x3) != uiChildren)
            gpAPIAnimation->BlenderSetUpdateChildren(kGameObjHandleCurrent, nullptr, Mood(),
                                                     (uiNow & ~0x3u) | uiChildren);
    }

    /// Nothing that it plays moves it: the mood's children give no root motion unless the sway,
    /// as it plays, would carry it somewhere.
    void KeepInPlace() const
    {
        BUVector3 vTravel{};
        const bool bMoves =
            gpAPIAnimation->AnimCueGetMoveBoneFinalPosition(kGameObjHandleCurrent, nullptr,
                                                            Leaf(kLeaf_Sway), &vTravel, nullptr) &&
            vTravel.SqrLength() > 1e-6f;
        u32 uiMoving = 0;
        if (!bMoves &&
            gpAPIAnimation->BlenderGetMoveChildren(kGameObjHandleCurrent, nullptr, Mood(),
                                                   uiMoving) &&
            uiMoving != 0)
            gpAPIAnimation->BlenderSetMoveChildren(kGameObjHandleCurrent, nullptr, Mood(), 0);
    }

    void FadeMood(float fTarget, float fDuration) const
    {
        BlenderFadeParams fade;
        fade.fFadeTarget = fTarget;
        fade.fFadeDuration = fDuration;
        gpAPIAnimation->BlenderSetFade(kGameObjHandleCurrent, nullptr, Mood(), fade);
    }

    void FadeNod(float fTarget, float fDuration) const
    {
        AnimFade fade;
        fade.fFadeTarget = fTarget;
        fade.fFadeDuration = fDuration;
        fade.uiFadeFlags = kBlenderFade_Linear;
        gpAPIAnimation->AnimCueSetAddFade(kGameObjHandleCurrent, nullptr, Leaf(kLeaf_Nod), fade);
    }

    /// Very near, the pair gives way to a layer: it sways and flaps at once.
    void Frenzy(bool bOn) const
    {
        AnimBlenderFlags_e eMode = kAnimBlender_None;
        if (!gpAPIAnimation->BlenderGetBlendMode(kGameObjHandleCurrent, nullptr, Mood(), eMode))
            return;
        const AnimBlenderFlags_e eWanted = bOn ? kAnimBlender_ModeLayer : kAnimBlender_ModePair;
        if (eMode != eWanted)
            gpAPIAnimation->BlenderSetBlendMode(kGameObjHandleCurrent, nullptr, Mood(), eWanted);
    }

    void FollowNearer(const BUVector3& vHere, float fBall)
    {
        if (mhFirefly == kGameObjHandleInvalid || mhLookTree == kAnimTreeHandleInvalid ||
            gpAPIAnimation->AnimationGetAnimTreeHandle(kGameObjHandleCurrent, nullptr,
                                                       Leaf(kLeaf_Look)) != mhLookTree)
            return;
        const float fFirefly = Length(ProjectOnPlane(Where(mhFirefly) - vHere, kvAxisY));
        const GameObjHandle hNearer = fFirefly < fBall ? mhFirefly : mhBall;
        if (hNearer == mhWatched)
            return;
        mhWatched = hNearer;
        for (AnimCueProcBoneTrack& look : mLook)
            look.boneTrackTarget.uiTargetObjID = hNearer;
        gpAPIAnimation->AnimCueUpdateTargetProc(kGameObjHandleCurrent, nullptr, Leaf(kLeaf_Look),
                                                mLook, 2);
    }

    /// The hat: lifted off the head with the alarm, higher for a ball in front, and kept level
    /// however the body leans. The chest shivers while alarmed.
    void ComputeHat(AnimCueProcUser_MsgData& msg)
    {
        if (msg.uiUserTag != kLeaf_Hat)
            return;
        BoneID bones[] = {muiChest, muiHat};
        gpAPIAnimation->AnimProcUserInit(msg, bones, 2);

        // The ball in the chest's space: in front if along its forward axis.
        BXMatrix3 toChest{};
        BUVector3 vToChest{};
        gpAPIAnimation->AnimProcUserGetWorldInvMat(msg, muiChest, &toChest, &vToChest);
        const BUVector3 vBall = Where(mhBall);
        const float* m = toChest.mfMatrix; // Rows; a point goes through as a row vector.
        const float fAhead = vBall.x * m[2] + vBall.y * m[5] + vBall.z * m[8] + vToChest.z;
        const float fWanted = mfAlarm * (fAhead > 0.0f ? kHatLift : kHatLiftBehind);
        mfLift += (fWanted - mfLift) * BUSaturate(kHatEagerness * msg.fDeltaT);

        if (mbAlarmed) {
            BXMatrix3 chest{};
            BUVector3 vChest{}, vRest{};
            gpAPIAnimation->AnimProcUserGetObjSpaceMat(msg, muiChest, &chest, &vChest);
            gpAPIAnimation->AnimProcUserGetObjSpaceModelMat(msg, muiChest, nullptr, &vRest);
            // A shiver across the body, about where the chest would rest.
            const float fShiver = 0.012f * mfAlarm * std::sin(60.0f * mfTime);
            BUVector3 vShivering = vRest + chest.Right() * fShiver;
            vShivering.y = vChest.y;
            gpAPIAnimation->AnimProcUserSetObjSpaceMat(msg, muiChest, nullptr, &vShivering);
        }

        BXMatrix3 hat{};
        BUVector3 vOnHead{};
        gpAPIAnimation->AnimProcUserGetLocalModelMat(msg, muiHat, nullptr, &vOnHead);
        gpAPIAnimation->AnimProcUserGetLocalMat(msg, muiHat, &hat, nullptr);
        BUVector3 vLifted = vOnHead + hat.Up() * mfLift;
        gpAPIAnimation->AnimProcUserSetLocalMat(msg, muiHat, &hat, &vLifted);

        BXMatrix3 world{};
        BUVector3 vHat{};
        gpAPIAnimation->AnimProcUserGetWorldMat(msg, muiHat, &world, &vHat);
        const BUVector3 vAt = ProjectOnPlane(world.At(), kvAxisY);
        if (vAt.SqrLength() > 1e-6f) {
            const BUVector3 vForward = Normalized(vAt);
            const BUVector3 vRight = Cross(kvAxisY, vForward);
            BXMatrix3 level = {{vRight.x, vRight.y, vRight.z, 0.0f, 1.0f, 0.0f, vForward.x,
                                vForward.y, vForward.z}};
            gpAPIAnimation->AnimProcUserSetWorldMat(msg, muiHat, &level, nullptr);
        }
        gpAPIAnimation->AnimProcUserTerminate(msg, true);
    }

    void Beat(const AnimEvent_MsgData& event)
    {
        if (event.uiType == kArmsUp && event.hResAnim == mhFlap && mbAlarmed)
            ++muiBeats;
    }

    void Gust(AnimEventGL_MsgData& event)
    {
        if (event.uiCustomTag != kGustTag || event.hResAnim != mhSway)
            return;
        gpAPIAnimation->SetAllAnimSpeedScale(kGameObjHandleCurrent, nullptr, kGustSpeed);
        mfGust = kGustLength;
        if (++muiGusts < kGusts)
            return;
        gpAPIAnimation->RemoveAnimEvent(kGameObjHandleCurrent, nullptr, mhSway);
        Tell("The wind drops after %u gusts.\n", muiGusts);
    }

    GameObjHandle mhBall = kGameObjHandleInvalid, mhFirefly = kGameObjHandleInvalid;
    GameObjHandle mhWatched = kGameObjHandleInvalid;
    ResourceHandle mhSwayCue = kResourceHandleInvalid, mhFlapCue = kResourceHandleInvalid;
    ResourceHandle mhNodCue = kResourceHandleInvalid;
    ResourceHandle mhSway = kResourceHandleInvalid, mhFlap = kResourceHandleInvalid;
    AnimTreeHandle mhLookTree = kAnimTreeHandleInvalid;
    BoneID muiHead = kBoneIDNone, muiChest = kBoneIDNone, muiHat = kBoneIDNone;
    u32 muiLeaves[kLeafCount] = {};
    u32 muiMood = 0xFFFFFFFF;
    AnimCueProcBoneTrack mLook[2];
    bool mbReady = false, mbAlarmed = false, mbNodding = true, mbFlapPaused = true;
    float mfBeat = 0.0f, mfArmsUpAt = 0.0f, mfAlarm = 0.0f, mfLift = 0.0f;
    float mfTime = 0.0f, mfGust = 0.0f, mfFastest = 0.0f;
    u32 muiBeats = 0, muiGusts = 0;
};

} // namespace

LOGIC_CLASS(Scarecrow);
