#pragma once

// Turns the pipeline's state into GLSL that does just what that state needs.

#include "Platform/GX/GXState.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

/// Joins texts and whole numbers.
template <class... Parts>
[[nodiscard]] std::string GXJoin(const Parts&... parts)
{
    std::string text;
    const auto append = [&]<class Part>(const Part& part) {
        if constexpr (std::is_convertible_v<Part, std::string_view> || std::is_same_v<Part, char>)
            text += part;
        else
            text += std::to_string(static_cast<int>(part));
    };
    (append(parts), ...);
    return text;
}

/// One shader being written. It reads its numbers from one array, which holds only the rows that
/// it has asked for.
class GXShaderText {
public:
    explicit GXShaderText(const char* pszArray) : mpszArray(pszArray) {}

    template <class... Parts>
    void Declare(const Parts&... parts)
    {
        const std::string line = GXJoin(parts..., ";\n");
        if (mDeclarations.find(line) == std::string::npos)
            mDeclarations += line;
    }

    template <class... Parts>
    void Statement(const Parts&... parts)
    {
        mBody += GXJoin("    ", parts..., ";\n");
    }

    /// An expression for a row of the state's table.
    [[nodiscard]] std::string Row(u32 uiRow)
    {
        const size_t uiPlace = std::ranges::find(mRows, uiRow) - mRows.begin();
        if (uiPlace == mRows.size())
            mRows.push_back(uiRow);
        return GXJoin(mpszArray, '[', uiPlace, ']');
    }

    /// Puts rows side by side, for indexing at run time. Returns the place of the first.
    [[nodiscard]] size_t AddRows(u32 uiFirstRow, u32 uiCount)
    {
        for (u32 i = 0; i < uiCount; ++i)
            mRows.push_back(uiFirstRow + i);
        return mRows.size() - uiCount;
    }

    [[nodiscard]] std::string Finish() const
    {
        const std::string array =
            mRows.empty() ? "" : GXJoin("uniform vec4 ", mpszArray, '[', mRows.size(), "];\n");
        return GXJoin(array, mDeclarations, "void main()\n{\n", mBody, "}\n");
    }

    [[nodiscard]] const char* GetArrayName() const { return mpszArray; }
    [[nodiscard]] const std::vector<u16>& GetRows() const { return mRows; }

private:
    const char* mpszArray;
    std::string mDeclarations;
    std::string mBody;
    std::vector<u16> mRows;
};

/// Hands on `color0` and `color1`, and `coord0` to `coord7`.
[[nodiscard]] GXShaderText GXWriteVertexShader(const GXShaderState& state);

/// Samples `map0` to `map7`.
[[nodiscard]] GXShaderText GXWritePixelShader(const GXShaderState& state);

/// Whether a coordinate has a third component, by which each pixel divides the others.
[[nodiscard]] inline bool GXIsProjective(const GXTexGen& texGen)
{
    return texGen.uiType == GX_TG_MTX3x4;
}
