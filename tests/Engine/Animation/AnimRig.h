#pragma once

// A figure of three bones whose keyframed animations each put one value, given by the
// animation, into every bone's x translation, and their own time into y. So a pose shows at once
// which animations it mixes, and by how much.

#include "API/APIAnimation.h"
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWAnimation.h"
#include "DiscWriter/DWAnimationKeys.h"
#include "DiscWriter/DWBody.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "DiscWriter/DWMaterial.h"
#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANValidation.h"
#include "Engine/Animation/AnimType/AnimPlayInfo.h"
#include "Engine/Animation/TreeStruct/ANBlender.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Support/LogicRig.h"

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
                 std::vector<float> events = {}, DWAnimFlags_e uiFlags = {})
    {
        constexpr u32 kFrames = 10;
        const float fFrameTime = fDuration / kFrames;
        std::vector<std::vector<CMTransforms>> poses(kFrames + 1);
        for (u32 i = 0; i <= kFrames; ++i) {
            CMTransforms pose = CMTransforms::Identity();
            pose.trans = {fValue, static_cast<float>(i) * fFrameTime, 0.0f};
            poses[i].assign(kBones, pose);
        }
        DWAnimationDesc desc = {.hierarchy = "bones",
                                .fDuration = fDuration,
                                .fFrameTime = fFrameTime,
                                .uiFlags = uiFlags,
                                .bones = {"hip", "knee", "foot"},
                                .keys = DWSampledKeyframes(poses, fFrameTime)};
        for (float fTime : events)
            desc.events.push_back({.fTime = fTime, .uiType = 9});
        level.Add(DWAnimation(name, desc));
        level.Add(DWAnimationCue(name + "Cue", {{name}}));
        cues.push_back(name + "Cue");
    }

    /// With a body of one box, for what only a physical object may play.
    void AddFigure(const DWAnimTreeNode& tree, bool bWithBody = false)
    {
        level.Add(DWAnimTree("tree", tree));
        // The figure holds every cue, so that all of them load and may be played.
        DWGameObj fig{.name = "fig",
                      .logics = {{"Probe"}},
                      .references = {{kCMResourceType_AnimTree, "tree"}}};
        for (const std::string& cue : cues)
            fig.references.push_back({kCMResourceType_AnimCue, cue});
        if (bWithBody)
            fig.chunks.push_back(DWBody{.prims = {{DWShape::Box({1, 1, 1}), 0.0f}}}.Chunk());
        logic.AddObject(level, fig.Resource(DW3dObj{.geometry = "body", .hierarchy = "bones"}));
    }

    /// Starts the engine, loads the level and gives the figure its tree, unless told not to:
    /// a figure's tree is set once.
    void StartFigure(bool bWithTree = true)
    {
        Start();
        LoadLevel();
        hFig = logic.Find("fig");
        if (bWithTree)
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
    std::vector<std::string> cues;
};
