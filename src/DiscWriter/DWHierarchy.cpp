/*
 * Writes a skeleton as one chunk whose parts are the bones, their rest poses and, where present,
 * collision primitives, blend weights and constraints. Bones are named by strings in the
 * description and become indices on the way out, so their order in the list is part of the result.
 * Parents have to come before their children, which lets a single pass work out every bone's place
 * in object space.
 */
#include "DiscWriter/DWHierarchy.h"

#include "API/APIResourceTypes.h"
#include "DiscWriter/DWMath.h"
#include "DiscWriter/DWNameTable.h"

#include <stdexcept>

namespace {

constexpr size_t kMaxBones = 255;
// Bone indices end at 254, so none can be mistaken for this.
constexpr u16 kNoParent = 0xFFFF;
constexpr u32 kConstraint_Hinge = 0x2;
constexpr u32 kConstraint_Cone = 0x4;

// Searches only the bones it is given, and the first of that name wins. Bones passes just the
// earlier ones; blend weights and constraints may name any.
u16 IndexOf(std::span<const DWBone> bones, const std::string& name)
{
    const auto found = std::ranges::find(bones, name, &DWBone::name);
    if (found == bones.end())
        throw std::invalid_argument("there is no bone " + name + " before its use");
    return static_cast<u16>(found - bones.begin());
}

CMTransforms RestPose(const DWBone& bone)
{
    return {bone.vPosition, bone.qRotation, bone.vScale};
}

DWChunk Bones(const DWHierarchyDesc& desc)
{
    DWBytes out;
    out.U8(desc.bones.size()).U8(desc.uiSphereBone).U16(0).F32(desc.fSphereRadiusCorrection);
    out.Bytes(DWNameTable(desc.bones, &DWBone::name));

    std::vector<BUMatrix> boneToObject;
    for (const DWBone& bone : desc.bones) {
        // boneToObject has one entry for each finished bone, so the third bone sees only the first
        // two. A parent found here therefore has its matrix ready, and a bone cannot be its own
        // parent.
        const std::span earlier(desc.bones.data(), boneToObject.size());
        const u16 uiParent = bone.parent.empty() ? kNoParent : IndexOf(earlier, bone.parent);
        const BUMatrix local = BUTransform::TRSToMatrix(RestPose(bone));
        // The bone's own matrix stands on the left: it applies first and leads into the parent's
        // space, from where the parent's matrix leads into object space.
        boneToObject.push_back(uiParent == kNoParent ? local : local * boneToObject[uiParent]);
        // The inverse takes a point of the mesh at rest from object space into the bone's space,
        // so a scale of zero, which has no inverse, must not occur.
        out << local << boneToObject.back().Inverted();
        out.U16(uiParent).U16(bone.uiFlags) << bone.sphere;
    }
    return {kCMChunkType_Hierarchy_Bones, out};
}

DWChunk RestPoses(const DWHierarchyDesc& desc)
{
    DWBytes out;
    for (const DWBone& bone : desc.bones)
        out << RestPose(bone);
    return {kCMChunkType_Hierarchy_BonesTRS, out};
}

DWChunk Collision(const DWHierarchyDesc& desc)
{
    // Both kinds share one name table and one run of records, and the two counts tell where the
    // second begins. With 2 collision and 3 ragdoll primitives, entries 2 to 4 are for the
    // ragdoll.
    std::vector<DWHierarchyPrim> prims = desc.collisionPrims;
    prims.insert(prims.end(), desc.ragdollPrims.begin(), desc.ragdollPrims.end());

    DWBytes out = DWBytes().U32(desc.collisionPrims.size()).U32(desc.ragdollPrims.size());
    out.Bytes(DWNameTable(prims, &DWHierarchyPrim::name));
    for (const DWHierarchyPrim& prim : prims)
        out.Bytes(prim.record);
    return {kCMChunkType_Hierarchy_Collision, out};
}

DWChunk BlendWeights(const DWHierarchyDesc& desc)
{
    DWBytes out = DWBytes().U32(desc.blendWeights.size());
    for (const DWBoneBlendWeight& weight : desc.blendWeights)
        out.U32(IndexOf(desc.bones, weight.bone)).F32(weight.fPosition).F32(weight.fSpeed);
    return {kCMChunkType_Hierarchy_BlendWeights, out};
}

DWChunk Constraints(const DWHierarchyDesc& desc)
{
    DWBytes out;
    // No name is written as 0 here.
    out.U32(desc.ragdollGroup.empty() ? 0 : DWNameCRC(desc.ragdollGroup));
    out.U32(desc.constraintGroups.size());
    for (const DWConstraintGroup& group : desc.constraintGroups) {
        out.U32(DWNameCRC(group.name)).U32(group.constraints.size());
        for (const DWBoneConstraint& constraint : group.constraints) {
            out.U32(IndexOf(desc.bones, constraint.bone)).U32(constraint.uiType);
            // The hinge bit is tested first, so a constraint with both bits has two limits. One
            // with neither has no rotation and no limits, and its record ends after the type.
            const size_t uiLimits = constraint.uiType & kConstraint_Hinge ? 2 : 3;
            if (constraint.uiType & (kConstraint_Hinge | kConstraint_Cone))
                (out << constraint.qRotation).Array(std::span(constraint.fLimits, uiLimits));
        }
    }
    return {kCMChunkType_Hierarchy_BoneConstraints, out};
}

} // namespace

DWResource DWHierarchy(const std::string& name, const DWHierarchyDesc& desc)
{
    // The bone records store the count in one byte, which holds no more than 255.
    if (desc.bones.size() > kMaxBones)
        throw std::length_error("a hierarchy has more than 255 bones");

    // Before the bones, the record's flags are added to; after them, they are final.
    const DWChunk info(kCMChunkType_Hierarchy_Info,
                       DWBytes().U32(desc.uiFlags.value_or(0)).F32(desc.fAnimScale));
    DWChunk data = desc.uiFlags ? DWChunk(kCMChunkType_Hierarchy, {Bones(desc), info})
                                : DWChunk(kCMChunkType_Hierarchy, {info, Bones(desc)});
    data.Add(RestPoses(desc));
    if (!desc.collisionPrims.empty() || !desc.ragdollPrims.empty())
        data.Add(Collision(desc));
    if (!desc.blendWeights.empty())
        data.Add(BlendWeights(desc));
    // ragdollGroup is part of this chunk, so it is written only if there is at least one group.
    if (!desc.constraintGroups.empty())
        data.Add(Constraints(desc));
    return {kCMChunkType_Gen_HierarchyLibrary, kCMResourceType_Hierarchy, name, {data}};
}
