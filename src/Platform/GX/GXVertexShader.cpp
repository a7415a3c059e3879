/*
 * Writes the text of a vertex shader for a given GXShaderState. The position comes first, because
 * lighting reads it, then the colour channels, then the texture coordinates, which may read the
 * finished colours. Helpers return GLSL expressions, and some also add statements to mText as they
 * go; those land ahead of the statement that uses the expression, because it is added after its
 * arguments are built. Numbers such as matrices and lights are read from rows of the GXRow_e table
 * that mText is asked for.
 */
#include "Platform/GX/GXShaderText.h"

namespace {

class VertexShaderWriter {
public:
    // Keeps a reference, so the state must outlive the writer.
    explicit VertexShaderWriter(const GXShaderState& state) : mState(state) {}

    GXShaderText Write()
    {
        WritePosition();
        for (u32 uiChannel = 0; uiChannel < mState.uiChannelCount; ++uiChannel)
            WriteChannel(uiChannel);
        for (u32 uiCoord = 0; uiCoord < mState.uiTexGenCount; ++uiCoord)
            WriteTexGen(uiCoord);
        return std::move(mText);
    }

private:
    /// The vertex's attribute, or what stands in for one that it lacks.
    std::string Input(u32 uiSlot, const char* pszType, const char* pszAbsent)
    {
        // An absent attribute becomes a constant and is not declared; a missing colour reads as
        // vec4(1.0). A present one uses its slot as its location, so kSlot_Color0 is attribute3.
        if (!mState.Has(uiSlot))
            return GXJoin(pszType, '(', pszAbsent, ')');
        mText.Declare("layout(location = ", uiSlot, ") in ", pszType, " attribute", uiSlot);
        return GXJoin("attribute", uiSlot);
    }

    std::string ModelPosition()
    {
        return GXJoin("vec4(", Input(kSlot_Position, "vec3", "0.0"), ", 1.0)");
    }

    std::string ModelNormal() { return Input(kSlot_Normal, "vec3", "0.0, 0.0, 1.0"); }

    std::string VertexColor(u32 uiChannel)
    {
        // Channel 1 falls back on the first colour when the vertices have no second.
        const bool bSecond = uiChannel == 1 && mState.Has(kSlot_Color1);
        return Input(bSecond ? kSlot_Color1 : kSlot_Color0, "vec4", "1.0");
    }

    /// The products of some rows with a vec4, as a list.
    std::string Products(u32 uiFirstRow, u32 uiCount, const std::string& vector)
    {
        // The dot products are a matrix times a vector, one row for each component: two rows give
        // "dot(a, v), dot(b, v)".
        std::string list;
        for (u32 i = 0; i < uiCount; ++i)
            list += GXJoin(i ? ", " : "", "dot(", mText.Row(uiFirstRow + i), ", ", vector, ')');
        return list;
    }

    /// A vec4 in view space, through the matrix that the vertex names or else the current one.
    std::string ToView(u32 uiAllMatrices, u32 uiCurrentMatrix, const std::string& vector)
    {
        if (!mState.Has(kSlot_Matrix))
            return GXJoin("vec3(", Products(uiCurrentMatrix, 3, vector), ')');

        // The matrix is known only when the shader runs, so the whole block of rows is added. The
        // vertex's index counts rows, not matrices, which is why it is not multiplied by 3.
        const size_t uiPlace = mText.AddRows(uiAllMatrices, GX_TEXMTX0);
        const std::string index = GXJoin("int(", Input(kSlot_Matrix, "float", "0.0"), ')');
        const auto product = [&](u32 i) {
            return GXJoin("dot(", mText.GetArrayName(), '[', index, " + ", uiPlace + i, "], ",
                          vector, ')');
        };
        return GXJoin("vec3(", product(0), ", ", product(1), ", ", product(2), ')');
    }

    void WritePosition()
    {
        // Several passes over one surface must arrive at the same depth.
        mText.Declare("invariant gl_Position");
        // LightTerm refers to this variable by name, in view space.
        mText.Statement("vec4 position = vec4(",
                        ToView(kRow_Matrices, kRow_CurrentMatrix, ModelPosition()), ", 1.0)");
        mText.Statement("gl_Position = vec4(", Products(kRow_Projection, 4, "position"), ')');
    }

    const char* ViewNormal()
    {
        // The normal is written on first use, so a shader without diffuse light has none, and
        // later lights share it.
        if (!std::exchange(mbHasNormal, true)) {
            // A w of 0 leaves out the matrix's fourth column, so a translation does not move the
            // normal.
            const std::string normal = GXJoin("vec4(", ModelNormal(), ", 0.0)");
            mText.Statement("vec3 normal = ",
                            ToView(kRow_NormalMatrices, kRow_CurrentNormalMatrix, normal));
            // The lower bound keeps a zero normal at zero instead of dividing by zero.
            mText.Statement("normal *= inversesqrt(max(dot(normal, normal), 1e-30))");
        }
        return "normal";
    }

    void WriteChannel(u32 uiChannel)
    {
        const GXChannelControl& color = mState.channels[GX_COLOR0 + uiChannel];
        const GXChannelControl& alpha = mState.channels[GX_ALPHA0 + uiChannel];
        mText.Declare("out vec4 color", uiChannel);
        mText.Statement("color", uiChannel, " = ", ChannelValue(color, uiChannel));
        // The first statement sets alpha by the colour's control; the second is needed only where
        // alpha has a different one.
        if (alpha != color)
            mText.Statement("color", uiChannel, ".a = (", ChannelValue(alpha, uiChannel), ").a");
    }

