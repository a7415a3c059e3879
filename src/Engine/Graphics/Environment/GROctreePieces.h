#pragma once

// What an environment is made of. It owns all of these, and all that they point at.

#include "API/APIFlags.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Math/BUMatrix.h"
#include "Engine/DistanceFadeTransitionInfo.h"
#include "Engine/Graphics/Clipping/GRClippable.h"
#include "Engine/Graphics/GRVertexFormat.h"

class RZTexture;
struct OctreeMaterialInfo;

enum GROctreeMeshFlags_e : u32 {
    kOctreeMeshFlag_Transparent = 0x1,
    kOctreeMeshFlag_Outline = 0x2,
    kOctreeMeshFlag_InstanceLightmap = 0x4, ///< Each instance has its own lightmap coordinates.
    kOctreeMeshFlag_NoProjection = 0x10,    ///< Takes no decals.
};
API_FLAG_OPERATORS(GROctreeMeshFlags_e)

/// The instance has a mesh whose material distorts what is behind it.
inline constexpr u32 kOctreeInstanceFlag_Distortion = 0x4;

/// Keeps a texture, and its texels, loaded.
class GROctreeTexture {
public:
    GROctreeTexture() = default;
    GROctreeTexture(const GROctreeTexture&) = delete;
    GROctreeTexture& operator=(const GROctreeTexture&) = delete;
    ~GROctreeTexture() { Release(); }

    /// A name that no loaded texture has leaves it empty.
    void Acquire(u32 uiCRC, bool bImmediateProcess = true);
    [[nodiscard]] RZTexture* Get() const { return mpTexture; }

private:
    void Release();

    RZTexture* mpTexture = nullptr;
};

/// A display list of line strips, which names positions only.
using GROctreeEdgesLineStrip = std::span<const u8>;

/// Triangles of one material: in the space of an object, or as the base of a primitive.
class GROctreeObjMesh {
public:
    [[nodiscard]] bool IsTransparent() const { return uiFlags & kOctreeMeshFlag_Transparent; }
    [[nodiscard]] bool IsOutline() const { return uiFlags & kOctreeMeshFlag_Outline; }
    [[nodiscard]] bool IsLightmapped() const { return uiFlags & kOctreeMeshFlag_InstanceLightmap; }

    /// The bytes of a vertex in `pVertexBuffer`.
    [[nodiscard]] u32 GetStride() const
    {
        return CalculateStride(iVertexFormat) -
               (IsLightmapped() ? GRGetTexSetSize(iVertexFormat) : 0);
    }

    OctreeMaterialInfo* pMaterialInfo = nullptr;
    const u8* pVertexBuffer = nullptr;
    s32 iVertexFormat = 0;
    u32 uiVertexCount = 0;
    u32 uiConstantDiffuse = 0; ///< 0xRRGGBBAA, for a format without colours.
    GROctreeMeshFlags_e uiFlags{};
    std::span<const u8> displayList;
    std::span<const GROctreeEdgesLineStrip> edgesLS;
};

/// A mesh that is stored where it stands.
class GROctreePrim : public GRClippableEnv, public GROctreeObjMesh {
public:
    BUBox bBox{};
    u32 uiLightMask = 0;
    GROctreeTexture lightmap;
    GROctreePrim* mpNextDistortionList = nullptr;
};

struct GROctreeObjLOD {
    float fSqrDistance = 0.0f; ///< It is used up to here.
    BUFaceCameraFlags_e uiFlags{};
    BUHeapArray<GROctreeObjMesh> pMeshes;
};

/// A model that instances share. Its distances are squared, and scaled by the field of view.
struct GROctreeObj {
    static constexpr u32 kMaxLODs = 4;

    /// The first level that reaches that far, or else the last.
    [[nodiscard]] u32 SelectLOD(float fSqrDistance) const
    {
        u32 uiLOD = 0;
        while (uiLOD + 1 < pLODs.GetCount() && pLODs[uiLOD].fSqrDistance < fSqrDistance)
            ++uiLOD;
        return uiLOD;
    }

    float fSqrNearCullDistance = 0.0f;
    float fSqrNearFadeDistance = 0.0f; ///< Opacity rises with distance up to here.
    float fSqrFarCullDistance = 0.0f;
    float fSqrFarFadeDistance = 0.0f;  ///< Beyond here it fades out over time.
    BUHeapArray<GROctreeObjLOD> pLODs; ///< At least one.
};

/// The baked light of one instance at one level of detail.
struct GROctreeObjLODLightmap {
    GROctreeTexture texture;
    BUHeapArray<u32> puiOffset; ///< For each mesh, into the instance UV block; empty for no light.
};

/// One placing of an object.
class GROctreeObjInstance : public GRClippableEnv {
public:
    /// Null if it has none at that level.
    [[nodiscard]] const GROctreeObjLODLightmap* GetLightmap(u32 uiLOD) const
    {
        const bool bLit = !pSpecificData.IsEmpty() && !pSpecificData[uiLOD].puiOffset.IsEmpty();
        return bLit ? &pSpecificData[uiLOD] : nullptr;
    }

    BUMatrix transform{true};
    BUBox aabb{};
    float fOpacityFactor = 1.0f; ///< For the camera that is being drawn.
    const GROctreeObj* pObj = nullptr;
    u32 uiFlags = 0;
    u32 uiLightMask = 0;
    BUHeapArray<GROctreeObjLODLightmap> pSpecificData; ///< One for each level, or empty.
    DistanceFadeTransitionInfo mFadeTransitionInfo{.puiAlpha = {255, 255, 255, 255}};
    float mfCameraObstructionFadeFactor = 1.0f;
    GROctreeObjInstance* mpNextDistortionList = nullptr;
};
