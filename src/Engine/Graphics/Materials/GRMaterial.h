#pragma once

#include "API/APIPackageTypes.h"
#include "API/APIResourceTypes.h"
#include "API/HUDAlignment.h"
#include "BaseUtils/Containers/BUCRCTable.h"
#include "BaseUtils/Containers/BUOwned.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Graphics/GRDelayedDeletion.h"
#include "Engine/Graphics/Materials/GRMaterialAnimation.h"
#include "Engine/Graphics/Materials/GRMaterialRunTimeParams.h"
#include "Platform/GX/GXTypes.h"

class BUByteReader;
class GRMaterialCombiner;
class RZTextStyle;

/// How a text material sets its text.
struct MaterialText3DInfo {
    RZTextStyle* pStyle = nullptr; ///< Holds a usage.
    BUVector2 Dimension{};
    MaterialTextFlags_e uiFlags{};
    BUVector2 vTextScale{};
    HUDAlignment alignment;
    BUVector4 vDefaultColor{};
    float fOffsetX = 0.0f; ///< Where the text lies, as fractions of the rectangle.
    float fOffsetY = 0.0f;
};

/// A text material's string, and the rectangle of the mesh that it is printed on.
struct CMMaterialText3DDataWii {
    static constexpr u16 kNoOffset = 0xFFFF;

    StringHandle uiStringID;
    ResourceHandle uiStyleID;
    BUVector2 vDim;
    BUVector3 vRightDir;
    BUVector3 vDownDir;
    // Where the four corners of the mesh's rectangle lie in its vertices and in its display list,
    // in bytes; set once the mesh's vertex format is known.
    u16 uiVtxOffsets[4] = {kNoOffset, kNoOffset, kNoOffset, kNoOffset};
    u16 uiIdxOffsets[4] = {kNoOffset, kNoOffset, kNoOffset, kNoOffset};
    u8 uiTexCoordIdx;
};

/// One layer of a material. Its textures hold a usage each; an addressing of 1 clamps.
struct GRMaterialStage {
    CMStageFlags_e uiStageFlags{};
    CMStageBlends_e uiBlend = kCMStageBlend_Replace;
    u8 uiUVAddress = 0;
    u8 uiUVIndex = 0;
    RZTexture* pTextureRez = nullptr;
    BUVector4 vColor{};
    BUVector2 vHDRScaleAndOffset{};
    RZTexture* pMaskTextureRez = nullptr;
    u32 uiCubeMapTypeID = 0xFFFFFFFF;
    u8 uiMaskUVAddress = 0;
    u8 uiMaskUVIndex = 0;
    u8 uiMaskComponent = 0; ///< 'r', 'g', 'b' or 'a'.
    float fDistortionIndex = 0.0f;
};

/// The portable layer of a material: its animations and its text style.
class GRMaterialBC : public GRDelayedDeletion {
public:
    ~GRMaterialBC() override;

    /// Names are not kept.
    [[nodiscard]] const char* GetName() const { return ""; }

    /// 0xFFFFFFFF if there is none.
    [[nodiscard]] u32 FindMatAnimIndexFromCRC(u32 uiCRC) const
    {
        return mMatAnimCRCTable.FindID(uiCRC);
    }

    /// What is not a text style counts as none.
    void SetTextStyle(ResourceHandle hStyle);
    void SetTextStyle(RZTextStyle* pStyle);
    [[nodiscard]] const MaterialText3DInfo* GetTextInfo() const { return mpTextInfo.Get(); }

    BUHeapArray<GRMaterialAnimation> mppMatAnims;

protected:
    BUCRCTable<> mMatAnimCRCTable;
    BUOwned<MaterialText3DInfo> mpTextInfo;
};

/// The console layer of a material. Each Begin sets the GPU up for a draw, after the light manager
/// has set up the colour channels, and its End undoes what must not reach the next.
///
/// Reflection stages draw nothing here: this console has no reflection textures.
class GRMaterialImp : public GRMaterialBC {
public:
    static constexpr u32 kMaxStages = 4;

    ~GRMaterialImp() override;

    // The second-stage data of its textures.
    void RequestSubResourcesLoad(RZResDiscardablePriority_e ePriority, bool bImmediateProcess);
    void RequestSubResourcesUnload(bool bImmediateProcess);
    [[nodiscard]] bool IsAllResPreloaded() const;

    /// A material of no ordinary stage is opaque; the rim light's stage, stored after them, is not
    /// one of them.
    [[nodiscard]] bool IsOpaque() const
    {
        return muiNbStages == 0 || mpStages[0].uiBlend == kCMStageBlend_Replace;
    }
    [[nodiscard]] bool IsDistortion() const;
    [[nodiscard]] bool HasEmissiveMap() const { return muiFlags & kMaterialFlag_EmissiveMap; }
    [[nodiscard]] bool HasRimLighting() const { return muiFlags & kMaterialFlag_RimLight; }
    [[nodiscard]] u32 GetEXFlags() const { return muiEXFlags; }

    /// For a text material: its corners are the first four vertices of a mesh of that format,
    /// named in its display list after a 4-byte command.
    void FillText3DDataInfos(s32 iVtxFmt, u32, u8*);

    /// For the light manager (GRLightApplicationFlags_e): what those stages read, and what the
    /// passes read that need only its alpha.
    [[nodiscard]] u32 GetLightingFlags(u32 uiFirstStage, u32 uiStageCount) const;
    [[nodiscard]] u32 GetOutlineLightingFlags() const;

