#pragma once

#include "API/APIPostFXTypes.h"
#include "BaseUtils/Math/BURect.h"
#include "BaseUtils/Math/BUVector2.h"
#include "Platform/GX/GXTypes.h"

#include <span>

class GO3dObj;
class GRCamera;
struct GOPostFX_Params;
struct GXBounds;

/// One work texture of the post effects, in the shared block.
struct WiiPostFXBuffer {
    u8* puiBufferAddr = nullptr;
    GXTexObj texObj{};
    u32 uiTexSize = 0; ///< Bytes.
    GXTexFilter texFilter = GX_NEAR;
    GXTexFmt texFormat = GX_TF_RGBA8;
    u16 uiWidth = 0; ///< Texels, at a screen of 640 by 480.
    u16 uiHeight = 0;
    bool bFixedSize = false; ///< Else it follows the size of the viewport.
};

/// The bits of GRRenderPostEffects::muiDisabledFlags.
enum PostFxDisabledFlags_e : u32 {
    kPostFxDisabled_BloomDOF = 0x1,
    kPostFxDisabled_HeatHaze = 0x2,
    kPostFxDisabled_Colorization = 0x8,
    kPostFxDisabled_MotionBlur = 0x10,
    kPostFxDisabled_Halo = 0x40,
    kPostFxDisabled_EdgeDetect = 0x80,
    kPostFxDisabled_RadialBlur = 0x100,
};

/// Full-screen effects over what a render camera has drawn: distortion after the opaque pass, and
/// at the camera's end the effects its camera object asks for, in a fixed order. All of them work
/// in one block of the post-effect heap and never read the picture back to the CPU. Owned by the
/// graphics manager; main thread only. Sizes are pixels of the frame buffer.
class GRRenderPostEffects {
public:
    /// The buffers, by their use.
    enum Buffer_e : u32 {
        kBuffer_Frame,
        kBuffer_Depth,
        kBuffer_Half,
        kBuffer_Quarter,
        kBuffer_HaloGlow,
        kBuffer_HaloMask,
        kBuffer_Count
    };

    /// The value of muiLastEffectActive for bloom and depth of field, which share a pass.
    static constexpr u32 kLastEffect_BloomDOF = kPostFxFlag_Bloom | kPostFxFlag_DepthOfField;

    static constexpr u32 kBlockSize = 1920000;
    static constexpr u32 kGradientSize = 8192;

    GRRenderPostEffects() = default;
    GRRenderPostEffects(const GRRenderPostEffects&) = delete;
    GRRenderPostEffects& operator=(const GRRenderPostEffects&) = delete;
    ~GRRenderPostEffects();

    void Init();

    /// Follows the camera's rectangle.
    void Update(GRCamera* pCam);

    void RenderPostOpaqueEffects(GRCamera* pCam);
    void RenderPostEffects(GRCamera* pCam);

    // The GX calls of texture copies, for the renderer.
    static void WiiCopyTex(void* pDestination, bool bClear);
    static void WiiSetTexCopyDst(u16 uiWidth, u16 uiHeight, GXTexFmt format, bool bHalve);
    static void WiiSetTexCopySrc(u16 uiLeft, u16 uiTop, u16 uiWidth, u16 uiHeight);
    static void WiiSetNumChans(u32 uiCount);
    static void WiiBegin(GXPrimitive primitive, GXVtxFmt format, u16 uiVertexCount);

    [[nodiscard]] const WiiPostFXBuffer& GetBuffer(Buffer_e eBuffer) const
    {
        return mBuffers[eBuffer];
    }

    PostFx_RadialBlur mRadialBlurParams{};
    u8* mpuiRdBlurGrdt = nullptr; ///< The radial blur's gradient; that effect is off here.
    GXTexObj mRdBlurGrdt{};
    bool mbMotionBlurCalledOnce = false;
    u32 mpuiTextureOffsets[4] = {};
    GXTexObj mLinearFBTexObj{}; ///< The frame copy, filtered, for distorting materials.
    BUVector2 mGrainOffset{};
    u8* mpuiMem2Alloc = nullptr;
    WiiPostFXBuffer mBuffers[kBuffer_Count];
    u32 muiDisabledFlags = 0;
    /// The halo shades only what its glowing objects' draws can reach; the picture is the same.
    bool mbBoundsHalo = true;
    BURect mRenderRect{0.0f, 0.0f, 640.0f, 480.0f};
    /// The flag value of the effect that draws the camera's final picture, which it then mirrors
    /// when the camera asks for that; 0 leaves that to the mirror pass.
    u32 muiLastEffectActive = 0;

private:
    void InitBuffer(Buffer_e eBuffer, u32 uiOffset, GXTexFmt format, u16 uiWidth, u16 uiHeight,
                    GXTexFilter filter);
    void BuildTexObj(WiiPostFXBuffer& buffer, u16 uiWidth, u16 uiHeight) const;

    // Each effect says whether it drew the picture; one that was asked to mirror and did not
    // leaves the mirror to the mirror pass.
    bool RenderBloomAndDOF(GRCamera* pCam, bool bMirror);
    bool RenderGrain(GRCamera* pCam, bool bMirror);
    bool RenderHalo(GRCamera* pCam, std::span<GO3dObj*> glowing, std::span<GO3dObj*> hiding,
                    bool bMirror);
    void RenderMirror();
    void RenderDistortion(GRCamera* pCam);

    // The switched-off effects, which return at once.
    void RenderHeatHaze(GRCamera*) {}
    void RenderColorization(GRCamera*) {}
    void RenderRadialBlur(GRCamera*) {}
    void RenderEdgeDetect(GRCamera*) {}

    [[nodiscard]] u32 SelectLastEffect(const GRCamera& cam, const GOPostFX_Params& fx,
                                       bool bHalo) const;
    [[nodiscard]] bool CanRenderGrain(const GOPostFX_Params& fx) const;

    /// Copies the view rectangle, halved or not, into a buffer in its own format.
    void CopyInto(Buffer_e eBuffer, bool bHalve, bool bFilter, bool bClear) const;
    /// With an area, only those texels of the buffer are written.
    void CopyArea(Buffer_e eBuffer, u16 uiWidth, u16 uiHeight, bool bHalve, GXTexFmt format,
                  bool bFilter, bool bClear, const GXBounds* pArea = nullptr) const;
};
