#pragma once

#include "API/APIAnimationTypes.h"
#include "BaseUtils/Containers/BUPool.h"

class ANAnimCue;
class ANAnimationHandler;
class ANAnimationTree;
class ANBlender;
class RZAnimTree;
struct ANAnimBuffer;

enum ANTreeType_e : u32 {
    kANTreeType_Blend = 0, ///< An object's own tree: its animation handler.
    kANTreeType_Anim = 1,  ///< A tree that a cue plays as one animation.
    kANTreeType_Util = 2,  ///< The cutscene, voice-over and transition trees.
};

/// An instance of a tree resource: a cue for each leaf and a blender for each inner node, the
/// last blender being the root, which mixes all into the tree's own pose. The nodes hold only
/// indices and names of the resource, so one resource serves any number of trees.
/// Owned by a handler or a slot; main thread only.
class ANTree {
public:
    ANTree() = default;
    ANTree(const ANTree&) = delete;
    ANTree& operator=(const ANTree&) = delete;
    /// Gives back the root pose. The nodes go only through DeleteTree.
    virtual ~ANTree();

    [[nodiscard]] virtual ANTreeType_e GetType() const = 0;
    virtual void ReleaseTreeResource();

    /// Builds the nodes, after deleting those there were. False for a resource that numbers more
    /// than 255 nodes of a kind or names a parent or place that it lacks; the tree is then empty.
    bool InitializeFromResource(ANAnimationHandler& handler, RZAnimTree* pResource);
    bool Copy(ANAnimationHandler& handler, const ANTree& other);

    /// The root pose, made at the first call.
    ANAnimBuffer* GetBuffer(ANAnimationHandler& handler);

    /// Null past the last.
    [[nodiscard]] ANAnimCue* AnimCueGet(u32 uiIndex) const;
    [[nodiscard]] u32 AnimCueGetCount() const;
    [[nodiscard]] ANBlender* BlenderGet(u32 uiIndex) const;
    [[nodiscard]] u32 BlenderGetCount() const;
    /// The last blender; null without any.
    [[nodiscard]] ANBlender* GetRootBlender() const;
    [[nodiscard]] RZAnimTree* GetResource() const { return mpTreeResource; }
    [[nodiscard]] AnimTreeHandle GetHandle() const { return muiTreeHandle; }

    /// Stops and deletes the cues, deletes the blenders, gives back the resource.
    void DeleteTree(ANAnimationHandler& handler);
    /// Leaves the manager's table, then deletes the nodes.
    void Terminate(ANAnimationHandler& handler);

    AnimTreeHandle muiTreeHandle = kAnimTreeHandleInvalid;
    RZAnimTree* mpTreeResource = nullptr; ///< Holds a usage.
    ANAnimCue** mppAnimCues = nullptr;    ///< The cues, then the blenders, in one block.
    ANBlender** mppBlenders = nullptr;    ///< Into the same block.
    ANAnimBuffer* mpRootBuffer = nullptr;
};

/// The base of the animation handler: an object's own tree.
class ANTreeBlend : public ANTree {
public:
    [[nodiscard]] ANTreeType_e GetType() const override { return kANTreeType_Blend; }
};

/// A tree that a sub-tree slot plays.
class ANTreeAnim final : public ANTree {
public:
    BU_POOLED(ANTreeAnim, 16, 32, 32, kMemoryHeap_Main);

    explicit ANTreeAnim(ANAnimationTree* pOwner) : mpMyAnimTree(pOwner) {}
    [[nodiscard]] ANTreeType_e GetType() const override { return kANTreeType_Anim; }

    ANAnimationTree* mpMyAnimTree;
};

/// A cutscene, voice-over or transition tree.
class ANTreeUtil final : public ANTree {
public:
    BU_POOLED(ANTreeUtil, 16, 32, 32, kMemoryHeap_Main);

    [[nodiscard]] ANTreeType_e GetType() const override { return kANTreeType_Util; }
};
