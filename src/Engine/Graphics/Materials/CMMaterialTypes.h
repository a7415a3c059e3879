#pragma once

// The flags and kinds of a stored material (docs/formats/materials.md).

#include "API/APIFlags.h"
#include "API/APIMaterialAnimTypes.h"
#include "Platform/Types.h"

enum CMMaterialFlags_e : u32 {
    kMaterialFlag_TwoSided = 0x1,    ///< Decals are projected onto its back too.
    kMaterialFlag_RenderFirst = 0x2, ///< Before all else that is transparent.
    kMaterialFlag_Text3D = 0x10,
    kMaterialFlag_NoLighting = 0x20,
    kMaterialFlag_NoFog = 0x80,
    kMaterialFlag_DecalLayer = 0x100,
    kMaterialFlag_AlphaWrite = 0x200,
    kMaterialFlag_ZWrite = 0x800,
    kMaterialFlag_SolidShadow = 0x1000,
    kMaterialFlag_AnimatedShadow = 0x2000,
    kMaterialFlag_NoZTest = 0x8000,
    kMaterialFlag_LightMap = 0x20000,
    kMaterialFlag_SoftMesh = 0x40000, ///< The logic may make a soft mesh of it.
    kMaterialFlag_CellShading = 0x80000,
    kMaterialFlag_LightGrid = 0x100000,
    kMaterialFlag_Distortion = 0x400000,
    kMaterialFlag_TakesDecals = 0x1000000, ///< The logic's marks are projected onto it.
    kMaterialFlag_TakesRays = 0x2000000,   ///< The logic's ray queries meet it.
    kMaterialFlag_EmissiveMap = 0x4000000,
    kMaterialFlag_RimLight = 0x8000000, ///< The last stored stage describes the rim light.
};
API_FLAG_OPERATORS(CMMaterialFlags_e)

/// What a text material sets itself instead of taking it from its text style.
enum MaterialTextFlags_e : u32 {
    kMaterialText_OwnScale = 0x1,
    kMaterialText_OwnColor = 0x2,
    kMaterialText_OwnAlignment = 0x4,
};
API_FLAG_OPERATORS(MaterialTextFlags_e)

enum CMStageFlags_e : u32 {
    kStageFlag_VertexColor = 0x1,
    kStageFlag_VertexAlpha = 0x2,
    kStageFlag_EnvMap = 0x4,
    kStageFlag_PlanarReflection = 0x8,
    kStageFlag_Distortion = 0x10,
    kStageFlag_ConstantColor = 0x20, ///< It counts double: 0.5 is neutral.
    kStageFlag_NotInConstantPass = 0x40,
    kStageFlag_CrossFade = 0x20000,

    /// The texture of such a stage does not cut holes into depth and outlines.
    kStageFlags_NoCoverage = kStageFlag_EnvMap | kStageFlag_PlanarReflection |
                             kStageFlag_Distortion | kStageFlag_NotInConstantPass,
};
API_FLAG_OPERATORS(CMStageFlags_e)

/// How a stage joins those before it; for the first, how the material joins the picture.
enum CMStageBlends_e : u8 {
    kCMStageBlend_Replace,
    kCMStageBlend_Add,
    kCMStageBlend_Sub,
    kCMStageBlend_Lerp,
    kCMStageBlend_ReplaceColor,
};

/// With one of these, an environment starts the animation by itself.
enum CMMaterialAnimFlags_e : u32 {
    kMaterialAnimFlag_AutoLoop = 0x1,
    kMaterialAnimFlag_AutoOnce = 0x2,
    kMaterialAnimFlag_KeysInOneBlock = 0x4, ///< Set on reading data that gives the key total.
};
API_FLAG_OPERATORS(CMMaterialAnimFlags_e)

enum CMMaterialKeyFlags_e : u32 {
    // The key keeps that part of its value until the next one.
    kMaterialKey_Hold = 0x1, ///< Or a texture's translation.
    kMaterialKey_HoldRotation = 0x2,
    kMaterialKey_HoldScale = 0x4,

    // The parts of a texture transform that are stored; the others repeat.
    kMaterialKey_HasTranslation = 0x10,
    kMaterialKey_HasRotation = 0x20,
    kMaterialKey_HasScale = 0x40,
};
API_FLAG_OPERATORS(CMMaterialKeyFlags_e)
