#pragma once

#include "API/APIFlags.h"
#include "Platform/Types.h"

enum BlendMode_e : u32 {
    kBlendMode_Opaque = 0,
    kBlendMode_Additive = 1, ///< Scaled by alpha.
    kBlendMode_Subtractive = 2,
    kBlendMode_Alpha = 3,
    kBlendMode_None = 5, ///< Opaque too, for passes that write no colour.
};

enum TextureAdressings_e : u32 {
    kTextureAdressing_Repeat,
    kTextureAdressing_Clamp,
    kTextureAdressing_Count,
};

/// What GRGraphicsMgrImp::Clear overwrites.
enum GRClearFlags_e : u32 {
    kGRClear_Color = 0x1,
    kGRClear_Alpha = 0x2,
    kGRClear_Depth = 0x4,
    kGRClear_Viewport = 0x8, ///< Only inside the given rectangle.

    kGRClear_All = 0xF,
};

/// The render flags with which the frame has a 3D object draw itself.
enum GR3dObjRenderFlags_e : u32 {
    kGRObjRender_Opaque = 0x8,
    kGRObjRender_Transparent = 0x20,
    kGRObjRender_First = 0x28,
    kGRObjRender_Dome = 0x2A,
    kGRObjRender_Distortion = 0x10000, ///< Only the materials that distort the frame copy.
};
API_FLAG_OPERATORS(GR3dObjRenderFlags_e)

/// The passes of a camera that can be left out.
enum GRRenderPasses_e : u32 {
    kGRPass_Environment = 0x1,
    kGRPass_Objects = 0x2,
    kGRPass_Emitters = 0x4,
    kGRPass_Domes = 0x8,
    kGRPass_Shadows = 0x10,
    kGRPass_Foliage = 0x20,
    kGRPass_MotionTrails = 0x100,
    kGRPass_Webs = 0x10000,
    kGRPass_Decals = 0x20000,
    kGRPass_ProcMeshes = 0x80000,

    kGRPass_All = 0xFFFFFF,
};
