// The stages that do more than colour a surface: environment maps, the distortion of the frame
// behind a surface, an emissive map and a rim light.

#include "Engine/Animation/ANMaterialAnimResult.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Graphics/GRVertexFormat.h"
#include "Engine/Graphics/Materials/wii/GRMaterialCombiner.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Resources/RZTexture.h"

#include <algorithm>

namespace {

/// Where the frame copy is sampled from, and where a surface's normals are turned into its view.
constexpr u32 kScreenMatrix = GX_TEXMTX1;
constexpr u32 kNormalViewMatrix = GX_TEXMTX2;
constexpr u32 kRimViewMatrix = GX_TEXMTX0;

/// Rows of a 3 × 4 matrix for the GPU, from one that works on row vectors.
BUMatrix ForGPU(const BUMatrix& rowVectors)
{
    return rowVectors.Transposed();
}

} // namespace

// Each call takes the next free slot and returns its id for the coordinate to refer to. The slots
// are not reused within the draw, because the GPU reads the matrices only when it draws.
u32 GRMaterialCombiner::LoadPostMatrix(const float (*pRows)[4])
{
    const u32 uiMatrix = muiCurPostMtx;
    muiCurPostMtx += GX_ROWS_PER_MATRIX;
    gpRSMgrPtr->LoadTexMtxImm(pRows, uiMatrix, GX_MTX3x4);
    return uiMatrix;
}

// Makes a coordinate in two steps: the source goes through uiMatrix, is made unit length if asked,
// and then goes through the post matrix. When all coordinates are taken it returns
// GX_TEXCOORD_NULL and sets nothing.
GXTexCoordID GRMaterialCombiner::AddCoord2(GXTexGenSrc source, u32 uiMatrix, bool bNormalize,
                                           u32 uiPostMatrix)
{
    if (muiCurTexGen == GX_MAX_TEXCOORD)
        return GX_TEXCOORD_NULL;
    const auto coord = GXTexCoordID(muiCurTexGen++);
    gpRSMgrPtr->SetTexCoordGen2(coord, GX_TG_MTX3x4, source, uiMatrix, bNormalize, uiPostMatrix);
    return coord;
}

// The count goes on past the limit, but the id stops at the last stage: with four stages, a fifth
// call returns the fourth again. The id stays valid for the GX calls, though it is then shared.
GXIndTexStageID GRMaterialCombiner::TakeIndirectStage()
{
    return GXIndTexStageID(BUMin<u32>(muiCurIndStage++, GX_MAX_INDTEXSTAGE - 1));
}

// Works like TakeIndirectStage, over the matrices GX_ITM_0 to GX_ITM_2, so a fourth call gets
// GX_ITM_2 again.
GXIndTexMtxID GRMaterialCombiner::TakeIndirectMatrix()
{
    return GXIndTexMtxID(GX_ITM_0 + BUMin<u32>(muiCurIndMtx++, GX_ITM_2 - GX_ITM_0));
}

// Looks up the mesh's normal in two paraboloid pictures, held as the two maps of one texture. The
// first stage draws one, and the second lays the other over it by that picture's alpha.
void GRMaterialCombiner::SetupParaboloidMap(GRTexture* pTexture)
{
    // Seen from behind, the second paraboloid comes first.
    const GRCamera* pCam = mParams.pCam;
    const bool bFlip = pCam && pCam->mViewMatrix.m[2][2] > 0.0f;
    // The third row is the divisor, so s is 0.5 + 0.5x / (1 - z) in front and 0.5 - 0.5x / (1 + z)
    // behind. The normal (0, 0, -1) falls in the middle of the front picture and (1, 0, 0) on its
    // edge, at s = 1. Each picture thus serves the half of the directions that the other stretches
    // without end.
    const float kFront[3][4] = {{-0.5f, 0, 0.5f, -0.5f}, {0, -0.5f, 0.5f, -0.5f}, {0, 0, 1, -1}};
    const float kBack[3][4] = {{-0.5f, 0, 0.5f, 0.5f}, {0, -0.5f, 0.5f, 0.5f}, {0, 0, 1, 1}};

    const Inputs front = {AddCoord2(GX_TG_NRM, GX_IDENTITY, false, LoadPostMatrix(kFront)),
                          AddMap(pTexture, false, kTextureAdressing_Clamp)};
    const Inputs back = {AddCoord2(GX_TG_NRM, GX_IDENTITY, false, LoadPostMatrix(kBack)),
                         AddMap(pTexture, true, kTextureAdressing_Clamp)};
    AddStage({.d = GX_CC_TEXC}, kAlphaOne, bFlip ? back : front);
    // Halving waits for this stage, so that it is applied once to the mix of both pictures.
    AddStage(HalvedForBloom(GXColorCombiner{.a = GX_CC_CPREV, .b = GX_CC_TEXC, .c = GX_CC_TEXA}),
             kAlphaOne, bFlip ? front : back);
}

