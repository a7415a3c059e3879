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
    /* Replaces the waves of each mesh named, and fits its clip box to them at once. */            \
    ENTRY(SetDeformationParams, void(GameObjHandle, const ProcMeshDeformationParams&))             \
    /* The wave surface above or below a world point of the first mesh with waves there; false     \
     * beyond its extent. */                                                                       \
    ENTRY(GetDeformationOutput,                                                                    \
          bool(GameObjHandle, const ProcMeshDeformationInput&, ProcMeshDeformationOutput&))        \
    /* The time in seconds that its waves are at; -1 for none. */                                  \
    ENTRY(GetDeformationTime, float(GameObjHandle))                                                \
    /* Sets the time in seconds that its waves are at. */                                          \
    ENTRY(SetDeformationTime, void(GameObjHandle, float fTime))                                    \
    /* The world height in metres of the lowest that its waves reach; 0 for none. */               \
    ENTRY(GetDeformationBaseHeight, float(GameObjHandle))                                          \
    /* The corners of its clip box in the world, in metres; leaves them for none. */               \
    ENTRY(GetBoundingLimit, void(GameObjHandle, BUVector3 & vMin, BUVector3 & vMax))
API_DECLARE_TABLE(APIProcMesh, 6);
