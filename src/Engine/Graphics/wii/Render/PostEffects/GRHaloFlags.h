#pragma once

#include "Platform/Types.h"

// What a 3D object carries for the halo pass, beside its flags (k3dObjFlag_CastHalo and
// k3dObjFlag_HideHalo).

/// Ids in GO3dObjBC::m3dObjComponents.
enum GRHaloComponents_e : u32 {
    k3dObjComponent_HaloColor = 5,           ///< CMRGBA; its alpha is not used
    k3dObjComponent_HaloAlphaMultiplier = 6, ///< float; 1 if absent
};