// Prepares what both distortions share: the frame copy as a map, and a stage that computes the
// surface's screen position for the next stage to add its offset to. That stage must follow
// directly, because the GPU adds only to the coordinate of the stage just before. The camera must
// be set; both callers test it.
GXTexCoordID GRMaterialCombiner::SetupDistortionCommon(float fStrength, bool bWorldView)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    const GRCamera& cam = *mParams.pCam;
    const GXTexMapID frame = AddMap(&gpGraphicsMgrPtr->mRenderPostEffects.mLinearFBTexObj, true);

    // The camera's matrix places it in the world, so its inverse leads into view space. A mesh
    // without a world matrix is already in world space.
    const BUMatrix view = cam.mViewMatrix.Inverted();
    BUMatrix worldView = mParams.pMatWorld ? *mParams.pMatWorld * view : view;
    BUMatrix toClip = worldView * cam.mProjMatrix;
    // The depth is not needed, so its column takes the w that the position is divided by.
    for (auto& row : toClip.m)
        row[2] = row[3];
    // Divided by its third component, the coordinate is the screen position pulled towards the
    // middle by 1 - s.
    const float fPull = 1.0f - fStrength;
    BUMatrix toScreen = BUMatrix::Identity();
    // After the division by -w, s is 0.5 + 0.5 × pull × x / w, and t the same with its sign
    // turned, since t runs down the screen.
    toScreen.m[0][0] = -0.5f * fPull;
    toScreen.m[1][1] = 0.5f * fPull;
    toScreen.m[2][0] = -0.5f;
    toScreen.m[2][1] = -0.5f;
    toScreen.m[2][2] = -1.0f;
    state.LoadTexMtxImm(ForGPU(toClip * toScreen).m, kScreenMatrix, GX_MTX3x4);
    if (bWorldView) {
        // Normals are directions, so the mesh's position must not move them.
        worldView.Trans() = kvZero;
        state.LoadTexMtxImm(ForGPU(worldView).m, kNormalViewMatrix, GX_MTX3x4);
    }

    const GXTexCoordID coord = AddCoord(GX_TG_MTX3x4, GX_TG_POS, kScreenMatrix);
    const GXIndTexStageID indirect = TakeIndirectStage();
    state.SetIndTexOrder(indirect, coord, frame);
    state.SetIndTexCoordScale(indirect, GX_ITS_1, GX_ITS_1);
    if (muiCurTevStage < GX_MAX_TEVSTAGE) {
        // The matrix is off, so the sampled frame shifts nothing here. The stage passes its plain
        // coordinate on for the next one to add to.
        GXSetTevIndirect(GXTevStageID(muiCurTevStage), indirect, GX_ITF_8, GX_ITB_NONE, GX_ITM_OFF,
                         GX_ITW_OFF, GX_ITW_OFF, false, false, GX_ITBA_OFF);
        muiIndirectStages |= 1 << muiCurTevStage;
    }
    // The stage is there for its coordinate only and hands the colour on. As the first stage it
    // has no colour to keep, so it writes black.
    AddStage({.d = muiCurTevStage == 0 ? GX_CC_ZERO : GX_CC_CPREV}, kAlphaOne,
             {coord, GX_TEXMAP_NULL, GX_COLOR_NULL});
    // Kept for the caller, whose own stage samples the same map with the shifted coordinate.
    mDistortionFrame = frame;
    return coord;
}

// The shift shrinks with distance and grows with the camera's zoom: an index of 0.2 at distance 4
// and a projection scale of 1.5 gives 0.075. Distances below 1 count as 1, which bounds the
// strength near the camera and avoids a division by zero. The camera must be set.
float GRMaterialCombiner::DistortionStrength(float fIndex) const
{
    return fIndex / BUMax(mParams.fDistanceFromCam, 1.0f) * mParams.pCam->mProjMatrix.m[0][0];
}

