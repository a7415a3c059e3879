// A material's record, and the textures that it names.

#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/Graphics/GRVertexFormat.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Resources/RZFont.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTextStyle.h"
#include "Engine/Resources/RZTexture.h"

namespace {

constexpr u32 kNameSize = 64;
constexpr u32 kText3DSize = 96;
constexpr u32 kUVSetCount = 8;
constexpr u16 kVersion_NoHDROffset = 20;

// Both 0 and all ones mark a slot without a texture, and neither is looked up.
bool IsTextureName(u32 uiCRC)
{
    return uiCRC != 0 && uiCRC != 0xFFFFFFFF;
}

RZTexture* FindTexture(u32 uiCRC)
{
    return IsTextureName(uiCRC) ? gpResourceMgrPtr->GetResourceByCRC<RZTexture>(uiCRC) : nullptr;
}

// Maps 0 to 20 onto 0 to 0.5 and caps what lies above: 10 gives 0.25, and 50 gives 0.5 just as 20
// does.
float ReadDistortionIndex(BUByteReader& in)
{
    constexpr float kfMaxIndex = 20.0f;
    return 0.5f * BUMin(in.F32(), kfMaxIndex) / kfMaxIndex;
}

void ReadStage(BUByteReader& in, u16 uiVersion, GRMaterialStage& stage)
{
    in.Skip(kNameSize);
    const u32 uiTextureCRC = in.U32();
    stage.pTextureRez = FindTexture(uiTextureCRC);
    stage.vColor = ReadVector4(in);
    // Version 20 stores one float, an amount over 1, and no offset: 0.5 becomes a scale of 1.5 and
    // an offset of 0. Other versions store both values.
    stage.vHDRScaleAndOffset =
        uiVersion == kVersion_NoHDROffset ? BUVector2{1.0f + in.F32(), 0.0f} : ReadVector2(in);
    stage.uiBlend = in.Read<CMStageBlends_e>();
    stage.uiUVAddress = in.U8();
    stage.uiUVIndex = in.U8();
    in.Skip(1);
    stage.uiStageFlags = CMStageFlags_e(in.U32());
    stage.pMaskTextureRez = FindTexture(in.U32());
    stage.uiMaskUVAddress = in.U8();
    stage.uiMaskUVIndex = in.U8();
    stage.uiMaskComponent = in.U8();
    in.Skip(1);
    // The ID is read in every case to keep the reader in step, but kept only for a stage that
    // names no texture. The test is on the name, so a named texture that was not found still rules
    // it out.
    if (const u32 uiCubeMapTypeID = in.U32(); !IsTextureName(uiTextureCRC))
        stage.uiCubeMapTypeID = uiCubeMapTypeID;
    stage.fDistortionIndex = ReadDistortionIndex(in);
    // The base coordinate set must be 0 to 7 in every stage; the mask's matters only when the mask
    // texture was found.
    in.Require(stage.uiUVIndex < kUVSetCount &&
               (!stage.pMaskTextureRez || stage.uiMaskUVIndex < kUVSetCount));
}

} // namespace

// Reads the fields in their stored order and checks the stage count before any stage is read. On
// failure the textures already found stay in their fields, where the destructor releases them.
bool GRMaterialImp::Load(BUByteReader& in, u16 uiVersion)
{
    muiEXFlags = in.U32();
    in.Skip(kNameSize);
    muiFlags = CMMaterialFlags_e(in.U32());
    const u8 uiStageCount = in.U8();
    muiAlphaRef = in.U8();
    muiLightMapTexCoord = in.U8();
    muiNbFurPasses = in.U8();
    mfDistortionAlpha = in.F32();
    mfDistortionIndex = ReadDistortionIndex(in);
    mfFurHeight = in.F32();
    mEdgeExtrusionColor = GXColor::FromRGBA(in.U32());
    mfEdgeExtrusionThickness = in.F32();
    mfEdgeExtrusionBias = in.F32();
    mpCellShadingTextureRez = FindTexture(in.U32());
    mpLightMapTextureRez = FindTexture(in.U32());
    mpEmissiveMapTexRez = FindTexture(in.U32());
    mpEmissiveMaskTexRez = FindTexture(in.U32());
    mfEmissiveFactor = in.F32();
    // The order of this list is the order of the bytes in the record.
    for (u8* pField : {&muiReflectionPlaneIndex, &muiEmissiveUseVtxCol, &muiEmissiveTexAddr,
                       &muiEmissiveTexCoord, &muiEmissiveMaskAddr, &muiEmissiveMaskCoord,
                       &muiEmissiveMaskComponent})
        *pField = in.U8();
    in.Skip(1);
    const BUByteReader text(in.Bytes(kText3DSize));
    mfDecalLayerPercent = in.F32();
    muiEmissiveColor = in.U32();

    in.Require(!(muiFlags & kMaterialFlag_LightMap) || muiLightMapTexCoord < kUVSetCount);
    in.Require(!HasEmissiveMap() ||
               (muiEmissiveTexCoord < kUVSetCount && muiEmissiveMaskCoord < kUVSetCount));
    // A rim-lit material needs at least one stage, since the rim stage is taken off the count
    // below and 0 less 1 would wrap.
    in.Require(uiStageCount <= kMaxStages && (uiStageCount > 0 || !HasRimLighting()));
    for (u32 i = 0; in.Ok() && i < uiStageCount; ++i)
        ReadStage(in, uiVersion, mpStages[i]);
    if (!in.Ok())
        return BUFail("a material is cut short, or has a bad stage count or coordinate set");

    // The rim stage is the last one read. Of 4 stages read, 3 are counted and the rim stage stays
    // at mpStages[3].
    muiNbStages = uiStageCount - HasRimLighting();
    if (muiFlags & kMaterialFlag_Text3D) {
        LoadText3D(text);
        // Has to follow the stages and the text style, because it replaces the alpha reference and
        // the first stage's blend that the record gave.
        AdoptFontState();
    }
    return true;
}

