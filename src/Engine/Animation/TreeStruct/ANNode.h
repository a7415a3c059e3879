#pragma once

#include "API/APIFlags.h"
#include "Platform/Types.h"

class ANAnimationHandler;
struct ANTreeUpdate;

/// The bits of ANNode::muiNodeFlags.
enum ANNodeFlags_e : u32 {
    kANNode_IndexMask = 0x00FF, ///< Its place in its tree's cue or blender array.
    kANNode_TypeMask = 0x0300,
    kANNode_Update = 0x0400,  ///< Its parent blender updates it.
    kANNode_Move = 0x0800,    ///< Its root motion is used.
    kANNode_Active = 0x1000,  ///< At the last activity test.
    kANNode_LeftOut = 0x2000, ///< By its blender's value.
};
API_FLAG_OPERATORS(ANNodeFlags_e)

enum ANNodeTypes_e : u32 {
    kANNodeType_AnimCue = 0x100,
    kANNodeType_Blender = 0x200,
};

/// A node of an animation tree: a cue (leaf) or a blender. Main thread only.
class ANNode {
public:
    /// The most nodes of one kind that a tree can number.
    static constexpr u32 kMaxIndex = 0xFF;

    explicit ANNode(ANNodeTypes_e eType)
        : muiNodeFlags(ANNodeFlags_e(eType) | kANNode_Update | kANNode_Move)
    {
    }

    [[nodiscard]] ANNodeTypes_e GetType() const
    {
        return static_cast<ANNodeTypes_e>(muiNodeFlags & kANNode_TypeMask);
    }
    [[nodiscard]] u32 GetIndex() const { return muiNodeFlags & kANNode_IndexMask; }
    [[nodiscard]] bool HasFlag(ANNodeFlags_e uiBits) const { return muiNodeFlags & uiBits; }

    void TurnOn(ANNodeFlags_e uiBits) { muiNodeFlags = (muiNodeFlags | uiBits) & ~kANNode_LeftOut; }
    /// A blender also turns its descendants off when asked to recurse.
    void TurnOff(ANNodeFlags_e uiBits, bool bRecursive);

    /// Asks a cue or a blender whether it has something to show.
    static bool IsActive(ANAnimationHandler& handler, ANTreeUpdate& update, ANNode* pNode,
                         bool bParentActive, bool bFlag);

    ANNodeFlags_e muiNodeFlags;
    u32 muiNodeCRC = 0xFFFFFFFF;
};
