#pragma once

#include "DiscWriter/DWChunk.h"
#include "DiscWriter/DWMeshEncoding.h"

#include <array>
#include <string>

/// Triangles of one material. Keep a mesh to one area: it is culled and lit as a whole.
struct DWSceneryMesh {
    DWMesh mesh;
    std::string material;
    DWVertexLayout layout = {};
    u32 uiConstantColor = 0xFFFFFFFF; ///< 0xRRGGBBAA, for a layout without colours.
    bool bTransparent = false;        ///< Sorted, and drawn after all that is opaque.
    bool bOutline = false;
    bool bTakesDecals = true;

    /// In an object: each instance brings a further, last set of coordinates for its lightmap.
    bool bInstanceLightmap = false;

    std::vector<std::vector<u16>> edgeLines = {}; ///< Strips of vertex numbers.

    // For a mesh outside an object.
    std::string lightmap = {};
    u32 uiLightMask = 0xFFFFFFFF;
};

inline constexpr float kfDWAnyDistance = 1e9f;

struct DWSceneryLOD {
    std::vector<DWSceneryMesh> meshes;
    float fDistance = kfDWAnyDistance; ///< It is used up to here.
    BUFaceCameraFlags_e uiFaceCamera{};
};

/// A model that instances share.
struct DWSceneryObject {
    std::vector<DWSceneryLOD> lods;
    float fNearCull = 0.0f;
    float fNearFade = 0.0f;
    float fFarFade = kfDWAnyDistance;
    float fFarCull = kfDWAnyDistance;
};

struct DWSceneryInstance {
    size_t uiObject;
    BUMatrix transform = BUMatrix::Identity();
    u32 uiLightMask = 0xFFFFFFFF;

    /// Its place in the lightmap is its meshes' second set of coordinates, scaled and then moved.
    std::string lightmap = {};
    BUVector2 vLightmapScale = {1.0f, 1.0f};
    BUVector2 vLightmapOffset = {};
};

/// What is drawn of an environment.
///
///     DWScenery scenery{.materials = {{"Grass", grass.Chunk()}}};
///     scenery.meshes.push_back({DWMesh::Plane(8, 8), "Grass"});
///     package.Add(DWEnvironment("Field", {scenery.Chunk()}));
struct DWScenery {
    struct Material {
        std::string name;
        DWChunk chunk;
    };

    struct CubeMap {
        u32 uiTypeID;
        std::string texture;
    };

    struct ReflectionPlane {
        std::string texture;
        std::array<BUVector3, 4> corners;
    };

    /// Throws for a material or an object that does not exist.
    [[nodiscard]] DWChunk Chunk() const;

    /// The children of that chunk.
    [[nodiscard]] std::vector<DWChunk> SubChunks() const;

    std::vector<Material> materials = {};
    std::vector<DWSceneryMesh> meshes = {};
    std::vector<DWSceneryObject> objects = {};
    std::vector<DWSceneryInstance> instances = {};
    std::vector<CubeMap> cubeMaps = {}; ///< Before info version 5, only the first is kept.
    std::vector<ReflectionPlane> reflectionPlanes = {};
    u16 uiInfoVersion = 5;
};
