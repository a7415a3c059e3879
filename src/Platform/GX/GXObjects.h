#pragma once

// Owners of OpenGL objects.

#include "Platform/Types.h"

#include <epoxy/gl.h>
#include <string>
#include <utility>

/// `Create` and `Destroy` are OpenGL's function pointers, which are set only at their first call.
template <auto& Create, auto& Destroy>
class GLObject {
public:
    GLObject() { Create(1, &muiName); }
    ~GLObject() { Destroy(1, &muiName); }
    GLObject(GLObject&& other) noexcept : muiName(std::exchange(other.muiName, 0)) {}
    GLObject& operator=(GLObject&& other) noexcept
    {
        std::swap(muiName, other.muiName);
        return *this;
    }

    operator GLuint() const { return muiName; }

private:
    GLuint muiName = 0;
};

using GLBuffer = GLObject<glGenBuffers, glDeleteBuffers>;
using GLVertexArray = GLObject<glGenVertexArrays, glDeleteVertexArrays>;
using GLTexture = GLObject<glGenTextures, glDeleteTextures>;
using GLSampler = GLObject<glGenSamplers, glDeleteSamplers>;
using GLFramebuffer = GLObject<glGenFramebuffers, glDeleteFramebuffers>;

/// The texture unit for uploads and copies. Those below it are the eight maps.
inline constexpr GLint kGLSpareUnit = 8;

/// Binds a texture to the spare unit, and says how many levels it is going to have.
void GLBeginTexture(GLuint uiTexture, u32 uiLevelCount);

/// The texts lack their version line. Programs last as long as the context; a failure is fatal.
[[nodiscard]] GLuint GLLinkProgram(const std::string& vertexText, const std::string& pixelText);

/// What a target's texture hands on when sampled.
enum class GLChannels : u8 {
    kAll,
    kOpaque, ///< Its alpha reads as full, whatever was written there.
    kRed,    ///< It keeps only red, and hands it on in all four: a quarter of the bytes.
};

/// A texture that can be drawn into. Row 0 is the top of the picture.
struct GLTarget {
    GLTarget(u32 uiWidth, u32 uiHeight, GLChannels channels = GLChannels::kAll);

    u32 muiWidth;
    u32 muiHeight;
    GLChannels mChannels;
    GLTexture mTexture;
    GLFramebuffer mFramebuffer;
};
