/*
 * Turns descriptions of animations, cues and animation trees into package resources built from
 * nested chunks. A tree is flattened first: TreeTables::Add walks it depth first and fills tables
 * of leaves, blenders and child links, which DWAnimTree stores behind a header of counts and
 * names. The tables refer to one another by index, so the order in which Add appends entries is
 * part of the result.
 */
#include "DiscWriter/DWAnimation.h"

#include "API/APIResourceTypes.h"
#include "DiscWriter/DWMath.h"
#include "DiscWriter/DWNameTable.h"

#include <stdexcept>

namespace {

constexpr u32 kChild_Leaf = 1;
constexpr u32 kChild_Blender = 2;

// These parts share one type, so only their order within the parent tells them apart.
DWChunk Part(const DWBytes& payload)
{
    return {kCMChunkType_UNUSED, payload};
}

// Stores each name's CRC with its position: two names give the first CRC, 0, the second CRC, 1.
DWChunk NamesInOrder(CMChunkTypes_e eType, std::span<const std::string> names)
{
    DWBytes table;
    for (u32 i = 0; i < names.size(); ++i)
        table.U32(DWNameCRC(names[i])).U32(i);
    return {eType, table};
}

DWChunk Events(std::span<const DWAnimEvent> events)
{
    DWBytes table;
    for (const DWAnimEvent& event : events)
        table.F32(event.fTime).U32(event.uiType).U32(event.uiFlags);
    DWChunk chunk(kCMChunkType_HAnim_Events, {Part(table)});
    // An event without parameters still gets its chunk, so that the nth chunk belongs to the nth
    // row of the table.
    for (const DWAnimEvent& event : events)
        chunk.Add(event.params.Chunk());
    return chunk;
}

// Counts the node itself too; a leaf gives 0.
u32 CountBlenders(const DWAnimTreeNode& node)
{
    u32 uiCount = !node.children.empty();
    for (const DWAnimTreeNode& child : node.children)
        uiCount += CountBlenders(child);
    return uiCount;
}

/// A tree's tables. Each blender comes after all those below it, so that the root is the last.
struct TreeTables {
    /// Returns the node's index.
    u32 Add(const DWAnimTreeNode& node, u32 uiParent, u32 uiPlace)
    {
        if (node.children.empty()) {
            leaves.U32(uiParent).U32(uiPlace).U32(DWOptionalCRC(node.cue)).U32(node.uiFlags);
            leafNames.push_back(node.name);
            // A cue that two leaves play is listed twice.
            if (!node.cue.empty())
                cues.push_back({kCMResourceType_AnimCue, node.cue});
            return leafNames.size() - 1;
        }

        // The children need this index before the blender is appended, so it is worked out ahead:
        // blenders already stored, plus those in this subtree, less one. A root over two blenders
        // of leaves gets 0 + 3 - 1 = 2, and they get 0 and 1.
        const u32 uiIndex = blenderNames.size() + CountBlenders(node) - 1;
        // Links are gathered apart because the calls to Add below append the links of deeper
        // blenders first; written directly, the rows of one blender would not be contiguous.
        DWBytes own;
        for (u32 i = 0; i < node.children.size(); ++i) {
            const DWAnimTreeNode& child = node.children[i];
            own.U32(Add(child, uiIndex, i))
                .U32(child.children.empty() ? kChild_Leaf : kChild_Blender);
        }
        // uiChildCount is still the row where this blender's links begin. If a root holds a
        // blender of two leaves and one leaf, the inner blender starts at row 0 and the root at
        // row 2.
        blenders.U32(uiParent).U32(node.children.size()).U32(uiChildCount);
        blenders.U32(node.uiFlags).F32(node.fBlendFactor);
        blenderNames.push_back(node.name);
        children.Bytes(own);
        uiChildCount += node.children.size();
        return uiIndex;
    }

