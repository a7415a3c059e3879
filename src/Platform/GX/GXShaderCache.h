#pragma once

#include "Platform/GX/GXHash.h"
#include "Platform/GX/GXMemoryWatch.h"
#include "Platform/GX/GXObjects.h"
#include "Platform/GX/GXShaderText.h"

/// A linked pair of generated shaders.
class GXProgram {
public:
    GXProgram(const GXShaderText& vertex, const GXShaderText& pixel);
    ~GXProgram();
    GXProgram(const GXProgram&) = delete;
    GXProgram& operator=(const GXProgram&) = delete;

    /// Makes it current, and sends the rows that it reads if they differ from its last draw's.
    void Use(const GXRows& rows);

    /// One bit for each map that it samples.
    [[nodiscard]] u32 GetMaps() const { return muiMaps; }

    /// Calls `visit(row)` for each row of the table that it reads.
    template <class Visit>
    void ForEachRow(Visit visit) const
    {
        for (const Constants* pConstants : {&mVertexConstants, &mPixelConstants}) {
            for (const u16 uiRow : pConstants->rowIds)
                visit(u32{uiRow});
        }
    }

    GXAge age;

private:
    struct Constants {
        Constants(GLuint uiProgram, const GXShaderText& text);
        void Update(const GXRows& rows);

        GLint iLocation;
        std::vector<u16> rowIds;
        std::vector<GXRow> values;
    };

    GLuint muiProgram;
    Constants mVertexConstants;
    Constants mPixelConstants;
    u32 muiMaps = 0;
};

/// Finds the program for a state, and compiles it the first time. Owned by the device. A program
/// that has not been used for a minute is forgotten, like the other caches' entries, so that a
/// stream of ever new states cannot fill the host's memory.
class GXShaderCache {
public:
    [[nodiscard]] GXProgram& Find(const GXShaderState& state);

    /// The program in use stays, though it was found in an earlier frame.
    void EndFrame(GXProgram* pCurrent);

private:
    u32 muiFrame = 0;
    GXRecordMap<GXShaderState, GXProgram*> mByState;
    /// States that differ only in what has no effect come to the same text.
    std::unordered_map<std::string, GXProgram> mByText;
};