    std::string ChannelValue(const GXChannelControl& control, u32 uiChannel)
    {
        const auto source = [&](bool bFromVertex, u32 uiRow) {
            return bFromVertex ? VertexColor(uiChannel) : mText.Row(uiRow + uiChannel);
        };
        const std::string material = source(control.bMaterialFromVertex, kRow_Material);
        // Without lighting the material is the result, and neither ambient nor lights count.
        if (!control.bLit)
            return material;

        std::string sum = source(control.bAmbientFromVertex, kRow_Ambient);
        // One bit for each light: a mask of 5 adds lights 0 and 2 to the ambient.
        for (u32 uiLight = 0; uiLight < kGXLightCount; ++uiLight)
            if (control.uiLightMask >> uiLight & 1)
                sum += GXJoin(" + ", LightTerm(control, uiLight));
        // The light is clamped before the material multiplies it, so the result cannot be brighter
        // than the material.
        return GXJoin(material, " * clamp(", sum, ", 0.0, 1.0)");
    }

    std::string LightTerm(const GXChannelControl& control, u32 uiLight)
    {
        const auto row = [&](GXLightRow_e eRow) {
            return mText.Row(kRow_Lights + uiLight * kLightRow_Count + eRow);
        };
        const std::string way = GXJoin("way", muiTerms), range = GXJoin("range", muiTerms);
        // The count goes up with each term and runs on over all channels, so a light used for both
        // colour and alpha gets separate variable names.
        const std::string cosine = GXJoin("cosine", muiTerms++);
        mText.Statement("vec3 ", way, " = ", row(kLightRow_Position), ".xyz - position.xyz");
        // Keeps the division below defined for a light that sits on the vertex.
        mText.Statement("float ", range, " = max(length(", way, "), 1e-12)");
        mText.Statement(way, " /= ", range);

        std::string factor = "1.0";
        if (control.bDiffuse)
            factor = GXJoin("max(dot(", way, ", ", ViewNormal(), "), 0.0)");
        if (control.bAttenuated) {
            const auto quadratic = [&](GXLightRow_e eRow, const std::string& x) {
                return GXJoin(row(eRow), ".x + ", x, " * (", row(eRow), ".y + ", x, " * ",
                              row(eRow), ".z)");
            };
            // The way runs from the surface to the light and the direction away from the light,
            // hence the minus sign.
            mText.Statement("float ", cosine, " = max(-dot(", way, ", ", row(kLightRow_Direction),
                            ".xyz), 0.0)");
            // Distance factors 1, 0 and 0.25 at range 2 give 1 + 2 * (0 + 2 * 0.25) = 2, which
            // halves the light.
            factor += GXJoin(" * max(", quadratic(kLightRow_AngleAttn, cosine), ", 0.0) / max(",
                             quadratic(kLightRow_DistanceAttn, range), ", 1e-12)");
        }
        return GXJoin(row(kLightRow_Color), " * (", factor, ')');
    }

    std::string TexGenSource(u32 uiSource)
    {
        switch (uiSource) {
        case GX_TG_POS: return ModelPosition();
        // In model space, like the position. The w of 1 lets a texture matrix's fourth column act,
        // unlike in ViewNormal.
        case GX_TG_NRM: return GXJoin("vec4(", ModelNormal(), ", 1.0)");
        case GX_TG_COLOR0:
        case GX_TG_COLOR1:
            // Reads the channel's lit output, which exists only for channels that the state
            // counts.
            if (const u32 uiChannel = uiSource - GX_TG_COLOR0; uiChannel < mState.uiChannelCount)
                return GXJoin("vec4(color", uiChannel, ".rg, 1.0, 1.0)");
            return "vec4(0.0, 0.0, 1.0, 1.0)";
        default:
            return GXJoin("vec4(", Input(kSlot_Tex0 + uiSource - GX_TG_TEX0, "vec2", "0.0"),
                          ", 1.0, 1.0)");
        }
    }

    void WriteTexGen(u32 uiCoord)
    {
        const GXTexGen& texGen = mState.texGens[uiCoord];
        const bool bProjective = GXIsProjective(texGen);
        const std::string value = GXJoin("generated", uiCoord);

        mText.Statement("vec4 ", value, " = ", TexGenSource(texGen.uiSource));
        // The matrix id is itself the number of its first row, as kRow_Matrices is 0. The w stays
        // 1 throughout, so the fourth column adds an offset.
        if (texGen.uiMatrix != GX_IDENTITY)
            mText.Statement(value, bProjective ? ".xyz = vec3(" : ".xy = vec2(",
                            Products(texGen.uiMatrix, bProjective ? 3 : 2, value), ')');
        // Drops a z that came from the source, so a post matrix sees (s, t, 1, 1).
        if (!bProjective)
            mText.Statement(value, ".z = 1.0");
        if (texGen.bNormalize)
            mText.Statement(value, ".xyz = normalize(", value, ".xyz)");
        if (texGen.uiPostMatrix != GX_PTIDENTITY)
            mText.Statement(value, ".xyz = vec3(", Products(texGen.uiPostMatrix, 3, value), ')');

        mText.Declare(bProjective ? "out vec3" : "out vec2", " coord", uiCoord);
        // A projective coordinate keeps its third component; no division is done here.
        mText.Statement("coord", uiCoord, " = ", value, bProjective ? ".xyz" : ".xy");
    }

    const GXShaderState& mState;
    GXShaderText mText{"vertexRows"};
    bool mbHasNormal = false;
    // The number that the next light term's variables take.
    u32 muiTerms = 0;
};

} // namespace

GXShaderText GXWriteVertexShader(const GXShaderState& state)
{
    return VertexShaderWriter(state).Write();
}
