#pragma once

#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWMeshEncoding.h"
#include "DiscWriter/DWPackage.h"

/// What a morph target adds to one vertex at weight 1.
struct DWMorphDelta {
    u32 uiVertex = 0;
    BUVector3 vPosition = {};
    BUVector3 vNormal = {};
};

/// The deltas that turn a mesh into another with the same vertices elsewhere.
std::vector<DWMorphDelta> DWMorphBetween(const DWMesh& from, const DWMesh& to);

enum DWPrimKind_e : u8 {
    kDWPrim_Opaque,
    kDWPrim_Extrude, ///< An outline.
    kDWPrim_Transparent,
};

/// The triangles of one draw call.
struct DWGeomPrim {
    DWMesh mesh;
    DWVertexLayout layout = {};
    std::vector<u8> materials = {0}; ///< Indices into the geometry's.
    DWPrimKind_e eKind = kDWPrim_Opaque;
    u32 uiConstantDiffuse = 0xFFFFFFFF;
    u32 uiFlags = 0;

    /// By the index of the geometry's morph target. Those left out or empty do not move it.
    std::vector<std::vector<DWMorphDelta>> morphs = {};

    /// Stored as they are.
    DWBytes softBody = {};
    DWBytes softBodyDisplayList = {};
};

struct DWGeomLOD {
    std::vector<DWGeomPrim> prims;
    float fDistance = 0.0f; ///< Where it takes over from the one before.
    u32 uiFlags = 0;

    /// Stored as they are, if there are any runs.
    DWBytes skinningRuns = {};
    DWBytes skinningVertices = {};
};

struct DWGeomMaterial {
    std::string name;
    DWChunk chunk = DWMaterial().Chunk();
};

struct DWSubModel {
    std::string geometry;
    std::string hierarchy = {}; ///< These two are empty for none.
    std::string attachBone = {};
    BUMatrix matrix = BUMatrix::Identity();
    u32 uiFlags = 0;
};

struct DWGeometryDesc {
    std::vector<DWGeomLOD> lods; ///< The finest first.
    std::vector<DWGeomMaterial> materials;

    /// If they are left out although primitives have morphs, the targets have no names.
    std::vector<std::string> morphTargets = {};
    std::vector<DWSubModel> subModels = {};

    /// Puts the materials and primitives into the second stage too. Those materials cannot ask for
    /// their textures, so `textures` has to list them.
    bool bAllSecondStage = false;
    std::vector<std::string> textures = {};
};

/// The bounding sphere holds all LODs at rest, and with any one morph target at weight 1.
DWResource DWGeometry(const std::string& name, const DWGeometryDesc& desc);

/// A geometry of one primitive and one material.
DWResource DWGeometry(const std::string& name, const DWMesh& mesh, const DWGeomMaterial& material,
                      const DWVertexLayout& layout = {});
