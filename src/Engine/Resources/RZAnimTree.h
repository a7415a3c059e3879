#pragma once

#include "API/APIFlags.h"
#include "API/APIModelRecords.h"
#include "BaseUtils/Containers/BUCRCTable.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Resources/RZResource.h"

class RZAnimationCue;

struct CMChunkBaseAnimationTreeHeader {
    u32 uiLeavesCount;
    u32 uiBlenderCount;
    u32 uiChildrenCount;
};

struct CMChunkBaseAnimationTreeNodeLeaf {
    u32 uiParentBlenderIndex;
    u32 uiChildNumber; ///< Its place among its parent's children.
    u32 uiLeafCRC;     ///< The cue that it plays, or kRZNoCRC.
    u32 uiLeafFlags;

    bool operator==(const CMChunkBaseAnimationTreeNodeLeaf&) const = default;
};

struct RZBlendTreeAnim : CMChunkBaseAnimationTreeNodeLeaf {
    RZAnimationCue* pAnimCue; ///< Holds a usage. Null if there is no such cue.
};

/// A stored blender's mode, in the order of the blender's own modes.
enum RZBlenderModes_e : u32 {
    kRZBlenderMode_Layer = 0x1,
    kRZBlenderMode_Pair = 0x2,
    kRZBlenderMode_Layer4 = 0x4,
    kRZBlenderMode_Mask = 0x7,
};
API_FLAG_OPERATORS(RZBlenderModes_e)

struct CMChunkBaseAnimationTreeNodeBlender {
    u32 uiParentBlenderIndex; ///< The root is its own parent.
    u32 uiChildrenCount;
    u32 uiChildrenOffset;
    RZBlenderModes_e uiBlenderFlags;
    float fBlendFactor;

    bool operator==(const CMChunkBaseAnimationTreeNodeBlender&) const = default;
};

struct CMChunkBaseAnimationTreeChildren {
    enum Type_e : u32 {
        kType_None = 0,
        kType_Leaf = 1,
        kType_Blender = 2,
    };

    u32 uiChildIndex;
    u32 uiChildType;

    bool operator==(const CMChunkBaseAnimationTreeChildren&) const = default;
};

enum TreeBuilderNodes_e : u32 {
    kTreeBuilderNode_Undefined = 0,
    kTreeBuilderNode_Blender = 1,
    kTreeBuilderNode_Animation = 2,
};

/// The shape of a small tree. The children of node n are nodes 2n + 1 and 2n + 2.
struct TreeBuilder {
    static constexpr u32 kMaxNodes = 8;

    TreeBuilderNodes_e nodes[kMaxNodes] = {};
};

/// How animations are mixed: blenders, of which the last is the root, over leaves that name cues.
/// Owned by the resource manager, and only read once it has been loaded or built.
class RZAnimTree final : public RZResource {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_AnimTree;
    BU_POOLED(RZAnimTree, 16, 32, 32, kMemoryHeap_Main);

    RZAnimTree(u32 uiCRC, bool bRegister) : RZResource(kType, uiCRC, bRegister) {}

    bool Load(LDChunk& chunk, BUStream& stream) override;
    void Unload() override;
    void ResolveCRC(u32 uiPackageId) override;
    void UnresolveCRC() override;

    /// Builds a tree without names or cues. False unless the first node is a blender.
    bool InitializeFromBuilder(const TreeBuilder& builder);

    /// Builds a tree from the logic's nodes, each named by the CRC of its record, and finds its
    /// cues. False, changing nothing, unless they form a tree of no more nodes than the counts say.
    bool InitFromAPI(const AnimTreeCreateNode* pRoot, u32 uiBlenderCount, u32 uiAnimationCount);

    [[nodiscard]] u32 GetAnimationsCount() const { return mHeader.uiLeavesCount; }
    [[nodiscard]] u32 GetBlendersCount() const { return mHeader.uiBlenderCount; }

    /// Both give all ones for an unknown name.
    [[nodiscard]] u32 FindCueIndexFromCRC(u32 uiCRC) const { return mCuesCRCTable.FindID(uiCRC); }
    [[nodiscard]] u32 FindBlenderIndexFromCRC(u32 uiCRC) const
    {
        return mBlendersCRCTable.FindID(uiCRC);
    }

    [[nodiscard]] std::span<const CMChunkBaseAnimationTreeChildren> GetChildren(u32 uiBlender) const
    {
        const CMChunkBaseAnimationTreeNodeBlender& blender = mpBlendersInfo[uiBlender];
        return mpChildrenInfo.Span().subspan(blender.uiChildrenOffset, blender.uiChildrenCount);
    }

    CMChunkBaseAnimationTreeHeader mHeader = {};
    BUCRCTable<> mCuesCRCTable;
    BUCRCTable<> mBlendersCRCTable;
    BUHeapArray<RZBlendTreeAnim> mpAnimsInfo;
    BUHeapArray<CMChunkBaseAnimationTreeNodeBlender> mpBlendersInfo;
    BUHeapArray<CMChunkBaseAnimationTreeChildren> mpChildrenInfo;
    /// Marks of the animation manager's own trees, and of those the logic builds.
    enum Flags_e : u32 {
        kFlag_TransitionTree = 0x1,
        kFlag_CutsceneTree = 0x2,
        kFlag_FromLogic = 0x4,
    };
    Flags_e muiAnimTreeFlags = {};
    /// Usages held by the logic's creations of this tree, which only its releases give back.
    u32 muiLogicUsages = 0;

private:
    [[nodiscard]] bool LoadNodes(LDChunk& chunk, BUStream& stream);
    [[nodiscard]] bool CheckLinks() const;
    [[nodiscard]] bool Build(const AnimTreeCreateNode* pRoot, u32 uiMaxBlenders, u32 uiMaxLeaves);
    CMChunkBaseAnimationTreeChildren FillFromTree(const AnimTreeCreateNode& node);
    void NameNodesByTheirRecords();
    void ResolveCues();
    void ReleaseCues();
};
