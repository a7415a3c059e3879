#pragma once

#include "BaseUtils/Math/BUMatrix.h"
#include "DiscWriter/DWChunk.h"
#include "DiscWriter/DWShape.h"
#include "DiscWriter/DWTriangles.h"

#include <string>

struct DWColMaterial {
    std::string name = "Default";
    u64 uiCollisionType = 1;
    float fFriction = 0.5f;
    float fHardness = 1.0f;
    float fRebound = 0.0f;
    u32 uiFlags = 0;
    u16 uiTag = 0;
    u16 uiType = 0;
};

/// A shape with its place and its material.
struct DWColPrim {
    DWShape shape;
    BUMatrix pose = BUMatrix::Identity();
    u32 uiMaterial = 0;
};

/// Builds the collision component of an environment from plain triangles and shapes. It works out
/// the octree, and which edges and corners lie within a surface.
class DWCollisionMap {
public:
    static constexpr u16 kOldVersion = 5;
    static constexpr u16 kVersion = 6;

    /// Returns the material's index. A map without any gets the default one.
    u32 AddMaterial(DWColMaterial material);

    DWCollisionMap& AddTriangles(std::span<const DWTriangle> triangles, u32 uiMaterial = 0,
                                 bool bTwoSided = false);

    /// The corners run anticlockwise as seen from the front.
    DWCollisionMap& AddQuad(const std::array<BUVector3, 4>& corners, u32 uiMaterial = 0,
                            bool bTwoSided = false);

    DWCollisionMap& AddShape(DWColPrim prim);

    /// Shapes that are stored once and placed many times. Returns the prop's index.
    u32 AddProp(const std::vector<DWColPrim>& prims);
    DWCollisionMap& AddInstance(u32 uiProp, const BUMatrix& pose);

    [[nodiscard]] DWChunk Chunk(u16 uiVersion = kVersion) const;

private:
    struct Face {
        u32 uiMaterial;
        bool bTwoSided;
    };
    struct Prop {
        u32 uiFirstPrim;
        u32 uiNbPrims;
    };
    struct Instance {
        u32 uiProp;
        BUMatrix pose;
        BUAABB bounds;
    };
    struct Sections;

    [[nodiscard]] std::vector<u32> FindInteriorBits() const;
    [[nodiscard]] DWBytes WriteNodes() const;
    [[nodiscard]] Sections WriteSections(std::span<const DWColMaterial> materials) const;
    [[nodiscard]] DWBytes WriteInfo(const Sections& sections, u32 uiNbMaterials) const;
    [[nodiscard]] DWBytes WriteInfoV5(const Sections& sections, u32 uiNbMaterials) const;
    void WriteShapeTotals(DWBytes& out) const;

    std::vector<DWColMaterial> mMaterials;
    std::vector<DWTriangle> mTriangles;
    std::vector<Face> mFaces;
    std::vector<DWColPrim> mPrims;
    std::vector<u32> mUniquePrims; ///< Those that are not part of a prop.
    std::vector<Prop> mProps;
    std::vector<Instance> mInstances;
};