void GRMaterialImp::LoadText3D(BUByteReader in)
{
    // The stored offsets are passed over; FillText3DDataInfos works them out from the vertex
    // format.
    constexpr u32 kOffsetsSize = 16;

    mpText3D = BUMakeOwned<CMMaterialText3DDataWii>();
    mpText3D->uiStringID = gpHUDMgrPtr->FindStringInAnyPackage(in.U32());
    RZTextStyle* pStyle = gpResourceMgrPtr->GetResourceByCRC<RZTextStyle>(in.U32());
    mpText3D->uiStyleID = pStyle ? pStyle->GetHandle() : kResourceHandleInvalid;
    SetTextStyle(pStyle);
    // The lookup's reference is given up only after the handle has been read and the style handed
    // over.
    RZSafeRelease(pStyle);

    mpTextInfo->Dimension = mpText3D->vDim = ReadVector2(in);
    mpText3D->vRightDir = ReadVector3(in);
    mpText3D->vDownDir = ReadVector3(in);
    in.Skip(kOffsetsSize);
    mpText3D->uiTexCoordIdx = in.U8();
    in.Align(sizeof(u32));
    mpTextInfo->uiFlags = MaterialTextFlags_e(in.U32());
    mpTextInfo->vTextScale = ReadVector2(in);
    // Braces fix the reading order, horizontal first; function arguments would leave it open.
    mpTextInfo->alignment = {in.Read<HUDHAligns_e>(), in.Read<HUDVAligns_e>()};
    mpTextInfo->vDefaultColor = ReadVector4(in);
}

void GRMaterialImp::FillText3DDataInfos(s32 iVtxFmt, u32, u8*)
{
    constexpr u32 kListCommandSize = 4;
    if (!mpText3D)
        return;
    // With a vertex stride of 20 the vertex offsets run 0, 20, 40; with an index stride of 8 the
    // index offsets run 4, 12, 20, since the list begins with a 4-byte command.
    for (u32 k = 0; k < std::size(mpText3D->uiVtxOffsets); ++k) {
        mpText3D->uiVtxOffsets[k] = static_cast<u16>(k * CalculateStride(iVtxFmt));
        mpText3D->uiIdxOffsets[k] =
            static_cast<u16>(kListCommandSize + k * CalculateIdxStride(iVtxFmt));
    }
}

void GRMaterialImp::AdoptFontState()
{
    // Without a style or a font the record's own alpha reference and blend stand.
    const RZFont* pFont = mpTextInfo->pStyle ? mpTextInfo->pStyle->mpRefFont : nullptr;
    if (!pFont)
        return;
    muiAlphaRef = static_cast<u8>(pFont->muiAlphaTestRef);
    mpStages[0].uiBlend =
        pFont->mbIsRenderStateAlphaTesting ? kCMStageBlend_Replace : kCMStageBlend_Lerp;
}

// Calls visit once for each filled slot, so a texture used by two slots is visited twice. Taking
// and releasing through it therefore balance slot by slot.
void GRMaterialImp::ForEachTexture(auto visit, u32 uiStageCount, bool bStagesFirst) const
{
    const auto visitPresent = [&](std::initializer_list<RZTexture*> textures) {
        for (RZTexture* pTexture : textures) {
            if (pTexture)
                visit(pTexture);
        }
    };
    const auto visitStages = [&] {
        for (const GRMaterialStage& stage : std::span(mpStages, uiStageCount))
            visitPresent({stage.pTextureRez, stage.pMaskTextureRez});
    };
    // Textures are given up in the reverse order of their taking.
    if (bStagesFirst) {
        visitStages();
        visitPresent({mpLightMapTextureRez, mpEmissiveMapTexRez, mpEmissiveMaskTexRez,
                      mpCellShadingTextureRez});
        return;
    }
    visitPresent(
        {mpCellShadingTextureRez, mpLightMapTextureRez, mpEmissiveMapTexRez, mpEmissiveMaskTexRez});
    visitStages();
}

GRMaterialImp::~GRMaterialImp()
{
    // Gives back the reference that FindTexture obtained for each slot.
    ForEachTexture([](RZTexture* pTexture) { pTexture->Release(); });
}

void GRMaterialImp::RequestSubResourcesLoad(RZResDiscardablePriority_e ePriority,
                                            bool bImmediateProcess)
{
    ForEachTexture([=](RZTexture* pTexture) {
        gpResourceMgrPtr->AcquireDiscardableData(pTexture, ePriority, bImmediateProcess);
    });
}

void GRMaterialImp::RequestSubResourcesUnload(bool bImmediateProcess)
{
    ForEachTexture(
        [=](RZTexture* pTexture) {
            gpResourceMgrPtr->ReleaseDiscardableData(pTexture, bImmediateProcess);
        },
        kMaxStages, true);
}

bool GRMaterialImp::IsAllResPreloaded() const
{
    // A material without textures counts as loaded, as nothing clears the flag.
    bool bAll = true;
    ForEachTexture([&](const RZTexture* pTexture) { bAll &= pTexture->IsResLoaded(false); },
                   muiNbStages);
    return bAll;
}

bool GRMaterialImp::IsDistortion() const
{
    u32 uiStageFlags = 0;
    for (const GRMaterialStage& stage : std::span(mpStages, muiNbStages))
        uiStageFlags |= stage.uiStageFlags;
    return (muiFlags & kMaterialFlag_Distortion) || (uiStageFlags & kStageFlag_Distortion);
}