// Projects the mesh's position into the reflection picture and shows it as an opaque layer.
// pMatReflection must be set whenever there is such a picture.
void GRMaterialCombiner::SetupReflectionTexture(GRTexture* pTexture)
{
    // The projection's fourth output is the divisor, so it takes the place of the depth.
    BUMatrix projection = *mParams.pMatReflection;
    for (auto& row : projection.m)
        row[2] = row[3];
    const BUMatrix rows = ForGPU(projection);
    gpRSMgrPtr->LoadTexMtxImm(rows.m, GX_TEXMTX0, GX_MTX3x4);
    const GXTexMapID map = AddMap(pTexture, false, kTextureAdressing_Clamp);
    AddStage(HalvedForBloom(GXColorCombiner{.d = GX_CC_TEXC}), kAlphaOne,
             {AddCoord(GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX0), map});
}

// Shows the frame behind the surface, shifted by offsets read from the stage's texture. Without a
// camera it adds no stage.
void GRMaterialCombiner::SetupDistortionTexture(const GRMaterialStage& stage, GRTexture* pTexture)
{
    if (!mParams.pCam)
        return;
    const float fStrength = DistortionStrength(stage.fDistortionIndex);
    const GXTexCoordID screen = SetupDistortionCommon(fStrength, false);
    const Inputs offsets = {SetupTextureCoordGen(stage.uiUVIndex),
                            AddMap(pTexture, true, stage.uiUVAddress)};

    // The halved entries and the exponent of 1 make the factor equal to the strength: 0.5 × 0.1 ×
    // 2 is 0.1.
    const float rows[2][3] = {{0.5f * fStrength, 0, 0}, {0, 0.5f * fStrength, 0}};
    const GXIndTexMtxID matrix = TakeIndirectMatrix();
    GXSetIndTexMtx(matrix, rows, 1);
    const GXIndTexStageID indirect = TakeIndirectStage();
    gpRSMgrPtr->SetIndTexOrder(indirect, offsets.coord, offsets.map);
    gpRSMgrPtr->SetIndTexCoordScale(indirect, GX_ITS_1, GX_ITS_1);
    if (muiCurTevStage < GX_MAX_TEVSTAGE) {
        // The bias centres both offsets, so a texture value of 128 shifts nothing. GX_ITW_0 drops
        // this stage's own coordinate and the sum starts from the previous stage's; otherwise the
        // screen position would count twice.
        GXSetTevIndirect(GXTevStageID(muiCurTevStage), indirect, GX_ITF_8, GX_ITB_ST, matrix,
                         GX_ITW_0, GX_ITW_0, true, false, GX_ITBA_OFF);
        muiIndirectStages |= 1 << muiCurTevStage;
    }
    AddStage(HalvedForBloom(GXColorCombiner{.d = GX_CC_TEXC}), kAlphaOne,
             {screen, mDistortionFrame, GX_COLOR_NULL});
}

// Mixes the frame behind the surface into its colour, shifted along the view-space normal. No
// offset texture is needed, as the normal's coordinate is itself the offset.
void GRMaterialCombiner::SetupDistortionNormals()
{
    if (!mParams.pCam)
        return;
    const float fStrength = DistortionStrength(mParams.fDistortionIndex);
    const GXTexCoordID screen = SetupDistortionCommon(fStrength, true);
    // The third row gives a divisor of 1, so the coordinate is a plain shift. At a strength of
    // 0.1, a normal pointing right gives 0.05, which is just the margin left by the pull; y is
    // negated because t runs down.
    const float rows[3][4] = {
        {0.5f * fStrength, 0, 0, 0}, {0, -0.5f * fStrength, 0, 0}, {0, 0, 0, 1}};
    // The normal is made unit length before it is scaled, so a scaled mesh does not distort more.
    const GXTexCoordID normal = AddCoord2(GX_TG_NRM, kNormalViewMatrix, true, LoadPostMatrix(rows));
    static_cast<void>(screen);

    const u8 a = BUUnitToByte(mParams.fDistortionAlpha);
    // The multiplication copies the byte into red, green and blue: 0x80 becomes 0x80808000.
    SelectKonstColor(AssignColorConstant(0x01010100u * a, kRGB));
    const GXIndTexStageID indirect = TakeIndirectStage();
    gpRSMgrPtr->SetIndTexOrder(indirect, normal, mDistortionFrame);
    gpRSMgrPtr->SetIndTexCoordScale(indirect, GX_ITS_1, GX_ITS_1);
    if (muiCurTevStage < GX_MAX_TEVSTAGE) {
        // The previous stage's coordinate is added to this one's, so the normal shifts the screen
        // position without that being an input here.
        GXSetTevIndirect(GXTevStageID(muiCurTevStage), indirect, GX_ITF_8, GX_ITB_NONE, GX_ITM_OFF,
                         GX_ITW_OFF, GX_ITW_OFF, true, false, GX_ITBA_OFF);
        muiIndirectStages |= 1 << muiCurTevStage;
    }
    AddStage({.a = GX_CC_CPREV, .b = GX_CC_TEXC, .c = GX_CC_KONST}, kAlphaOne,
             {normal, mDistortionFrame, GX_COLOR_NULL});
}