    /// Cuts the range of stages down to those that it has.
    void Begin(GRMaterialRunTimeParams& params);
    void End(const GRMaterialRunTimeParams& params);

    /// Writes depth alone, where the alpha test passes.
    void BeginZPass(s32 iVtxFmt, u32 uiDiffuseConst, float fOpacity,
                    const ANMaterialAnimResult* pAnimRes);
    void EndZPass();

    /// One colour, with the material's own alpha times `uiAlpha`.
    void BeginConstantColor(s32 iVtxFmt, u32 uiDiffuseConst, GXColor color, u8 uiAlpha,
                            const ANMaterialAnimResult* pAnimRes);
    void EndConstantColor() { CloseDraw(); }

    /// Draws back faces in the outline's colour.
    void BeginOutline(s32 iVtxFmt, u32 uiDiffuseConst, u8 uiAlpha,
                      const ANMaterialAnimResult* pAnimRes);
    void EndOutline();

    /// White, with the material's own alpha. It leaves alpha writes off.
    void BeginShadow(GRMaterialRunTimeParams& params);
    void EndShadow() { CloseDraw(); }

    /// For lines as the camera's edge filter describes them.
    static void BeginEdgesLineStrips(const GRCamera* pCam, const BUMatrix& world);
    static void EndEdgesLineStrips(const GRCamera* pCam, const BUMatrix& world);

    CMMaterialFlags_e muiFlags{};
    u32 muiEXFlags = 0;
    u8 muiNbStages = 0; ///< Without the rim light's, which follows them.
    u8 muiNbFurPasses = 0;
    u8 muiAlphaRef = 1;
    u8 muiReflectionPlaneIndex = 0;
    GRMaterialStage mpStages[kMaxStages];
    float mfDistortionAlpha = 0.0f;
    float mfDistortionIndex = 0.0f;
    float mfFurHeight = 0.0f;
    float mfDecalLayerPercent = 1.0f;
    GXColor mEdgeExtrusionColor{};
    float mfEdgeExtrusionThickness = 0.0f;
    float mfEdgeExtrusionBias = 0.0f;

    // Each texture holds a usage.
    RZTexture* mpCellShadingTextureRez = nullptr;
    RZTexture* mpLightMapTextureRez = nullptr;
    RZTexture* mpEmissiveMapTexRez = nullptr;
    RZTexture* mpEmissiveMaskTexRez = nullptr;

    u32 muiLightMapTexCoord = 0xFFFFFFFF;
    u8 muiEmissiveUseVtxCol = 0, muiEmissiveTexAddr = 0, muiEmissiveTexCoord = 0;
    u8 muiEmissiveMaskAddr = 0, muiEmissiveMaskCoord = 0, muiEmissiveMaskComponent = 0;
    u32 muiEmissiveColor = 0;
    float mfEmissiveFactor = 1.0f;

    BUOwned<CMMaterialText3DDataWii> mpText3D; ///< Only a text material has it.

    /// Blends or alpha-tests as its text's font asks. A style's font may load after the material,
    /// so this is done again whenever the text is drawn; without a font it does nothing.
    void AdoptFontState();

protected:
    [[nodiscard]] bool Load(BUByteReader& in, u16 uiVersion);

private:
    void LoadText3D(BUByteReader in);

    /// Visits those that it has.
    void ForEachTexture(auto visit, u32 uiStageCount = kMaxStages, bool bStagesFirst = false) const;

    [[nodiscard]] u32 GetAlphaRef(const ANMaterialAnimResult* pAnimRes) const;
    [[nodiscard]] bool SetsZMode() const;
    void OpenDraw(const GRMaterialCombiner& combiner, const ANMaterialAnimResult* pAnimRes);
    void CloseDraw();

    bool mbDrawOpen = false;
    bool mbFogSwitchedOff = false;

    // What the open draw uses.
    u8 muiCurTexGen = 0;
    u8 muiManualTexCoords = 0; ///< A bit for each coordinate.
    u16 muiIndirectStages = 0; ///< A bit for each combiner stage.
};

/// How a surface is drawn. All that store a material under one key share it: each loads, unloads
/// and releases it once, on any thread. Drawing is for the main thread.
class GRMaterial final : public GRMaterialImp {
public:
    BU_POOLED(GRMaterial, 16, 128, 64, kMemoryHeap_Main);

    static void StaticInitRegistry();
    static void StaticRelease();

    /// Null, with a reason, for a malformed chunk.
    [[nodiscard]] static GRMaterial* LoadMaterial(BUStream& stream, LDChunk& chunk, bool);

    /// Once all its owners have called this, the next load of its key reads it anew.
    static void UnloadMaterial_HACK_UNTIL_RZMaterial(GRMaterial* pMaterial);
    static void ReleaseMaterial(GRMaterial* pMaterial, bool bDelayedDeletion);

    const u64 mui64CRC;
    u16 muiUniqueID = 0;

private:
    explicit GRMaterial(u64 uiCRC) : mui64CRC(uiCRC) {}

    [[nodiscard]] static GRMaterial* Share(u64 uiCRC);
    [[nodiscard]] bool Load(LDChunk& chunk, BUStream& stream);

    // Guarded by the registry's lock.
    s32 miRefCount = 1;
    s32 miUnloadCount_HACK_UNTIL_RZMaterial = 0;
};
