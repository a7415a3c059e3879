#pragma once

#include "BaseUtils/Math/BUMatrix.h"
#include "Engine/Graphics/GRRenderTypes.h"
#include "Engine/Graphics/wii/GRVertexBuffer_wii.h"
#include "Platform/Assert.h"
#include "Platform/GX/GX.h"

class GRCamera;
class GRTexture;

struct sChannelCtrlInfo {
    u8 EnableLighting = false;
    GXColorSrc AmbientSrc = GX_SRC_REG;
    GXColorSrc MatSrc = GX_SRC_REG;
    u32 LightMask = 0;
    GXDiffuseFn DiffuseFn = GX_DF_NONE;
    GXAttnFn AttnFn = GX_AF_NONE;
    u32 uiMatColor = 0xFFFFFFFF;
    u32 uiAmbColor = 0xFFFFFFFF;

    bool operator==(const sChannelCtrlInfo&) const = default;
};

struct sTEVStageInfo {
    GXTexCoordID Coord = GX_TEXCOORD_NULL;
    GXTexMapID Map = GX_TEXMAP_NULL;
    GXChannelID Color = GX_COLOR_NULL;
    u32 uiColorCalc = 0; ///< A whole register word.
    u32 uiAlphaCalc = 0;
};

struct sINDStageInfo {
    GXIndTexScale Scale_s = GX_ITS_1;
    GXIndTexScale Scale_t = GX_ITS_1;
    GXTexCoordID TexCoord = GX_TEXCOORD_NULL;
    GXTexMapID TexMap = GX_TEXMAP_NULL;
};

struct sTexCoordGenInfo {
    GXTexGenType texGenType = GX_TG_MTX2x4;
    GXTexGenSrc texGenSrc = GX_TG_TEX0;
    u32 uiMtxIndex = GX_IDENTITY;
    u8 bNormalize = false;
    u32 uiPostMtxIndex = GX_PTIDENTITY;

    bool operator==(const sTexCoordGenInfo&) const = default;
};

/// The mirror of the GPU's state, through which all drawing sets it: a setter sends nothing when
/// the GPU has the value already. Made by the graphics manager; main thread only.
///
/// The members are for reading. Code that changes mirrored state behind the cache's back calls
/// FlushEntireCache afterwards. Colours are 0xRRGGBBAA.
class GRRenderStateMgr {
public:
    /// Gives the cache its defaults; some of them reach the GPU only with FlushEntireCache.
    void Reset();

    /// Sends everything again but the matrices and the pixel format.
    void FlushEntireCache();

    /// The swap tables that materials expect: 1 to 3 exchange alpha with red, green and blue.
    static void SetUpSwapTables();

    // Transforms. Matrices are given as the engine has them, looking down +z.

    void SetCameraMatrix(const GRCamera* pCam, GXProjectionType type);

    /// A parallel projection is taken as it is, so its depth must run from -1 to 0 down -z.
    /// Without a matrix, x and y are pixels of the viewport and depth runs from 0 to 1.
    void SetProjMatrix(const BUMatrix* pMatrix, GXProjectionType type = GX_ORTHOGRAPHIC);

    /// In the form in which the GPU has it.
    void GetProjMatrix(BUMatrix& out, GXProjectionType& typeOut) const;

    /// From here on vertices are in world space.
    void SetViewMatrix(const BUMatrix& view);

    /// From here on vertices are in that object's space.
    void SetWorldMatrix(const BUMatrix& world, bool bNeedNormal);

    void SetCurrentMtx(GXPosNrmMtx matrix);

    /// The current one, in the form in which the GPU has it.
    void GetWorldViewMatrix(BUMatrix& out) const;

    /// For after a skinned mesh has overwritten the GPU's matrices.
    void RestoreWorldViewMatrices();

    void SetViewport(float fX, float fY, float fWidth, float fHeight, float fZNear, float fZFar);

    /// Writes the six arguments of SetViewport.
    void GetViewport(float* pfOut) const;

    /// Shifts the depth range, until the next bias or viewport.
    void SetZBias(float fBias);

    // Textures

    void SetTexture(const GXTexObj* pTexObj, GXTexMapID map, bool bForce);

    /// Image 1 is the second image, or the main one if there is no other. False for no texture.
    bool SetTexture(GRTexture* pTexture, GXTexMapID map, u32 uiImage,
                    TextureAdressings_e eAddressing);

    void SetNumTexGens(u32 uiCount);
    void SetTexCoordGen(GXTexCoordID coord, GXTexGenType type, GXTexGenSrc source, u32 uiMtxIndex)
    {
        SetTexCoordGen2(coord, type, source, uiMtxIndex, false, GX_PTIDENTITY);
    }
    void SetTexCoordGen2(GXTexCoordID coord, GXTexGenType type, GXTexGenSrc source, u32 uiMtxIndex,
                         u8 bNormalize, u32 uiPostMtxIndex);
    void LoadTexMtxImm(const float (*pRows)[4], u32 uiId, GXTexMtxType type)
    {
        GXLoadTexMtxImm(pRows, uiId, type);
    }

    // Colour channels. GX_COLOR0A0 and GX_COLOR1A1 stand for both of their halves.

    void SetNumChans(u32 uiCount);
    void SetChanCtrl(u32 uiChannel, u8 bEnableLighting, GXColorSrc ambientSrc, GXColorSrc matSrc,
                     u32 uiLightMask, GXDiffuseFn diffuseFn, GXAttnFn attnFn);
    void SetChanMatColor(u32 uiChannel, u32 uiColor);
    void SetChanAmbColor(u32 uiChannel, u32 uiColor);

    // The combiner