// Adds a glow to the surface: texture, vertex colour, mask and factor as far as they are set, then
// a flat emissive colour. The surface waits in the previous register while the glow is built in
// register 0, and its alpha is kept.
void GRMaterialCombiner::SetupEmissiveMap()
{
    GRTexture* pTexture = nullptr;
    if (RZTexture* pResource = mMaterial.mpEmissiveMapTexRez) {
        pTexture = GetTexture(pResource);
        if (!pTexture)
            return; // It has a map that is not there yet: nothing glows.
    }
    const ANMaterialAnimResult* pAnim = mParams.pAnimRes;
    const bool bAnimated = pAnim && (pAnim->uiFlags & kMatAnimResult_EmissiveFactor);
    // Only the animated factor is held to 0 to 1 here. A factor of exactly 1 needs no constant.
    const float k =
        bAnimated ? std::clamp(pAnim->fEmissiveFactor, 0.0f, 1.0f) : mMaterial.mfEmissiveFactor;
    const bool bFactor = k != 1.0f;
    const bool bVertex = mMaterial.muiEmissiveUseVtxCol != 0;

    Inputs texture;
    if (pTexture) {
        texture.coord = SetupTextureCoordGen(mMaterial.muiEmissiveTexCoord);
        texture.map = AddMap(pTexture, false, mMaterial.muiEmissiveTexAddr);
    }
    const GXTevColorArg t = pTexture ? GX_CC_TEXC : GX_CC_ONE;
    Inputs mask;
    GXTevSwapSel maskSwap = GX_TEV_SWAP0;
    if (GRTexture* pMask = GetTexture(mMaterial.mpEmissiveMaskTexRez)) {
        mask.coord = SetupTextureCoordGen(mMaterial.muiEmissiveMaskCoord);
        mask.map = AddMap(pMask, false, mMaterial.muiEmissiveMaskAddr);
        maskSwap = MaskSwap(mMaterial.muiEmissiveMaskComponent);
    }
    const bool bMask = mask.map != GX_TEXMAP_NULL;

    // The factor is halved under bloom only where nothing else is.
    const bool bHalveFactor = mbBloom && !bVertex;
    // Must be called right before the stage that uses the factor. A k of 0.8 under bloom is 0.4,
    // or 102, and fills the constant with 0x66666600; values over 255 are cut off.
    const auto selectFactor = [&] {
        const float fFactor = bHalveFactor ? 0.5f * k : k;
        const u32 v = BUMin<u32>(BUFloatToInt<u32>(255.0f * fFactor), 255);
        SelectKonstColor(AssignColorConstant(0x01010100u * v, kRGB));
    };
    // The swap belongs to the stage's texture input, so it has to be set here even though the
    // stage leaves alpha as it is.
    GXAlphaCombiner maskAlpha = kKeepAlpha;
    maskAlpha.texSwap = maskSwap;

    // Texture and factor fit in one product, which is added to the surface in the same stage.
    if (!bVertex && !bMask) {
        if (bFactor)
            selectFactor();
        const GXTevColorArg c = bFactor ? GX_CC_KONST : (mbBloom ? GX_CC_HALF : GX_CC_ONE);
        AddStage({.b = t, .c = c, .d = GX_CC_CPREV}, kKeepAlpha, texture);
    } else {
        // C0 holds the glow before its mask and factor.
        Inputs first = texture;
        if (bVertex) {
            first.channel = GX_COLOR0A0;
            // Vertex colour is added to the texture, not multiplied. The sum leaves no room for
            // the factor, which has to wait for a later stage.
            AddStage(HalvedForBloom(GXColorCombiner{.a = t, .d = GX_CC_RASC, .out = GX_TEVREG0}),
                     kKeepAlpha, first);
        } else if (bFactor) {
            selectFactor();
            AddStage({.b = t, .c = GX_CC_KONST, .out = GX_TEVREG0}, kKeepAlpha, first);
        } else {
            AddStage(HalvedForBloom(GXColorCombiner{.a = t, .out = GX_TEVREG0}), kKeepAlpha, first);
        }
        // With vertex colour, mask and factor, 0.2 + 0.4 gives 0.6 in register 0, a mask of 0.5
        // leaves 0.3 there, and a factor of 0.5 adds 0.15 to the surface. Without a waiting
        // factor, the mask's stage adds to the surface itself.
        const bool bFactorLast = bFactor && bVertex;
        if (bMask) {
            const GXTevRegID out = bFactorLast ? GX_TEVREG0 : GX_TEVPREV;
            const GXTevColorArg d = bFactorLast ? GX_CC_ZERO : GX_CC_CPREV;
            AddStage({.b = GX_CC_C0, .c = GX_CC_TEXA, .d = d, .out = out}, maskAlpha, mask);
        }
        if (bFactorLast || (!bMask && !bFactor)) {
            if (bFactorLast)
                selectFactor();
            AddStage({.b = GX_CC_C0, .c = bFactorLast ? GX_CC_KONST : GX_CC_ONE, .d = GX_CC_CPREV},
                     kKeepAlpha);
        }
    }

    // The flat colour is added whole; neither mask nor factor changes it.
    SelectKonstColor(
        AssignColorConstant(HalvedForBloom(GXColor::FromRGBA(mMaterial.muiEmissiveColor)), kRGB));
    AddStage({.a = GX_CC_KONST, .d = GX_CC_CPREV}, kKeepAlpha);
}

