#pragma once

#include "API/APIAnimationTypes.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Animation/TreeStruct/ANFade.h"
#include "Engine/Animation/TreeStruct/ANNode.h"
#include "Engine/Animation/TreeStruct/ANUpdateNode.h"

/// An inner node of a tree: mixes up to eight children, cues or blenders, by its mode and its
/// blend value. Owned by its tree; main thread only.
class ANBlender final : public ANNode {
public:
    BU_POOLED(ANBlender, 16, 64, 16, kMemoryHeap_Main);

    static constexpr u32 kMaxChildren = 8;

    ANBlender() : ANNode(kANNodeType_Blender) {}

    /// From blender record `uiIndex` of the tree's resource; links the blenders among its children.
    void Initialize(ANAnimationHandler& handler, u32 uiIndex, ANTree& tree);

    void SetUpdateChildren(ANAnimationHandler& handler, u32 uiFlags, bool bRecursive);
    void SetMoveChildren(u32 uiFlags);
    void TurnOffTree(ANNodeFlags_e uiBits, bool bRecursive);
    void ChildTurnOn(u32 uiChild, ANNodeFlags_e uiBits);
    void ChildTurnOff(u32 uiChild, ANNodeFlags_e uiBits, bool bRecursive);

    void SetFade(ANAnimationHandler& handler, const BlenderFadeParams& params);
    void SetFadeParameters(float fBase, float fTarget, float fTime, float fDuration, u32 uiFlags);
    /// Moves the fade on by `fDeltaT` seconds and returns the blend value.
    float StepFade(float fDeltaT);
    /// The value the fade has now, without moving it.
    [[nodiscard]] float GetFadeValue() const;

    [[nodiscard]] AnimBlenderFlags_e GetBlendMode() const
    {
        return AnimBlenderFlags_e(muiParamsBlenderFlags & kAnimBlender_ModeMask);
    }
    void SetBlendMode(AnimBlenderFlags_e eMode)
    {
        muiParamsBlenderFlags = (muiParamsBlenderFlags & ~kAnimBlender_ModeMask) | eMode;
    }

    bool IsActive(ANAnimationHandler& handler, ANTreeUpdate& update, bool bParentActive, bool);

    /// Evaluates the blender into `node`; true when the node has a pose.
    bool Update(ANAnimationHandler& handler, ANTreeUpdate& update, ANUpdateNode& node,
                ANAnimBuffer* pBuffer, bool bParentActive);

    /// Pushes the jobs that make `node`'s pose.
    void Replace(ANAnimationHandler& handler, ANUpdateNode& node, ANUpdateNode* pLeft,
                 ANUpdateNode* pRight);
    void Blend(ANAnimationHandler& handler, ANUpdateNode& node, ANUpdateNode* pLeft,
               ANUpdateNode* pRight, float fFactor);

    ANNode* mppChildren[kMaxChildren] = {};
    u32 muiChildrenCount = 0;
    u32 muiParamsBlenderFlags = kAnimBlender_Default; ///< AnimBlenderFlags_e, BlenderFadeFlags_e
    ANFade mFadeInfo;
    float mfFadeBase = 1.0f;

private:
    bool UpdateChild(ANAnimationHandler& handler, ANTreeUpdate& update, ANUpdateNode& parent,
                     ANAutoBuffer& autoBuffer, u32 uiChild, float fAnimWeight, float fMoveWeight,
                     ANAnimBuffer* pBuffer, ANAnimBuffer* pLeft, bool bSample);
    void UpdateUnusedChildren(ANAnimationHandler& handler, float fValue, u32& uiCount,
                              u32* puiList);
    /// `uiSpread` is the number of candidates that the blend value runs over, which is more than
    /// `uiCount` when those that it leaves out have been dropped from the list.
    bool UpdatePair(ANAnimationHandler& handler, ANTreeUpdate& update, ANUpdateNode& node,
                    ANAnimBuffer* pBuffer, float fValue, const u32* puiList, u32 uiCount,
                    u32 uiSpread, ANAutoBuffer* pAutoBuffers);
    bool UpdateLayers(ANAnimationHandler& handler, ANTreeUpdate& update, ANUpdateNode& node,
                      ANAnimBuffer* pBuffer, const u32* puiList, u32 uiCount,
                      ANAutoBuffer* pAutoBuffers);
    [[nodiscard]] bool IsRootOfOwnTree(const ANAnimationHandler& handler) const;
};
