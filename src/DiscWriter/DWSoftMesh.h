#pragma once

#include "BaseUtils/Math/BUVector3.h"
#include "DiscWriter/DWBytes.h"

#include <array>
#include <vector>

/// The soft-body data of a primitive, for DWGeomPrim::softBody. Each triangle's edges become links.
struct DWSoftMesh {
    struct Particle {
        BUVector3 vPosition;
        float fMass = 1.0f; ///< At 0 it follows its bone.
        u8 uiBone = 0;
    };

    /// A vertex of the primitive: on a particle, or if it has weights, within a triangle.
    struct Vertex {
        u16 uiIndex;
        BUVector3 vWeights = kvZero;
    };

    [[nodiscard]] DWBytes Bytes() const;

    std::vector<Particle> particles;
    std::vector<std::array<u16, 3>> triangles; ///< Clockwise as seen from the front.
    std::vector<Vertex> vertices;
};
