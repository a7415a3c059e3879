#pragma once

#include "API/HUDAlignment.h"
#include "BaseUtils/Math/BUVector2.h"
#include "BaseUtils/Math/BUVector3.h"
#include "BaseUtils/Math/BUVector4.h"
#include "DiscWriter/DWChunk.h"
#include "Engine/Graphics/Materials/CMMaterialTypes.h"

#include <string>

struct DWMaterialStage {
    std::string texture = {};
    CMStageFlags_e uiFlags{};
    BUVector4 vColor = {0.5f, 0.5f, 0.5f, 1.0f}; ///< With kStageFlag_ConstantColor.
    CMStageBlends_e eBlend = kCMStageBlend_Replace;
    u8 uiUVSet = 0;
    bool bClamp = false;
    std::string mask = {}; ///< Multiplies the stage's alpha, by the same coordinates.
    char cMaskComponent = 'a';
    float fHDRScale = 1.0f;        ///< Of the constant colour.
    float fDistortionIndex = 0.0f; ///< With kStageFlag_Distortion; 20 at most counts.
};

/// What glows of itself, added after the light.
struct DWEmissive {
    std::string map = {};  ///< None: white.
    std::string mask = {}; ///< Its red, green, blue or alpha weighs the glow.
    char cMaskComponent = 'a';
    float fFactor = 1.0f;
    u32 uiColor = 0; ///< 0xRRGGBBAA, added besides.
    bool bVertexColor = false;
    u8 uiUVSet = 0;
};

/// The channel's type says which fields are stored.
struct DWMaterialKey {
    float fTime;
    BUVector4 vValue = {}; ///< A colour, a vector, or a factor in x.
    BUVector2 vTranslation = {};
    float fRotation = 0.0f;
    BUVector2 vScale = {1.0f, 1.0f};
    CMMaterialKeyFlags_e uiHoldFlags{};
};

struct DWMaterialChannel {
    CMMaterialAnimationTypes_e eType;
    std::vector<DWMaterialKey> keys;
    u32 uiIndex = 0; ///< The stage, or the set of texture coordinates.
    BUVector2 vPivot = {};
};

struct DWMaterialAnimation {
    std::string name;
    std::vector<DWMaterialChannel> channels;
    CMMaterialAnimFlags_e uiFlags{};
};

/// The rectangle that a text material prints on: the first four vertices of its mesh, whose first
/// texture coordinates put one in each quarter about (0.5, 0.5); the one below 0.5 in both is its
/// top-left corner. Lengths are the mesh's units.
struct DWMaterialText {
    BUVector2 vSize = {};
    BUVector3 vRight = {1.0f, 0.0f, 0.0f}; ///< The text's x, per unit.
    BUVector3 vDown = {0.0f, -1.0f, 0.0f}; ///< Its y.
    u8 uiGlyphUVSet = 0;                   ///< The set that carries the glyphs' coordinates.
    MaterialTextFlags_e uiFlags{};
    BUVector2 vScale = {1.0f, 1.0f};
    HUDAlignment alignment = {kHUDHAlign_Left, kHUDVAlign_Top};
    BUVector4 vColor = {1.0f, 1.0f, 1.0f, 1.0f};
};

/// How a surface is drawn. Its textures must come before it on the disc. Materials that are equal
/// in everything, the name included, are shared by the engine.
struct DWMaterial {
    /// Unlit, and of one 0xRRGGBBAA colour. It blends if that is not opaque.
    static DWMaterial Plain(std::string name, u32 uiColor);
    /// The same, but shaded by the lights.
    static DWMaterial Lit(std::string name, u32 uiColor);

    [[nodiscard]] DWChunk Chunk() const;

    std::string name = {};
    std::vector<DWMaterialStage> stages = {{}};
    CMMaterialFlags_e uiFlags = kMaterialFlag_ZWrite;
    u8 uiAlphaRef = 0;
    u8 uiLightMapUVSet = 1;
    std::string lightMap = {};
    std::string cellShadingRamp = {};
    u32 uiOutlineColor = 0x000000FF;
    std::string text = {}; ///< The name of a string.
    std::string textStyle = {};
    DWMaterialText textRect = {}; ///< With kMaterialFlag_Text3D.
    std::vector<DWMaterialAnimation> animations = {};
    u32 uiEXFlags = 0;        ///< 0x400: one of alternatives that the logic chooses among
    u16 uiRecordVersion = 21; ///< 20 is the older layout, with shorter stages.
    /// With kMaterialFlag_Distortion, how far the normals move the picture behind it.
    float fDistortionAlpha = 0.0f;
    float fDistortionIndex = 0.0f;
    DWEmissive emissive = {}; ///< With kMaterialFlag_EmissiveMap.
};
