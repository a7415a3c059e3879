#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Math/BUMatrix.h"
#include "BaseUtils/Math/BUShapes.h"
#include "BaseUtils/Math/BUVector2.h"
#include "Engine/DistanceFadeTransitionInfo.h"
#include "Engine/Graphics/Clipping/GRClippable.h"
#include "Engine/Graphics/GRDelayedDeletion.h"
#include "Platform/GX/GXEnums.h"

class BUByteReader;
class BUStream;
class LDChunk;
class RZTexture;

inline constexpr u32 kFoliageWindLayers = 10;

/// The record of a mesh placed in the world, as a library stores it.
struct CMFoliageWorld {
    static constexpr u32 kStoredSize = 76;

    u32 uiFlags, uiTextureCRC, uiLightMask, uiPrimCount;
    u32 uiMeshVertexCount, uiMeshIndexCount, uiVertexPerVB, uiAlphaRef;
    float fStartLODDist, fEndLODDist;
    BUSphere boundingSphere;
    float fShadowAtt, fWindApplyFactor, fWaveFrequency, fSqrFadeDist;
    u16 uiEnvIdxRadiositySrc, uiSysIdxRadiositySrc;
};

/// The record of a mesh that only instances place.
struct CMFoliageLocal {
    static constexpr u32 kStoredSize = 44;

    u32 uiFlags, uiTextureCRC, uiPrimCount, uiMeshVertexCount, uiMeshIndexCount, uiVertexPerVB;
    u32 uiAlphaRef;
    float fShadowAtt, fWindApplyFactor, fWaveFrequency;
    u32 uiInstancesUVStreamSize;
};

struct CMFoliageInstance {
    static constexpr u32 kStoredSize = 108;

    BUMatrix transform;
    u32 uiFoliageIndex, uiLightMask;
    float fStartLODDist, fEndLODDist;
    BUSphere boundingSphere;
    float fSqrFadeDist;
    u16 uiEnvIdxRadiositySrc, uiSysIdxRadiositySrc;
    u32 uiUVStreamOffset;
};

/// One mesh of quads: grass, a bush. Its display list draws the quads in order of importance, so
/// that fewer of them can be drawn from afar. Owned by its library; the texture holds a usage.
class GRFoliageBC : public GRClippableSphere {
public:
    GRFoliageBC();
    GRFoliageBC(const GRFoliageBC&) = delete;
    GRFoliageBC& operator=(const GRFoliageBC&) = delete;
    ~GRFoliageBC();

    /// The record, the texture and the two sway phases. False, with a reason, for a bad record.
    bool Load(LDChunk& chunk, BUStream& stream, bool bWorld, u32 uiPackageID);

    /// How many of its quads to draw at that distance.
    [[nodiscard]] u32 GetNbPrimToRender(float fDistance) const;
    [[nodiscard]] bool PackageIsPaused() const;
    void UpdateWind(float fDeltaT);

    u32 muiFoliageID = 0;
    u32 muiTexCRC = 0, muiFlags = 0, muiNbPrims = 0, muiAlphaRef = 0;
    float mfShadowAtt = 1.0f;
    RZTexture* mpTex = nullptr;
    u32 muiMeshVertexCount = 0, muiMeshIndexCount = 0, muiMeshBatchVertexCount = 0;
    u32 muiLastFrameUsed = 0;
    u32 muiLightMask = 0xFFFFFFFF;
    float mfStartLODDistance = 10000.0f, mfEndLODDistance = 10000.0f;
    float mfLODDistance = 0.0f;
    float mfCurrentWind1 = 0.0f, mfCurrentWind2 = 0.0f; ///< Sway phases, in radians.
    float mfWindFreq = 0.5f;
    float mfWindEffect = 0.0f;
    BUSphere mBoundingSphere{kvZero, 1.0f};
    u32 muiPackageID = 0;
    float mfSqrFadeDist = 10000.0f;
    DistanceFadeTransitionInfo mFadeInfos;

private:
    void LoadWorldRecord(const CMFoliageWorld& record);
    void LoadLocalRecord(const CMFoliageLocal& record);
};

