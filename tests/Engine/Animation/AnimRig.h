#pragma once

// A figure of three bones whose animations are stand-in keyframe slots: each puts one value,
// named by its animation, into every bone's x translation, and its own time into y. So a pose
// shows at once which animations it mixes, and by how much.

#include "API/APIAnimation.h"
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWAnimation.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "DiscWriter/DWMaterial.h"
#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANValidation.h"
#include "Engine/Animation/AnimType/ANAnimSlot.h"
#include "Engine/Animation/AnimType/AnimPlayInfo.h"
#include "Engine/Animation/Jobs/ANJobsMgr.h"
#include "Engine/Animation/TreeStruct/ANBlender.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Resources/RZHAnim.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Support/LogicRig.h"

#include <map>

/// The value that a stand-in slot shows for each animation, by name CRC.
inline std::map<u32, float> gAnimValues;

class StandInKeyframes final : public ANAnimSlot {
public:
    explicit StandInKeyframes(bool bAdditive)
        : ANAnimSlot(bAdditive ? kAnimation_AnimationKFAdd : kAnimation_AnimationKF)
    {
    }
    ~StandInKeyframes() override { RZSafeRelease(mpResource); }

    void Play(ANAnimationHandler&, AnimPlayInfo& info) override
    {
        if (RZResource* pNew = std::exchange(info.mpResAnim, nullptr)) {
            RZSafeRelease(mpResource);
            mpResource = pNew;
        }
        PlayBase(info);
    }
    void Stop(ANAnimationHandler&) override { RZSafeRelease(mpResource); }
    bool Update(ANAnimationHandler& handler, ANUpdateNode& node) override
    {
        ANAnimBuffer& out = *node.mpBuffer;
        const float fValue = gAnimValues[mpResource->GetCRC()];
        for (u32 i = 0; i < out.uiBonesCount; ++i) {
            out.pTRS[i] = CMTransforms::Identity();
            out.pTRS[i].trans = {fValue, mfTime, 0.0f};
            out.SetBone(i);
        }
        out.uiFirstUsedBone = 0;
        out.uiLastUsedBone = out.uiBonesCount - 1;
        out.uiBufferFlags |= kANBufferFlag_HasContent;
        ANJobsMgrBC::PushJobSendMsg(handler, node, static_cast<RZHAnim*>(mpResource));
        node.SetJobIndex(kANJobIndex_Done);
        return true;
    }
    bool UpdateBSphere(ANAnimationHandler&, BUSphere&) override { return false; }
    [[nodiscard]] float GetDuration() const override
    {
        return static_cast<const RZHAnim*>(mpResource)->GetDuration();
    }

    static void Bind()
    {
        gpfnNewKeyframeSlot = [](ANAnimationHandler&, bool bAdditive) -> ANAnimSlot* {
            return new StandInKeyframes(bAdditive);
        };
        gpfnKeyframeDataCheck = [](ANAnimationHandler&, RZHAnim&, bool) { return true; };
    }
};

class AnimRig : public LogicRig {
protected:
    static constexpr u32 kBones = 3;

    AnimRig()
    {
        level.Add(DWHierarchy(
            "bones",
            {.bones = {{"hip"}, {"knee", "hip", {0, 1, 0}}, {"foot", "knee", {0, 1, 0}}}}));
        level.Add(DWGeometry("body", DWMesh::Quad(kvZero, kvAxisX, kvAxisY),
                             {"paint", DWMaterial::Plain("paint", 0xFFFFFFFF).Chunk()}));
    }

    /// An animation of the figure, which shows `fValue`; `events` are at those times.
    void AddAnim(const std::string& name, float fValue, float fDuration,
                 std::vector<float> events = {}, u32 uiFlags = 0)
    {
        gAnimValues[DWNameCRC(name)] = fValue;
        DWAnimationDesc desc = {.hierarchy = "bones",
                                .fDuration = fDuration,
                                .fFrameTime = fDuration / 10.0f,
                                .uiFlags = uiFlags,
                                .bones = {"hip", "knee", "foot"}};
        for (float fTime : events)
            desc.events.push_back({.fTime = fTime, .uiType = 9});
        level.Add(DWAnimation(name, desc));
        level.Add(DWAnimationCue(name + "Cue", {{name}}));
    }

    void AddFigure(const DWAnimTreeNode& tree)
    {
        level.Add(DWAnimTree("tree", tree));
        logic.AddObject(level, DWGameObj{.name = "fig",
                                         .logics = {{"Probe"}},
                                         .references = {{kCMResourceType_AnimTree, "tree"}}}
                                   .Resource(DW3dObj{.geometry = "body", .hierarchy = "bones"}));
    }

    /// Starts the engine, loads the level and gives the figure its tree.
    void StartFigure()
    {
        Start();
        // The engine's start binds the real keyframe slots.
        StandInKeyframes::Bind();
        LoadLevel();
        hFig = logic.Find("fig");
        API().TreeInitializeFromResourceID(hFig, nullptr, Res("tree"));
    }

    static const APIAnimation& API() { return *gpAPIAnimation; }

    static ResourceHandle Res(const std::string& name)
    {
        for (u32 uiType :
             {kCMResourceType_AnimCue, kCMResourceType_HAnim, kCMResourceType_AnimTree}) {
            const ResourceHandle h =
                gpResourceMgrPtr->GetResourceHandleByCRC(uiType, DWNameCRC(name));
            if (h != kResourceHandleInvalid)
                return h;
        }
        return kResourceHandleInvalid;
    }

    static AnimCueGetParams Cue(const std::string& name, AnimTreeHandle hTree = 0)
    {
        return {hTree, DWNameCRC(name)};
    }

    static BlenderGetParams Blender(const std::string& name) { return {0, DWNameCRC(name)}; }

    AnimTreeHandle Play(const std::string& cue, const std::string& anim,
                        AnimCuePlayParams params = {})
    {
        params.hAnimCueHandle = Res(anim + "Cue");
        return API().AnimCuePlay(hFig, nullptr, Cue(cue), &params);
    }

    GO3dObjBC& Fig() const { return *static_cast<GO3dObjBC*>(gpGameObjMgrPtr->FindObj(hFig)); }

    /// Bone 0's pose as the handler last made it.
    BUVector3 Pose(u32 uiBone = 0) const
    {
        ANAnimationHandler& handler = *Fig().GetAnimHandler();
        return handler.GetActiveTree()->GetBuffer(handler)->pTRS[uiBone].trans;
    }

    GameObjHandle hFig = kGameObjHandleInvalid;
};
