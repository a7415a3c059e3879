#pragma once

#include "API/APIPhysicTypes.h"
#include "DiscWriter/DWChunk.h"
#include "DiscWriter/DWShape.h"
#include "Engine/Physic/CMColPrimDef.h"

#include <optional>
#include <string>

/// One collision primitive of a body or of a hierarchy.
struct DWBodyPrim {
    /// As a collision model reads it; also what a DWHierarchyPrim holds.
    [[nodiscard]] DWBytes Record() const;

    DWShape shape;
    float fMass = 1.0f;                   ///< A body whose primitives have none never moves.
    BUMatrix pose = BUMatrix::Identity(); ///< Relative to the object, or to the bone.
    PSPrimFlags_e uiFlags = kPrimFlag_Active;
    u64 uiType = 1;
    u64 uiCollide = 1;
    u64 uiDisable = 0;
    u64 uiNoResponse = 0;
    u16 uiSurfaceType = 0;
    BUVector3 vCenterOfMass{0.0f};
    u32 uiBone = CMColPrimDef::kNoParent;
    std::string name = {};

    /// For a ragdoll's primitive, the name of the one that it stands for.
    std::optional<std::string> standsFor = {};
};

/// The physics chunk of a game object. See docs/formats/bodies.md.
///
///     DWBody{.prims = {{DWShape::Box({1, 1, 1}), 5.0f}}}.Chunk()
struct DWBody {
    [[nodiscard]] DWChunk Chunk() const;

    std::vector<DWBodyPrim> prims = {};
    PSPhysicFlags_e uiFlags = kPhysicFlag_Rotates;

    // From the nearest camera or reference object; 0 stands for never.
    float fVisibleDistanceToPause = 0.0f;
    float fHiddenDistanceToPause = 0.0f;
    float fDistanceToDeactivate = 0.0f;
};
