/*
 * Sets up OpenGL textures, shader programs and render targets. GLLinkProgram compiles both texts
 * through AttachShader and treats a failure of either step as fatal, so its callers have no error
 * to handle. GLTarget prepares its texture through GLBeginTexture, which leaves the texture bound
 * to the spare unit for the calls that follow.
 */
#include "Platform/GX/GXObjects.h"

#include "Platform/GX/GXReport.h"
#include "Platform/Host/HostExit.h"

namespace {

constexpr size_t kLogSize = 1024;

void AttachShader(GLuint uiProgram, GLenum eKind, const std::string& text)
{
    const char* const texts[] = {"#version 330 core\n", text.c_str()};
    const GLuint uiShader = glCreateShader(eKind);
    glShaderSource(uiShader, std::size(texts), texts, nullptr);
    glCompileShader(uiShader);

    GLint iCompiled = 0;
    glGetShaderiv(uiShader, GL_COMPILE_STATUS, &iCompiled);
    if (!iCompiled) {
        char szLog[kLogSize] = "";
        glGetShaderInfoLog(uiShader, kLogSize, nullptr, szLog);
        HostFatal("the graphics driver cannot compile a shader: %s", szLog);
    }
    glAttachShader(uiProgram, uiShader);
    // The shader lives on while it is attached; this only lets it go together with the program.
    glDeleteShader(uiShader);
}

} // namespace

void GLBeginTexture(GLuint uiTexture, u32 uiLevelCount)
{
    glActiveTexture(GL_TEXTURE0 + kGLSpareUnit);
    glBindTexture(GL_TEXTURE_2D, uiTexture);
    // With one level the last is level 0, and OpenGL expects no smaller ones. The count must be at
    // least 1, or the subtraction wraps round.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, uiLevelCount - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GLuint GLLinkProgram(const std::string& vertexText, const std::string& pixelText)
{
    const GLuint uiProgram = glCreateProgram();
    AttachShader(uiProgram, GL_VERTEX_SHADER, vertexText);
    AttachShader(uiProgram, GL_FRAGMENT_SHADER, pixelText);
    glLinkProgram(uiProgram);

    GLint iLinked = 0;
    glGetProgramiv(uiProgram, GL_LINK_STATUS, &iLinked);
    if (!iLinked) {
        char szLog[kLogSize] = "";
        glGetProgramInfoLog(uiProgram, kLogSize, nullptr, szLog);
        HostFatal("the graphics driver cannot link a shader: %s", szLog);
    }
    // Counted once for each program, not for each of its two shaders.
    ++gGXCounters.uiShadersCompiled;
    return uiProgram;
}

GLTarget::GLTarget(u32 uiWidth, u32 uiHeight, GLChannels channels)
    : muiWidth(uiWidth), muiHeight(uiHeight), mChannels(channels)
{
    GLBeginTexture(mTexture, 1);
    const bool bRed = channels == GLChannels::kRed;
    if (bRed) {
        // The swizzle affects sampling only; drawing still writes red into the one channel that
        // exists.
        constexpr GLint kReds[] = {GL_RED, GL_RED, GL_RED, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, kReds);
    } else if (channels == GLChannels::kOpaque) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, bRed ? GL_R8 : GL_RGBA8, uiWidth, uiHeight, 0,
                 bRed ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The framebuffer keeps its attachment, and stays bound afterwards, so whoever was drawing
    // elsewhere has to bind their own again.
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mTexture, 0);
}
