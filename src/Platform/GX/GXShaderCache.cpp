/*
 * Finds the linked program for a shader state, first by the state itself and then by the generated
 * text, so that states with the same text share one program. Each program remembers the row values
 * it last sent, and a draw uploads them again only when one differs. Find stamps a program with
 * the current frame; EndFrame moves the frame on and at intervals drops the programs that have
 * gone unused too long.
 */
#include "Platform/GX/GXShaderCache.h"

namespace {

template <class Array>
void ResetFrom(Array& array, size_t uiFirst)
{
    std::fill(array.begin() + uiFirst, array.end(), typename Array::value_type{});
}

/// Leaves out what earlier draws have left in the stages that are switched off.
GXShaderState WithoutLeftovers(GXShaderState state)
{
    ResetFrom(state.stages, state.uiStageCount);
    ResetFrom(state.indirectStages, state.uiIndirectCount);
    ResetFrom(state.texGens, state.uiTexGenCount);
    return state;
}

} // namespace

GXProgram::Constants::Constants(GLuint uiProgram, const GXShaderText& text)
    : iLocation(glGetUniformLocation(uiProgram, text.GetArrayName())), rowIds(text.GetRows()),
      values(rowIds.size())
{
}

void GXProgram::Constants::Update(const GXRows& rows)
{
    bool bChanged = false;
    for (size_t i = 0; i < rowIds.size(); ++i) {
        bChanged |= std::memcmp(&values[i], &rows[rowIds[i]], sizeof(GXRow)) != 0;
        values[i] = rows[rowIds[i]];
    }
    // With no rows nothing has changed, so front() is not reached. The values start at zero, as
    // uniforms do after linking.
    if (bChanged)
        glUniform4fv(iLocation, values.size(), values.front().data());
}

GXProgram::GXProgram(const GXShaderText& vertex, const GXShaderText& pixel)
    : muiProgram(GLLinkProgram(vertex.Finish(), pixel.Finish())),
      mVertexConstants(muiProgram, vertex), mPixelConstants(muiProgram, pixel)
{
    glUseProgram(muiProgram);
    for (u32 uiMap = 0; uiMap < GX_MAX_TEXMAP; ++uiMap) {
        const GLint iLocation = glGetUniformLocation(muiProgram, GXJoin("map", uiMap).c_str());
        if (iLocation >= 0) {
            glUniform1i(iLocation, uiMap);
            muiMaps |= 1 << uiMap;
        }
    }
}

GXProgram::~GXProgram()
{
    glDeleteProgram(muiProgram);
}

void GXProgram::Use(const GXRows& rows)
{
    glUseProgram(muiProgram);
    mVertexConstants.Update(rows);
    mPixelConstants.Update(rows);
}

GXProgram& GXShaderCache::Find(const GXShaderState& state)
{
    GXProgram*& pProgram = mByState[WithoutLeftovers(state)];
    if (!pProgram) {
        const GXShaderText vertex = GXWriteVertexShader(state), pixel = GXWritePixelShader(state);
        // The text names only places in the array, so equal texts may read different rows; the row
        // numbers tell them apart.
        std::string identity = vertex.Finish() + pixel.Finish();
        for (const GXShaderText* pText : {&vertex, &pixel})
            for (const u16 uiRow : pText->GetRows())
                identity += GXJoin(' ', uiRow);
        pProgram = &mByText.try_emplace(identity, vertex, pixel).first->second;
    }
    pProgram->age = {muiFrame};
    return *pProgram;
}

void GXShaderCache::EndFrame(GXProgram* pCurrent)
{
    if (pCurrent)
        pCurrent->age = {muiFrame};
    if (++muiFrame % GXAge::kSweepInterval != 0)
        return;

    // These entries point into mByText, so they go first, judged by the same ages, before the
    // programs themselves.
    std::erase_if(mByState,
                  [&](const auto& entry) { return entry.second->age.IsForgotten(muiFrame); });
    std::erase_if(mByText,
                  [&](const auto& entry) { return entry.second.age.IsForgotten(muiFrame); });
}
