#pragma once

#include "Platform/Types.h"

// What a 3D object carries for the halo pass, beside the flags of its own.

/// Bits of GO3dObjBC::mui3dObjFlags.
enum GRHaloObjFlags_e : u32 {
    k3dObjFlag_CastHalo = 0x8000,   ///< Glows.
    k3dObjFlag_HideHalo = 0x800000, ///< Cuts the glow of others out where it lies.
    /// Both put an object in the graphics manager's list of haloed objects.
    k3dObjFlags_Haloed = k3dObjFlag_CastHalo | k3dObjFlag_HideHalo,
};

/// Ids in GO3dObjBC::m3dObjComponents.
enum GRHaloComponents_e : u32 {
    k3dObjComponent_HaloColor = 5,           ///< CMRGBA; its alpha is not used
    k3dObjComponent_HaloAlphaMultiplier = 6, ///< float; 1 if absent
};
