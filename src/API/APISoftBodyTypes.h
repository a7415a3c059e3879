#pragma once

#include "API/APIFlags.h"
#include "API/APIGameObjRecords.h"

// What the logic tells the engine about ropes, cloth and other systems of particles and links.

using SoftBodyHandle = u32;
inline constexpr SoftBodyHandle kSoftBodyHandleInvalid = 0xFFFFFFFF;

enum SBSpringSystemTypes_e : s32 {
    kSBSpringSystemType_Generic, ///< Starts empty.
    kSBSpringSystemType_Rope,
    kSBSpringSystemType_Cloth,
    kSBSpringSystemType_Mesh,
    kSBSpringSystemType_Count,
};

/// How a soft body is made; they never change afterwards.
enum SBCreationFlags_e : u32 {
    kSBCreationFlag_None = 0,
    /// Stepped once a frame. It never sleeps, and meets only its owner and the owner's ancestors.
    kSBCreationFlag_Quick = 0x1,
    kSBCreationFlag_NoFallDamping = 0x2,
};
API_FLAG_OPERATORS(SBCreationFlags_e)

struct SBSpringSystemParams {
    BUVector3 vGravity{0.0f, -10.0f, 0.0f};
    float fDamping = 0.005f; ///< The fraction of the velocity that is lost in a step.
    u32 uiNbPositionIterations = 4;
    float fLinearStiffness = 1.0f;
    float fFriction = 0.2f; ///< These two are only stored.
    float fHardness = 1.0f;
};
static_assert(sizeof(SBSpringSystemParams) == 32);

/// Which ends of a rope stay where they were made.
enum SBRopeFlags_e : u32 {
    kSBRopeFlag_None = 0,
    kSBRopeFlag_PinStart = 0x1,
    kSBRopeFlag_PinEnd = 0x2,
};
API_FLAG_OPERATORS(SBRopeFlags_e)

struct SBRopeParams {
    BUVector3 vStartPos{0.0f};
    BUVector3 vEndPos{0.0f};
    SBRopeFlags_e uiFlags = kSBRopeFlag_None;
    u32 uiNbSubdivisions = 0; ///< Particles between the two ends.
};
static_assert(sizeof(SBRopeParams) == 32);

/// Which corners of a cloth stay where they were made, and how its cells are linked.
enum SBClothFlags_e : u32 {
    kSBClothFlag_None = 0,
    kSBClothFlag_Pin00 = 0x1,
    kSBClothFlag_Pin01 = 0x2,
    kSBClothFlag_Pin10 = 0x4,
    kSBClothFlag_Pin11 = 0x8,
    kSBClothFlag_Shear = 0x10, ///< A diagonal link in every cell.
};
API_FLAG_OPERATORS(SBClothFlags_e)

/// A corner's first digit is its column, the second its row. Particles are numbered row by row.
struct SBClothParams {
    BUVector3 vCorner00{0.0f};
    BUVector3 vCorner01{0.0f};
    BUVector3 vCorner10{0.0f};
    BUVector3 vCorner11{0.0f};
    SBClothFlags_e uiFlags = kSBClothFlag_None;
    u32 uiNbSubdivisionsX = 0; ///< Columns between the first and the last.
    u32 uiNbSubdivisionsY = 0;
    u32 uiBendingConstraintDistance = 0; ///< From 2 up, links the particles that many links apart.
};
static_assert(sizeof(SBClothParams) == 64);

struct SBMeshParams {
    u32 uiNbVertices = 0;
    bool b2SidedDuplicatedMesh = false; ///< The second half of the vertices is the first's back.
    u32 uiPrimID = 0;
    const u8* pSBMeshData = nullptr;
    u32 uiDataSize = 0; ///< The bytes that may be read there.
};

struct SBSpringParticleInfo {
    BUVector3 vPosition;
    BUVector3 vPreviousPosition;
    BUVector3 vVelocity;
};
static_assert(sizeof(SBSpringParticleInfo) == 36);

/// How a particle is tied to an object.
enum SBAnchorFlags_e : u32 {
    kSBAnchorFlag_None = 0,
    kSBAnchorFlag_OneWay = 0x1, ///< The anchored body feels nothing of the soft body.
};
API_FLAG_OPERATORS(SBAnchorFlags_e)

/// Ties a particle to a point of an object.
struct SBParticleChildParams {
    GameObjHandle uiObjUID = kGameObjHandleInvalid;
    GetObjParams* pGetObjParams = nullptr;
    SBAnchorFlags_e uiFlags = kSBAnchorFlag_None;
    u32 uiParticleIdx = 0;
    u32 uiBoneAttachedID = kBoneIDNone; ///< For an object with a ragdoll, one of its limbs.
    BUVector3 vLocalPos{0.0f};          ///< In the object's space, or the limb's.
};
