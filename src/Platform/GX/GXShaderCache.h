#pragma once

#include "Platform/GX/GXHash.h"
#include "Platform/GX/GXObjects.h"
#include "Platform/GX/GXShaderText.h"

/// A linked pair of generated shaders.
class GXProgram {
public:
    GXProgram(const GXShaderText& vertex, const GXShaderText& pixel);

    /// Makes it current, and sends the rows that it reads if they differ from its last draw's.
    void Use(const GXRows& rows);

    /// One bit for each map that it samples.
    [[nodiscard]] u32 GetMaps() const { return muiMaps; }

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

/// Finds the program for a state, and compiles it the first time. Owned by the device.
class GXShaderCache {
public:
    [[nodiscard]] GXProgram& Find(const GXShaderState& state);

private:
    GXRecordMap<GXShaderState, GXProgram*> mByState;
    /// States that differ only in what has no effect come to the same text.
    std::unordered_map<std::string, GXProgram> mByText;
};
