#pragma once

#include "Engine/Graphics/Environment/GROctreePieces.h"
#include "Engine/Graphics/Materials/GRMaterial.h"

#include <type_traits>

/// One mesh at one place, with all that differs between the draws of a material.
struct GROctreeDraw {
    const GROctreeObjMesh* pMesh = nullptr;
    const BUMatrix* pWorld = nullptr; ///< Null for a mesh that is stored where it stands.
    BUSphere bounds{};                ///< Lights are chosen for this.
    u32 uiLightMask = 0;
    float fDistanceFromCam = 0.0f;
    float fOpacity = 1.0f;
    RZTexture* pLightMapTexture = nullptr;
    const u8* pLightMapUVs = nullptr; ///< An instance's own.
    RZTexture* pText3DTexture = nullptr;
    GRMaterialRunTimeFlags_e
        uiTextFlags{};       ///< The run-time flag of glyphs or of their shadow; none for no text.
    bool bInOnePass = false; ///< For the painter's own use.
};

/// Draws environment meshes of one material for one camera. Lives on the main thread's stack.
///
/// Reflection vectors take the place of the normals, which lighting needs too. So a material that
/// both reflects and is lit is drawn in up to three passes, of which the second reflects.
class GROctreePainter {
public:
    GROctreePainter(GRCamera* pCam, const OctreeMaterialInfo& info, u32 uiLOD);

    /// Finishes each pass for all of them before the next.
    void DrawBatch(std::span<GROctreeDraw> draws);

    /// For the parts of one mesh at one place, which share their lights. `afterPass()` runs after
    /// each pass of the first part, so that what is drawn over the mesh is drawn over each pass.
    template <class AfterPass>
    void DrawWithSharedLights(std::span<const GROctreeDraw> draws, AfterPass&& afterPass)
    {
        DrawWithSharedLights(
            draws,
            [](void* pAfter) { (*static_cast<std::remove_reference_t<AfterPass>*>(pAfter))(); },
            &afterPass);
    }

    void DrawDepth(const GROctreeDraw& draw);

    /// Switches off the lighting of what is drawn next.
    static void ApplyNoLights();

private:
    struct StageRange {
        u32 uiFirst;
        u32 uiCount;
    };

    static constexpr u32 kPassCount = 3;
    static constexpr u32 kReflectionPass = 1;

    [[nodiscard]] bool Reflects(const GROctreeObjMesh& mesh) const;
    [[nodiscard]] bool IsLit(const GROctreeObjMesh& mesh) const;

    /// Whether any light reaches it.
    bool SortLights(const GROctreeDraw& draw);

    void DrawWithSharedLights(std::span<const GROctreeDraw> draws, void (*pfnAfterPass)(void*),
                              void* pAfterPass);
    void DrawPass(const GROctreeDraw& draw, u32 uiPass);
    void Draw(const GROctreeDraw& draw, StageRange range, bool bLit, bool bReflect);
    void Submit(const GROctreeDraw& draw, bool bReflect);

    GRCamera* mpCam;
    GRMaterial& mMaterial;
    const ANMaterialAnimResult* mpAnimRes;
    u32 muiLOD;
    bool mbHasReflectionStage = false;
    StageRange mPasses[kPassCount];
};
