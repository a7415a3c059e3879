#pragma once

#include "BaseUtils/Containers/BUList.h"
#include "Engine/Graphics/Shadows/GRProjShadowCache.h"
#include "Engine/Graphics/Shadows/GRProjShadowCasterInfos.h"
#include "Platform/GX/GXTypes.h"

#include <span>

class GO3dObj;
class GRClippableEnv;
struct GXBounds;

/// The base of both shadow managers: how a shadow's cache is filled.
class GRProjShadowsMgrBC {
public:
    virtual ~GRProjShadowsMgrBC() = default;
    virtual void GenerateCache(GRProjShadowCache& cache, GRProjShadowCasterInfos& caster) = 0;
};

/// When a cache's levels stop holding.
class GRProjCachedShadowsMgrBC : public GRProjShadowsMgrBC {
public:
    /// Checks the levels against where the caster's sphere is now, and fills what is missing.
    void ProcessCache(GRProjShadowCache& cache, const BUSphere& sphere,
                      GRProjShadowCasterInfos& caster, float fL2Ratio);

    /// Drops the levels that the sphere has left, or whose environments are gone. Once a frame.
    static void VerifyCache(GRProjShadowCache& cache, const BUSphere& sphere, float fL2Ratio);
};

/// One shadow texture. Its record lies in the same block, after the texels.
struct GRRenderedShadowInfos : BUListNode<GRRenderedShadowInfos> {
    u8* mpuiTexData = nullptr;
    GXTexObj mRenderTexObj{}; ///< The whole rendered square.
    GXTexObj mProjTexObj{};   ///< The square that is projected, after the blur passes.
    u32 muiRenderTexDim = 0;
    u32 muiProjTexDim = 0;
    GXDigest mDigest{};       ///< Of the commands that last drew the texture.
    bool mbHasDigest = false; ///< False while the texture holds nothing that a digest stands for.
};

/// The console's part: the builds of the two cache levels, the shadow textures kept from frame to
/// frame in five sizes, and the drawing of cached triangles. Main thread only.
class GRProjShadowsMgrImp : public GRProjCachedShadowsMgrBC {
public:
    static constexpr u32 kTexLevels = 5;

    // The limits of one build.
    static constexpr u32 kMaxL2Tris = 12288;
    static constexpr u32 kMaxL2Verts = 16384;
    static constexpr u32 kMaxL1Tris = 3072;
    static constexpr u32 kMaxL1Verts = 4096;
    static constexpr u32 kL2ClipBufferBytes = 8192;

    /// The side of a level's rendered texture, in texels.
    static constexpr u32 GetRenderTexDim(u32 uiLevel) { return BUMin(512u >> uiLevel, 480u); }

    GRProjShadowsMgrImp() = default;
    GRProjShadowsMgrImp(const GRProjShadowsMgrImp&) = delete;
    GRProjShadowsMgrImp& operator=(const GRProjShadowsMgrImp&) = delete;
    ~GRProjShadowsMgrImp() override;

    void GenerateCache(GRProjShadowCache& cache, GRProjShadowCasterInfos& caster) override;

    /// Frees the oldest textures of each level beyond this frame's need, and starts reusing the
    /// rest from the newest.
    void TrimRenderedShadows(const u32 (&puiNeeded)[kTexLevels]);

    /// Draws the objects from the caster's view into a texture of its level, blurred that many
    /// times, and points the caster at it. With groups, each object brings its group along.
    /// The texture is kept as it is when the commands that would draw it, and all that they read,
    /// are those that drew it last.
    void RenderObjsToTexture(GRProjShadowCasterInfos& caster, std::span<GO3dObj* const> objects,
                             GXProjectionType eProjection, bool bWithGroups, u32 uiBlurLevel);

    /// Draws cached triangles, their positions indexed, through the ring. Skipped if the ring has
    /// no room this frame.
    static void DrawCache(const u16* puiIndices, const GRProjShadowCacheL1Vtx* pVertices,
                          u32 uiTriCount, u32 uiVertexCount);

    [[nodiscard]] u32 GetRenderedShadowsCount(u32 uiLevel) const
    {
        return mpuiRenderedShadowsCount[uiLevel];
    }

    /// Off, every texture is drawn anew each time; for the tests that compare the two.
    bool mbKeepsUnchangedShadows = true;
    /// Off, a blurred texture is cleared, copied and blurred whole, not only where its casters
    /// can reach; for the tests that compare the two.
    bool mbBoundsShadowTextures = true;
    u32 muiShadowsDrawn = 0; ///< Textures drawn, and kept as they were, since the start.
    u32 muiShadowsKept = 0;

protected:
    [[nodiscard]] GRRenderedShadowInfos& TakeRenderedShadow(u32 uiLevel);

    BUList<GRRenderedShadowInfos> mpRenderedShadowsList[kTexLevels];
    GRRenderedShadowInfos* mppCurRenderedShadow[kTexLevels] = {};
    u32 mpuiRenderedShadowsCount[kTexLevels] = {};
    RZTexture* mpRezTex = nullptr; ///< The drop-down texture held between Begin and EndReceiver.
    bool mbTwoSided = false;

private:
    class CacheBuilder;

    struct DrawRequest {
        const GRProjShadowCasterInfos& caster;
        std::span<GO3dObj* const> objects;
        GXProjectionType eProjection;
        bool bWithGroups;
        u32 uiBlurLevel;
    };

    /// Weighed in a capture, or carried out.
    void DrawObjsToTexture(GRRenderedShadowInfos& record, const DrawRequest& request,
                           bool bWeighed = false) const;
    static void RenderObjToTexture(GO3dObj& obj, bool bWithGroups);
    /// Blurs that many times; the first pass shades only the texels given, if any, and leaves the
    /// others at the clear's zero.
    static void BlurObjInTexture(GRRenderedShadowInfos& record, u32 uiBlurLevel,
                                 const GXBounds* pFirstBlurred);
};

class GRProjShadowsMgr : public GRProjShadowsMgrImp {};