/// The console part: the mesh's vertices and display list, and how the wind bends it. Each vertex
/// names one of ten layers, each of which the wind moves by its own power.
class GRFoliageImp : public GRFoliageBC {
public:
    ~GRFoliageImp();

    bool Load(LDChunk& chunk, BUStream& stream, bool bWorld, u32 uiPackageID);

    /// Loads a position matrix for each layer: the world moved along the wind.
    void SetupWindMatrices(const BUMatrix& world, BUVector2 vWindDir) const;

    /// The first quads of the list. Draws nothing without a texture, or when the ring cannot hold
    /// a shortened list.
    void Render(u32 uiPrimCount, GXTevScale lightingScale) const;

    float mpfWindPower[kFoliageWindLayers] = {};
    u8* mpuiIdxBuffer = nullptr; ///< Then the vertices, in one block.
    u8* mpuiVtxBuffer = nullptr;
    u32 muiIdxStride = 0; ///< Bytes of the list for each vertex.
    u32 muiVtxStride = 0;
    u32 muiIdxBufSize = 0; ///< Rounded up to 32.
    u32 muiVtxBufSize = 0;
    s32 miVtxFmt = 0;

private:
    bool LoadMesh(LDChunk& chunk, BUStream& stream);
    void FreeMesh();
};

class GRFoliage final : public GRFoliageImp {};

/// A local mesh placed in the world.
class GRFoliageInstance : public GRClippableSphere {
public:
    void SetInstanceInfo(const CMFoliageInstance& info, GRFoliage* pLocal, u32 uiPackageID);

    BUMatrix mTransform{true};
    GRFoliage* mpLocalFoliage = nullptr;
    u32 muiLightMask = 0xFFFFFFFF;
    float mfStartLODDistance = 10000.0f, mfEndLODDistance = 10000.0f;
    BUSphere mBoundingSphere{kvZero, 1.0f};
    u32 muiLastFrameUsed = 0;
    float mfSqrFadeDist = 1000.0f;
    DistanceFadeTransitionInfo mFadeInfos;
};

/// A package's foliage: meshes placed in the world, meshes placed only by instances, and the
/// instances. The package owns it, and hands it to delayed deletion. Loaded on the package's
/// thread; all else on the main thread.
class GRFoliageInfoBC : public GRDelayedDeletion {
public:
    static constexpr u32 kNotRegistered = 0xFFFFFFFF;

    ~GRFoliageInfoBC() override;

    /// False, with a reason, if a count, a record or a mesh does not hold together.
    bool Load(LDChunk& chunk, BUStream& stream, u32 uiPackageID);

    /// Enters or leaves the clip tree with all that is placed in the world.
    void Register();
    void Unregister();
    void SetRenderCamMask(u32 uiMask);

    /// Moves the sway phases on.
    void Update(float fDeltaT);

    [[nodiscard]] std::span<GRFoliage> GetWorldFoliage() { return mpWorldFoliage.Span(); }
    [[nodiscard]] std::span<GRFoliage> GetLocalFoliage() { return mpLocalFoliage.Span(); }
    [[nodiscard]] std::span<GRFoliageInstance> GetInstances() { return mpInstances.Span(); }

    u32 muiRegisteredIndex = kNotRegistered; ///< Its slot in the manager.
    u32 muiRenderCamMask = 0;

private:
    bool LoadWorldLibrary(LDChunk& chunk, BUStream& stream, u32 uiPackageID);
    bool LoadLocalLibrary(LDChunk& chunk, BUStream& stream, u32 uiPackageID);
    bool LoadInstanceLibrary(LDChunk& chunk, BUStream& stream, u32 uiPackageID);
    bool LoadMeshLibrary(LDChunk& chunk, BUStream& stream, std::span<GRFoliage> meshes, bool bWorld,
                         u32 uiPackageID);

    BUHeapArray<GRFoliage> mpWorldFoliage;
    BUHeapArray<GRFoliage> mpLocalFoliage;
    BUHeapArray<GRFoliageInstance> mpInstances;
};

class GRFoliageInfo final : public GRFoliageInfoBC {};
