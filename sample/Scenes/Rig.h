#pragma once

#include "BaseUtils/Math/BUTransform.h"
#include "BaseUtils/Math/BUVector3.h"
#include "DiscWriter/DWHierarchy.h"

#include <span>
#include <string>
#include <vector>

/// A bone of a model that the disc builder makes in code: its name, its parent's ("" for the root)
/// and where it stands at rest, from its parent.
struct BoneRest {
    const char* pszName;
    const char* pszParent;
    BUVector3 vPosition;
};

/// The bones in their order, for a hierarchy to be written.
[[nodiscard]] DWHierarchyDesc HierarchyOf(std::span<const BoneRest> bones);

/// Their names in their order: the channels of a clip.
[[nodiscard]] std::vector<std::string> BoneNames(std::span<const BoneRest> bones);

/// A pose of such a model: each bone at rest, or, for an additive clip, unmoved; turned and lifted
/// as a clip wants it.
struct Pose {
    explicit Pose(std::span<const BoneRest> rest, bool bAdditive = false);
    Pose& Turn(u32 uiBone, const BUVector3& vAxis, float fAngle);
    Pose& Lift(u32 uiBone, float fHeight);

    std::vector<CMTransforms> bones;
};
