#pragma once

#include "DiscWriter/DWGameObj.h"

/// The record of a 3D object:
///
///     package.Add(DWGameObj{.name = "Crate", .local = place}.Resource(DW3dObj{.geometry =
///     "Box"}));
struct DW3dObj {
    static constexpr GameObjectTypes_e kType = kGameObjectType_3dObj;

    // Names; empty for none.
    std::string geometry = {};
    std::string hierarchy = {};
    std::vector<std::string> auxGeometries = {}; ///< One for each further slot.
    std::string instanceOf = {};                 ///< A 3D object, whose look it then shares.
    std::string blendTree = {}; ///< The tree that animates it; named, the record is version 2.

    GO3dObjFlags_e uiFlags = k3dObjFlag_None;
    u32 uiRenderCamMask = 0xF;
    u32 uiLightMask = 0xFFFFFFFF;
    float fOpacity = 1.0f;

    // Distances from the camera; 0 is none.
    float fClipDistance = 0.0f;
    float fFadeDistance = 0.0f;
    float fOutlineFadeStart = 0.0f;
    float fOutlineFadeEnd = 0.0f;

    [[nodiscard]] DWChunk Chunk() const;
};
