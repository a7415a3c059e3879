#pragma once

#include "Platform/GX/GXCommandList.h"
#include "Platform/GX/GXObjects.h"

/// A command list's vertices on the GPU, decoded from the list and one set of arrays.
/// Each attribute's location in a shader is its slot.
class GXMesh {
public:
    /// What the vertices are read from.
    struct Source {
        const GXCommandList& list;
        GXBytes bytes;
        const GXVertexLayout& layout;
        const GXVertexArrays& arrays;
    };

    /// Refuses an index that leaves its array or names no matrix; the mesh is then not sound.
    void Decode(const Source& source);

    [[nodiscard]] bool IsSound() const { return mbSound; }
    /// The parts of the arrays that the last Decode read.
    [[nodiscard]] const std::vector<GXBytes>& GetBytesRead() const { return mBytesRead; }

    void Draw(const GXCommand& command) const;

    /// A vertex's position as the vertex program reads it, and the matrix that it names (its first
    /// row), or -1 for the current matrix.
    struct Position {
        float fX, fY, fZ;
        float fMatrix;
    };
    /// The positions of the list's vertices, read on the CPU as Decode reads them for the GPU.
    /// False where an index leaves its array.
    [[nodiscard]] static bool ReadPositions(const Source& source, std::vector<Position>& positions);

private:
    void NoteBytesRead(GXBytes bytes);

    GLVertexArray mVertexArray;
    GLBuffer mBuffer; ///< The vertices, then the indices.
    size_t muiIndexOffset = 0;
    std::vector<GXBytes> mBytesRead;
    bool mbSound = false;
};
