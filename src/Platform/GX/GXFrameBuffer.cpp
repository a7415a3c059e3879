#include "Platform/GX/GXFrameBuffer.h"

#include "Platform/GX/GXRaster.h"
#include "Platform/GX/GXReport.h"
#include "Platform/GX/GXShaderText.h"

namespace {

/// A strip of two triangles that is the viewport, across which `across` runs from 0 to 1. The
/// software renderer fills such a rectangle a little more quickly than one triangle reaching past
/// its edges.
constexpr const char* kPassVertexShader = R"(
out vec2 across;
void main()
{
    across = vec2(gl_VertexID & 1, gl_VertexID >> 1);
    gl_Position = vec4(across * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kPassPreamble = R"(
uniform sampler2D source;
uniform vec4 arguments;
in vec2 across;
out vec4 pixel;

// Keeps each component's top bits, and repeats them below.
ivec4 Keep(ivec4 value, ivec4 bits)
{
    ivec4 top = value >> (8 - bits) << (8 - bits);
    return top | top >> bits | top >> 2 * bits;
}

int Luma(ivec4 value)
{
    return (77 * value.r + 150 * value.g + 29 * value.b + 128) >> 8;
}
)";

/// From a pixel `c` of the frame buffer to a texel.
const char* Conversion(GXTexFmt format)
{
    switch (format) {
    case GX_TF_I4: return "Keep(ivec4(Luma(c)), ivec4(4))";
    case GX_TF_I8: return "ivec4(Luma(c))";
    case GX_TF_IA8: return "ivec4(ivec3(Luma(c)), c.a)";
    case GX_TF_CMPR: // The GPU cannot compress, so it keeps the precision of a block's ends.
    case GX_TF_RGB565: return "Keep(ivec4(c.rgb, 255), ivec4(5, 6, 5, 8))";
    case GX_TF_RGB5A3: return "Keep(c, c.a >= 224 ? ivec4(5, 5, 5, 3) : ivec4(4, 4, 4, 3))";
    case GX_CTF_R4: return "Keep(c.rrrr, ivec4(4))";
    case GX_CTF_A8: return "c.aaaa";
    default: return "c";
    }
}

/// The arguments are the source's left and top.
std::string CopyBody(GXTexFmt format, bool bHalve, bool bHasAlpha)
{
    const std::string place =
        GXJoin("(gl_FragCoord.xy * ", bHalve ? "2.0" : "1.0", " + arguments.xy)");
    const std::string nearest = GXJoin("texelFetch(source, ivec2(", place, " - 0.25), 0)");

    // Halving takes one depth of the four: their mean would belong to no surface.
    if (format == GX_TF_Z24X8)
        return GXJoin("int z = int(round(", nearest, ".r * ", kGXMaxDepth, ".0));\n",
                      "pixel = vec4(ivec4(z >> 16, z >> 8, z, 255) & 255) / 255.0;");

    // Filtering at the corner between four pixels gives their mean.
    const std::string mean =
        GXJoin("texture(source, ", place, " / vec2(", kGXFrameWidth, ", ", kGXFrameHeight, "))");
    return GXJoin("ivec4 c = ivec4(", bHalve ? mean : nearest, " * 255.0 + 0.5);\n",
                  bHasAlpha ? "c = Keep(c, ivec4(6));\n" : "c.a = 255;\n", "pixel = vec4(",
                  Conversion(format), ") * (1.0 / 255.0);");
}

void DrawInto(const GLTarget& target)
{
    glBindFramebuffer(GL_FRAMEBUFFER, target.mFramebuffer);
    glViewport(0, 0, target.muiWidth, target.muiHeight);
}

GXImage Read(const GLTarget& target)
{
    ++gGXCounters.uiReadBacks;
    GXImage image = {target.muiWidth, target.muiHeight};
    image.pixels.resize(image.uiWidth * image.uiHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, target.mFramebuffer);
    glReadPixels(0, 0, image.uiWidth, image.uiHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    return image;
}

constexpr GXRect kWholeFrame = {0, 0, kGXFrameWidth, kGXFrameHeight};

} // namespace

GXFrameBuffer::GXFrameBuffer()
    : mColor(kGXFrameWidth, kGXFrameHeight),
      mbCanClearTextures(epoxy_has_gl_extension("GL_ARB_clear_texture"))
{
    GLBeginTexture(mDepth, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kGXFrameWidth, kGXFrameHeight, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    Bind();
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, mDepth, 0);
    glDisable(GL_DITHER);
    Clear(kWholeFrame, {}, kGXMaxDepth);
}

void GXFrameBuffer::Bind()
{
    mBlank.reset();
    glBindFramebuffer(GL_FRAMEBUFFER, mColor.mFramebuffer);
}

void GXFrameBuffer::Clear(const GXRect& rect, GXColor color, u32 uiDepth)
{
    // A copy's source may run past the frame buffer's edge, as the display copy's does: what lies
    // inside is what is cleared, and a clear of all of it is a clear of the whole buffer.
    const GXRect area = GXIntersect(rect, kWholeFrame);
    const Blank blank = {area, color, uiDepth};
    if (mBlank == blank)
        return;
    Bind();
    mBlank = blank;

    // OpenGL clears only part of a buffer by drawing a rectangle over it, which on the software
    // renderer shades every pixel. Writing the textures costs a fill of memory; a clear of the
    // whole buffer costs less still, as the renderer only notes the value to start from.
    if (mbDiscardPixels)
        return;
    if (mbCanClearTextures && !(area == kWholeFrame)) {
        const auto [iLeft, iTop, iWidth, iHeight] = area;
        // As a float, as for glClearDepth: the driver turns it into 24 bits the same way.
        const float fDepth = float(double(uiDepth) / kGXMaxDepth);
        glClearTexSubImage(mColor.mTexture, 0, iLeft, iTop, 0, iWidth, iHeight, 1, GL_RGBA,
                           GL_UNSIGNED_BYTE, &color);
        glClearTexSubImage(mDepth, 0, iLeft, iTop, 0, iWidth, iHeight, 1, GL_DEPTH_COMPONENT,
                           GL_FLOAT, &fDepth);
        return;
    }
    GXApplyPlainState();
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.iLeft, area.iTop, area.iWidth, area.iHeight);
    const GXRow unit = GXToUnitRow(color);
    glClearColor(unit[0], unit[1], unit[2], unit[3]);
    glClearDepth(double(uiDepth) / kGXMaxDepth);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GXFrameBuffer::ClearDepth(const GXRect& rect, u32 uiDepth)
{
    const GXRect area = GXIntersect(rect, kWholeFrame);
    if (area.iWidth == 0 || area.iHeight == 0)
        return;
    Bind();
    if (mbDiscardPixels)
        return;
    // As for a partial clear: filling the depth texture costs less than the rectangle that the
    // renderer draws for a scissored clear.
    if (mbCanClearTextures) {
        const float fDepth = float(double(uiDepth) / kGXMaxDepth);
        glClearTexSubImage(mDepth, 0, area.iLeft, area.iTop, 0, area.iWidth, area.iHeight, 1,
                           GL_DEPTH_COMPONENT, GL_FLOAT, &fDepth);
        return;
    }
    GXApplyPlainState();
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.iLeft, area.iTop, area.iWidth, area.iHeight);
    glClearDepth(double(uiDepth) / kGXMaxDepth);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void GXFrameBuffer::DiscardPixels(bool bDiscard)
{
    mbDiscardPixels = bDiscard;
    bDiscard ? glEnable(GL_RASTERIZER_DISCARD) : glDisable(GL_RASTERIZER_DISCARD);
}

void GXFrameBuffer::RunPass(const std::string& body, GLuint uiSource, const GXRow& arguments,
                            const GXRect* pArea)
{
    const auto [place, bNew] = mPasses.try_emplace(body);
    Pass& pass = place->second;
    if (bNew) {
        pass.uiProgram = GLLinkProgram(kPassVertexShader,
                                       GXJoin(kPassPreamble, "void main()\n{\n", body, "\n}\n"));
        pass.iArguments = glGetUniformLocation(pass.uiProgram, "arguments");
        glUseProgram(pass.uiProgram);
        glUniform1i(glGetUniformLocation(pass.uiProgram, "source"), kGLSpareUnit);
    }

    GXApplyPlainState();
    if (pArea) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(pArea->iLeft, pArea->iTop, pArea->iWidth, pArea->iHeight);
    }
    glUseProgram(pass.uiProgram);
    glUniform4fv(pass.iArguments, 1, arguments.data());
    glActiveTexture(GL_TEXTURE0 + kGLSpareUnit);
    glBindTexture(GL_TEXTURE_2D, uiSource);
    glBindVertexArray(mNoVertices);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

GLChannels GXFrameBuffer::GetCopyChannels(GXTexFmt format, bool bHasAlpha)
{
    switch (format) {
    case GX_TF_I4:
    case GX_TF_I8:
    case GX_CTF_R4:
    case GX_CTF_A8: return GLChannels::kRed;
    case GX_TF_RGBA8: return bHasAlpha ? GLChannels::kAll : GLChannels::kOpaque;
    default: return GLChannels::kAll;
    }
}

void GXFrameBuffer::CopyToTexture(const GLTarget& target, const GXCopyState& copy, bool bHasAlpha)
{
    // A copy that keeps every byte of colour, into a target that reads its alpha as full, is the
    // frame buffer's bytes as they stand: a copy of memory, where a pass would shade every texel.
    const GXRect whole = {0, 0, s32(target.muiWidth), s32(target.muiHeight)};
    const GXRect area = GXIntersect(copy.destinationArea.value_or(whole), whole);
    if (area.iWidth == 0 || area.iHeight == 0)
        return;
    const s32 iScale = copy.bHalve ? 2 : 1;
    const GXRect source = {copy.textureSource.iLeft + iScale * area.iLeft,
                           copy.textureSource.iTop + iScale * area.iTop, area.iWidth, area.iHeight};
    if (target.mChannels == GLChannels::kOpaque && !copy.bHalve &&
        GXIntersect(source, kWholeFrame) == source)
        return CopyPicture(target, source, area);

    const u32 uiCopyKey = u32(copy.format) << 2 | u32(copy.bHalve) << 1 | u32(bHasAlpha);
    const auto [body, bNew] = mCopyBodies.try_emplace(uiCopyKey);
    if (bNew)
        body->second = CopyBody(copy.format, copy.bHalve, bHasAlpha);

    DrawInto(target);
    RunPass(body->second, copy.format == GX_TF_Z24X8 ? mDepth : mColor.mTexture,
            {float(copy.textureSource.iLeft), float(copy.textureSource.iTop)},
            area == whole ? nullptr : &area);
}

void GXFrameBuffer::CopyToDisplay(const void* pDisplayBuffer, const GXCopyState& copy)
{
    const GXRect source = GXIntersect(copy.displaySource, kWholeFrame);
    if (source.iWidth == 0 || source.iHeight == 0)
        return GXRefuse("a copy has no source in the frame buffer");

    auto place = mPictures.find(pDisplayBuffer);
    if (place == mPictures.end() || s32(place->second.target.muiWidth) != source.iWidth ||
        s32(place->second.target.muiHeight) != source.iHeight) {
        Picture picture = {GLTarget(source.iWidth, source.iHeight)};
        place = mPictures.insert_or_assign(pDisplayBuffer, std::move(picture)).first;
    }

    // The gain waits for the pass that shows the picture, where it costs nothing.
    Picture& picture = place->second;
    picture.fGain = copy.fGain;

    const std::optional<Blank> blank = mBlank && mBlank->rect == source ? mBlank : std::nullopt;
    if (!blank || blank != picture.blank)
        CopyPicture(picture.target, source);
    picture.blank = blank;
}

void GXFrameBuffer::CopyPicture(const GLTarget& target, const GXRect& source, const GXRect& place)
{
    // Only the colour of a picture is ever shown, so its bytes are copied as they stand, which
    // costs a copy of memory where a pass would shade every pixel.
    if (mbDiscardPixels)
        return;
    GXApplyPlainState();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mColor.mFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.mFramebuffer);
    glBlitFramebuffer(source.iLeft, source.iTop, source.iLeft + source.iWidth,
                      source.iTop + source.iHeight, place.iLeft, place.iTop,
                      place.iLeft + source.iWidth, place.iTop + source.iHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
}

void GXFrameBuffer::DrawPicture(const Picture& picture, float fGamma, bool bTopRowLast)
{
    const std::string color =
        GXJoin("min(texture(source, ", bTopRowLast ? "vec2(across.x, 1.0 - across.y)" : "across",
               ").rgb * arguments.x, 1.0)");
    const std::string corrected = GXJoin("pow(", color, ", arguments.yyy)");
    RunPass(GXJoin("pixel = vec4(", fGamma == 1 ? color : corrected, ", 1.0);"),
            picture.target.mTexture, {picture.fGain, 1 / fGamma});
}

void GXFrameBuffer::Show(const void* pDisplayBuffer, float fGamma, const GXRect& place)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GXApplyPlainState();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    if (const auto found = mPictures.find(pDisplayBuffer); found != mPictures.end()) {
        glViewport(place.iLeft, place.iTop, place.iWidth, place.iHeight);
        DrawPicture(found->second, fGamma, true);
    }
}

GXImage GXFrameBuffer::ReadDisplay(const void* pDisplayBuffer, float fGamma)
{
    const auto found = mPictures.find(pDisplayBuffer);
    if (found == mPictures.end())
        return {};

    const Picture& picture = found->second;
    const GLTarget target(picture.target.muiWidth, picture.target.muiHeight);
    DrawInto(target);
    DrawPicture(picture, fGamma, false);
    return Read(target);
}

GXImage GXFrameBuffer::ReadColor(bool bHasAlpha)
{
    const GLTarget target(kGXFrameWidth, kGXFrameHeight);
    CopyToTexture(target, {}, bHasAlpha);
    return Read(target);
}

u32 GXFrameBuffer::ReadDepth(u32 uiX, u32 uiY) const
{
    ++gGXCounters.uiReadBacks;
    u32 uiDepth = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, mColor.mFramebuffer);
    glReadPixels(uiX, uiY, 1, 1, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &uiDepth);
    return uiDepth >> 8;
}