    DWBytes leaves;
    DWBytes blenders;
    DWBytes children;
    u32 uiChildCount = 0;
    std::vector<std::string> leafNames;
    std::vector<std::string> blenderNames;
    std::vector<DWReference> cues;
};

} // namespace

DWResource DWAnimation(const std::string& name, const DWAnimationDesc& desc)
{
    DWBytes info;
    info.U32(DWOptionalCRC(desc.hierarchy)).F32(desc.fDuration).F32(desc.fFrameTime);
    info.F32(0.0f).F32(desc.fDuration).U32(desc.uiFlags).U32(desc.uiMoveBone) << desc.moveBoneEnd;
    // Without keys the count is 0; with two further buffers it is 3.
    const size_t uiBuffers = desc.keys.Size() > 0 ? 1 + desc.moreKeys.size() : 0;
    info.U32(uiBuffers).F32(0.0f).U32(desc.bones.size()).U32(desc.morphTargets.size());

    std::vector<DWChunk> secondStage;
    if (!desc.events.empty())
        secondStage.push_back(Events(desc.events));
    if (!desc.morphTargets.empty())
        secondStage.push_back(NamesInOrder(kCMChunkType_HAnim_MorphCRC, desc.morphTargets));
    if (!desc.bones.empty())
        secondStage.push_back(NamesInOrder(kCMChunkType_HAnim_BoneCRC, desc.bones));
    // Further buffers follow the first without headers of their own.
    DWChunk& keys = secondStage.emplace_back(kCMChunkType_HAnim_Resource, desc.keys);
    for (const DWBytes& more : desc.moreKeys) {
        // The info records how many buffers there are but not their size, so they must all match
        // the first.
        if (more.Size() != desc.keys.Size())
            throw std::invalid_argument("animation " + name +
                                        " has key buffers of different sizes");
        keys.Trailing(more);
    }

    DWBytes motion;
    for (const DWBoneMotion& bone : desc.boneMotion)
        motion << bone.vPosition << bone.vVelocity;
    // This push may move the elements of secondStage and leave the reference keys dangling, so it
    // must follow the loop above.
    secondStage.push_back(Part(motion));

    return {kCMChunkType_Gen_HAnimLibrary,
            kCMResourceType_HAnim,
            name,
            {DWChunk(kCMChunkType_HAnim_Header, {Part(info)})},
            secondStage};
}

DWResource DWAnimationCue(const std::string& name, const std::vector<DWCueEntry>& entries)
{
    DWBytes out = DWBytes().U32(entries.size());
    for (const DWCueEntry& entry : entries) {
        out.U32(DWNameCRC(entry.name)).U32(entry.uiType);
        out.F32(entry.fProbability).U32(entry.bNotTwiceInARow);
    }
    return {kCMChunkType_Gen_AnimCueLibrary,
            kCMResourceType_AnimCue,
            name,
            {DWChunk(kCMChunkType_Anim_Cue, out)}};
}

DWResource DWAnimTree(const std::string& name, const DWAnimTreeNode& root)
{
    TreeTables tables;
    // The root is given its own index as parent, 2 in a tree of three blenders. For a lone leaf
    // the count is 0 and the parent wraps to 0xFFFFFFFF.
    tables.Add(root, CountBlenders(root) - 1, 0);

    DWBytes header;
    header.U32(tables.leafNames.size()).U32(tables.blenderNames.size()).U32(tables.uiChildCount);
    // Both name lists are in index order, matching the rows of their tables.
    header.Bytes(DWNameTable(tables.leafNames)).Bytes(DWNameTable(tables.blenderNames));
    const DWChunk data(kCMChunkType_Anim_BaseTree, {Part(header), Part(tables.leaves),
                                                    Part(tables.blenders), Part(tables.children)});
    DWResource tree = {kCMChunkType_Gen_AnimTreeLibrary, kCMResourceType_AnimTree, name, {data}};
    tree.references = tables.cues;
    return tree;
}
