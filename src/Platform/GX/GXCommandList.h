#pragma once

#include "Platform/GX/GXMemoryWatch.h"
#include "Platform/GX/GXVertexLayout.h"

#include <vector>

struct GXCommand {
    enum Kind_e : u8 {
        kTriangles, ///< First index and index count.
        kLines,     ///< Likewise.
        kCombiner,  ///< The word.
        kAmbient,   ///< Channel and colour.
        kCall,      ///< Address and size.
    };

    Kind_e eKind;
    u32 uiFirst;
    u32 uiSecond = 0;
};

/// The bytes of a display list or of the pipe, parsed. Primitives that follow each other have
/// become one run of separate triangles or lines. No vertex array has been read yet.
class GXCommandList {
public:
    /// Vertices of one format, up to the next run's first.
    struct VertexRun {
        u32 uiFormat;
        u32 uiFirstVertex;
    };

    /// Returns what is wrong with the bytes, or null. The commands before a fault are kept.
    [[nodiscard]] const char* Parse(GXBytes bytes, const GXVertexLayout& layout, bool bMayCall);

    std::vector<GXCommand> mCommands;
    std::vector<u32> mIndices;
    std::vector<u32> mVertexOffsets; ///< Where in the bytes each distinct vertex lies.
    std::vector<VertexRun> mRuns;

private:
    class Parser;
};