    void SetNumTevStages(u32 uiCount);
    void SetTevOrder(u32 uiStage, GXTexCoordID coord, GXTexMapID map, GXChannelID channel);

    /// As in `SetTevColorCalc(0, {.b = GX_CC_TEXC, .c = GX_CC_RASC})`.
    void SetTevColorCalc(u32 uiStage, const GXColorCombiner& calc)
    {
        BUAssert(uiStage < GX_MAX_TEVSTAGE);
        SetCombinerWord(mpTevStageInfo[uiStage].uiColorCalc, calc.Word(uiStage));
    }
    void SetTevAlphaCalc(u32 uiStage, const GXAlphaCombiner& calc)
    {
        BUAssert(uiStage < GX_MAX_TEVSTAGE);
        SetCombinerWord(mpTevStageInfo[uiStage].uiAlphaCalc, calc.Word(uiStage));
    }

    void SetNumIndStages(u32 uiCount);
    void SetIndTexCoordScale(GXIndTexStageID stage, GXIndTexScale scaleS, GXIndTexScale scaleT);
    void SetIndTexOrder(GXIndTexStageID stage, GXTexCoordID coord, GXTexMapID map);

    // Output

    void SetCullMode(GXCullMode mode);
    void SetBlendMode(GXBlendMode type, GXBlendFactor src, GXBlendFactor dst, GXLogicOp op);

    /// A value without a name changes nothing.
    void SetBlendMode(BlendMode_e eMode);

    /// Drops pixels of less alpha; 0 is no test.
    void SetAlphaRef(u32 uiAlphaRef);

    /// Depth can be written with the test off.
    void SetZMode(u8 bZEnable, GXCompare zFunc, u8 bZWriteEnable);

    void SetColorUpdate(u8 bUpdate);
    void SetAlphaUpdate(u8 bUpdate);
    void SetPixelFmt(GXPixelFmt pixelFormat, GXZFmt16 zFormat);

    /// On is the filter of the video mode.
    void SetCopyFilter(bool bOn);

    // Drawing

    void SetVtxDesc(s32 iVertexFormat, GXAttrType type);

    /// GXWrite the vertices between these two.
    void Begin(GXPrimitive primitive, GXVtxFmt format, u32 uiVertexCount)
    {
        GXBegin(primitive, format, static_cast<u16>(uiVertexCount));
    }
    void End() { mbCanUseFastCallDL = true; }

    void CallDisplayList(const void* pList, u32 uiSize);

    static constexpr u32 kChannelCount = GX_COLOR0A0;

    BUMatrix mProjMatTransposed{true};
    BUMatrix mViewMat{true}; ///< With z turned round, as the GPU looks down -z.
    BUMatrix mViewTransposed{true};
    BUMatrix mWorldViewTransposed{true};
    GXPosNrmMtx mCurrentMtx = GX_PNMTX0;
    GXProjectionType mProjType = GX_PERSPECTIVE;
    u32 muiTevStages = 1;
    u32 muiIndStages = 0;
    u32 muiNumChans = 1;
    u32 muiTexGens = 0;
    sChannelCtrlInfo mpChanCtrlInfo[kChannelCount];

    // No caller asks for these first values of the blend and the pixel format, so that the first
    // request is always sent.
    GXBlendMode mBlendType = GXBlendMode(4);
    GXBlendFactor mBlendSrcFactor = GX_BL_INVDSTALPHA;
    GXBlendFactor mBlendDstFactor = GX_BL_INVDSTALPHA;
    GXLogicOp mBlendLogicOp = GXLogicOp(15);
    GXPixelFmt mPixelFormat = GXPixelFmt(7);
    GXZFmt16 mZFormat = GXZFmt16(3);

    u32 muiAlphaRef = 0;
    u8 mbZEnable = true;
    u8 mbZWriteEnable = true;
    GXCompare mZFunc = GX_LEQUAL;
    GXCullMode mCullMode = GX_CULL_BACK;
    sTEVStageInfo mpTevStageInfo[GX_MAX_TEVSTAGE];
    sINDStageInfo mpIndStageInfo[GX_MAX_INDTEXSTAGE];
    const GXTexObj* mppTextures[GX_MAX_TEXMAP] = {};
    s32 miVertexFormat = 0;
    GXAttrType muiVertexType = GX_DIRECT;
    u8 mbColorUpdate = true;
    u8 mbAlphaUpdate = true;
    sTexCoordGenInfo mpTexCoordGenInfos[GX_MAX_TEXCOORD];

    /// The graphics library holds back no state, so a list can be called without going through it.
    /// Whoever calls the library directly clears this.
    bool mbCanUseFastCallDL = false;

    float mfX = 0.0f, mfY = 0.0f, mfWidth = 0.0f, mfHeight = 0.0f, mfZNear = 0.0f, mfZFar = 0.0f;

private:
    void SetCombinerWord(u32& uiCached, u32 uiWord)
    {
        if (uiCached == uiWord)
            return;
        uiCached = uiWord;
        SendCombinerWord(uiWord);
        mbCanUseFastCallDL = false;
    }

    static void SendCombinerWord(u32 uiWord)
    {
        GXWrite(GX_NOP, GX_NOP, GX_NOP, GX_LOAD_BP_REG, uiWord);
    }

    void LoadProjection(const BUMatrix& rows, GXProjectionType type);
    void FlushStages();
    void SendChanCtrl(u32 uiChannel) const;
    void SendTexCoordGen(u32 uiCoord) const;
    void SendAlphaCompare() const;
    void SendVtxDesc() const;
};

inline GRRenderStateMgr* gpRSMgrPtr = nullptr;

/// The video mode in use: the graphics manager's adjusted copy of one of the console's.
inline GXRenderModeObj gRenderMode;
