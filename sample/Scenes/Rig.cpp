/*
 * Turns one table of bones into a hierarchy, a list of channel names and poses, all in the table's
 * order, so one index means the same bone in each.
 */
#include "Scenes/Rig.h"

DWHierarchyDesc HierarchyOf(std::span<const BoneRest> bones)
{
    DWHierarchyDesc desc;
    for (const BoneRest& bone : bones)
        desc.bones.push_back({bone.pszName, bone.pszParent, bone.vPosition});
    return desc;
}

std::vector<std::string> BoneNames(std::span<const BoneRest> bones)
{
    std::vector<std::string> names;
    for (const BoneRest& bone : bones)
        names.emplace_back(bone.pszName);
    return names;
}

Pose::Pose(std::span<const BoneRest> rest, bool bAdditive)
{
    for (const BoneRest& bone : rest)
        bones.push_back(
            {bAdditive ? kvZero : bone.vPosition, BUQuaternion::Identity(), BUVector3(1.0f)});
}

Pose& Pose::Turn(u32 uiBone, const BUVector3& vAxis, float fAngle)
{
    // The new turn multiplies the old from the left, so turns add up and their order matters when
    // the axes differ.
    bones[uiBone].rot = BUQuaternion::FromAxisAngle(vAxis, fAngle) * bones[uiBone].rot;
    return *this;
}

Pose& Pose::Lift(u32 uiBone, float fHeight)
{
    bones[uiBone].trans.y += fHeight;
    return *this;
}
