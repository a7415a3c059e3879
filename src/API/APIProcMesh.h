#pragma once

#include "API/APIGameObjRecords.h"
#include "API/APITable.h"
#include "BaseUtils/Math/BUVector3.h"

enum ProcMeshDeformationType_e : u32 {
    kProcMeshDeformationType_GerstnerWaves = 0,
};

inline constexpr u32 kProcMeshDeformationParamsVersion = 1;

/// One travelling wave. Its crests run across `vDirection`, in the mesh's own xz plane.
struct ProcMeshGerstnerWave {
    float fDirX = 1.0f; ///< Of any length but zero.
    float fDirZ = 0.0f;
    float fAmplitude = 0.0f;  ///< Metres from the rest height to a crest.
    float fWaveLength = 1.0f; ///< Metres from one crest to the next.
    float fSpeed = 0.0f;      ///< Metres per second along its direction.
    float fSteepness = 0.0f;  ///< 0 rounds the crests; 1 sharpens them as far as they go unfolded.
};
static_assert(sizeof(ProcMeshGerstnerWave) == 24);

/// The waves of a surface: the broad one, then as many as kMaxLocalWaves further ones that
/// ride on it. All of them move both the drawing and the answers to queries.
struct ProcMeshGerstnerDeformation {
    static constexpr u32 kMaxLocalWaves = 7;

    ProcMeshGerstnerWave renderWave;
    const ProcMeshGerstnerWave* pLocalWaves = nullptr; ///< Copied; the caller keeps its own.
    u32 uiLocalWavesCount = 0;
};

struct ProcMeshDeformationParams {
    u32 uiVersion = kProcMeshDeformationParamsVersion;
    ProcMeshDeformationType_e uiDeformationType = kProcMeshDeformationType_GerstnerWaves;
    ProcMeshGerstnerDeformation gerstnerDeformation;
};

/// A point in world space; only its x and z count.
struct ProcMeshGerstnerInput {
    float fPosX, fPosY, fPosZ;
    bool bNeedNormal;
};
static_assert(sizeof(ProcMeshGerstnerInput) == 16);

/// The surface above or below that point, in world space. The normal is left alone unless it was
/// asked for. The base height is that of the surface at rest.
struct ProcMeshGerstnerOutput {
    float fPosX, fPosY, fPosZ;
    float fNormalX, fNormalY, fNormalZ;
    float fBaseHeight;
};
static_assert(sizeof(ProcMeshGerstnerOutput) == 28);

struct ProcMeshDeformationInput {
    ProcMeshGerstnerInput gerstner;
};

struct ProcMeshDeformationOutput {
    ProcMeshGerstnerOutput gerstner;
};

/// Procedural meshes: surfaces that waves deform. Handles only: there is no query record.
#define APIProcMesh_ENTRIES(ENTRY, UNAVAILABLE)                                                    \
    ENTRY(SetDeformationParams, void(GameObjHandle, const ProcMeshDeformationParams&))             \
    ENTRY(GetDeformationOutput,                                                                    \
          bool(GameObjHandle, const ProcMeshDeformationInput&, ProcMeshDeformationOutput&))        \
    ENTRY(GetDeformationTime, float(GameObjHandle))                                                \
    ENTRY(SetDeformationTime, void(GameObjHandle, float fTime))                                    \
    ENTRY(GetDeformationBaseHeight, float(GameObjHandle))                                          \
    ENTRY(GetBoundingLimit, void(GameObjHandle, BUVector3 & vMin, BUVector3 & vMax))
API_DECLARE_TABLE(APIProcMesh, 6);