// Lays a rim light over the surface, described by the stage entry just after the material's own
// ones. It adds nothing when that entry would lie beyond the array or its texture is not
// available.
void GRMaterialCombiner::SetupRimLightStage()
{
    if (mMaterial.muiNbStages >= GRMaterialImp::kMaxStages)
        return;
    const GRMaterialStage& rim = mMaterial.mpStages[mMaterial.muiNbStages];
    GRTexture* pTexture = GetTexture(rim.pTextureRez);
    if (!pTexture)
        return;

    const ANMaterialAnimResult* pAnim = mParams.pAnimRes;
    const bool bAnimated = pAnim && (pAnim->uiFlags & kMatAnimResult_RimLightColor);
    const bool bWhite =
        (mParams.iVertexFormat & kVtxFormat_ConstantColor) && mParams.uiDiffuseConst == kRGBA;
    const bool bVertexColor = (rim.uiStageFlags & kStageFlag_VertexColor) && !bWhite;
    const bool bVertexAlpha = (rim.uiStageFlags & kStageFlag_VertexAlpha) && !bWhite;
    const bool bLerp = rim.uiBlend == kCMStageBlend_Lerp;
    // A Lerp rim multiplies the surface, which is already halved for bloom. Halving the rim as
    // well would darken it twice.
    const bool bHalve = mbBloom && !bLerp;
    bool bConstant = (rim.uiStageFlags & kStageFlag_ConstantColor) || bAnimated;

    // The normal in view space, looked up in a sphere map.
    const float kSphere[3][4] = {{0.5f, 0, 0, 0.5f}, {0, -0.5f, 0, 0.5f}, {0, 0, 0, 1}};
    // A mesh without a world matrix is stored where it stands.
    BUMatrix normalView =
        mParams.pMatWorld ? *mParams.pMatWorld * gpRSMgrPtr->mViewMat : gpRSMgrPtr->mViewMat;
    normalView.Trans() = kvZero;
    gpRSMgrPtr->LoadTexMtxImm(ForGPU(normalView).m, kRimViewMatrix, GX_MTX3x4);
    const Inputs sphere = {AddCoord2(GX_TG_NRM, kRimViewMatrix, true, LoadPostMatrix(kSphere)),
                           AddMap(pTexture, false, kTextureAdressing_Clamp)};

    Inputs mask;
    GXAlphaCombiner maskAlpha = kKeepAlpha;
    if (GRTexture* pMask = GetTexture(rim.pMaskTextureRez)) {
        maskAlpha.texSwap = MaskSwap(rim.uiMaskComponent);
        const bool bAlphaPlane = maskAlpha.texSwap == GX_TEV_SWAP0 &&
                                 pMask->mTexHeader.uiTextureFormat == kCMWiiTextureFormat_CMPR_A;
        mask = {SetupTextureCoordGen(rim.uiMaskUVIndex),
                AddMap(pMask, bAlphaPlane, rim.uiMaskUVAddress)};
    }

    u32 uiKonst = 0;
    // Halving is done through the constant, so a rim without one gets a grey of 0.5. Clamping
    // comes after the halving: under bloom a colour of 1.6 is kept as 0.8, where clamping first
    // would leave 0.5.
    if (bConstant || bHalve) {
        BUVector4 vColor = bAnimated ? pAnim->vRimLightColor : rim.vColor;
        if (!bConstant)
            vColor = {0.5f, 0.5f, 0.5f, 1.0f};
        else if (bHalve)
            vColor *= 0.5f;
        const BUVector4 vClamped(BUMin(vColor.x, 1.0f), BUMin(vColor.y, 1.0f),
                                 BUMin(vColor.z, 1.0f), BUMin(vColor.w, 1.0f));
        uiKonst = AssignColorConstant(vClamped.ToRGBA(), kRGB);
        bConstant = true;
    }

    // Each stage multiplies C0 by one more factor; the last one lays it onto what is there.
    struct Factor {
        GXTevColorArg b, c;
        Inputs inputs;
        GXAlphaCombiner alpha = kKeepAlpha;
        bool bKonst = false;
    };
    // Five is the most that can be added below: texture, vertex colour, mask, vertex alpha and the
    // closing factor of Lerp. Another kind of factor needs a larger array.
    Factor factors[5];
    u32 uiCount = 0;
    const GXTevColorArg first = bConstant ? GX_CC_KONST : bVertexColor ? GX_CC_RASC : GX_CC_ONE;
    Inputs firstInputs = sphere;
    if (!bConstant && bVertexColor)
        firstInputs.channel = GX_COLOR0A0;
    factors[uiCount++] = {GX_CC_TEXC, first, firstInputs, kKeepAlpha, bConstant};
    // The texture's stage has one free input. If the constant takes it, vertex colour needs a
    // stage of its own.
    if (bVertexColor && bConstant)
        factors[uiCount++] = {GX_CC_C0, GX_CC_RASC, {.channel = GX_COLOR0A0}};
    if (mask.map != GX_TEXMAP_NULL)
        factors[uiCount++] = {GX_CC_C0, GX_CC_TEXA, mask, maskAlpha};
    if (bVertexAlpha)
        factors[uiCount++] = {GX_CC_C0, GX_CC_RASA, {.channel = GX_COLOR0A0}};
    if (bLerp && (bConstant || bVertexColor || bVertexAlpha))
        factors[uiCount++] = {GX_CC_C0, GX_CC_ONE};

    for (u32 i = 0; i < uiCount; ++i) {
        const Factor& f = factors[i];
        // The selection holds for the stage about to be added, so it is made only for the factor
        // that reads the constant.
        if (f.bKonst)
            SelectKonstColor(uiKonst);
        // Until the last factor the product stays in register 0, so the previous register still
        // holds the surface to be combined with.
        GXColorCombiner color{.b = f.b, .c = f.c, .out = GX_TEVREG0};
        if (i + 1 == uiCount) {
            color.out = GX_TEVPREV;
            // The surface's colour takes the place of the stage's own c, so a rim of 0.5 on a
            // surface of 0.6 gives 0.3.
            if (bLerp)
                color.c = GX_CC_CPREV;
            else {
                color.d = GX_CC_CPREV;
                // Sub takes the rim away from the surface; every other mode that gets here adds
                // it.
                color.op = rim.uiBlend == kCMStageBlend_Sub ? GX_TEV_SUB : GX_TEV_ADD;
            }
        }
        AddStage(color, f.alpha, f.inputs);
    }
}
