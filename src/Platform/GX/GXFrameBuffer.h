#pragma once

#include "Platform/GX/GXInspect.h"
#include "Platform/GX/GXObjects.h"
#include "Platform/GX/GXState.h"

#include <optional>
#include <unordered_map>

/// The embedded frame buffer, the display buffers, and the passes that copy between them. Every
/// operation but Bind leaves OpenGL set up for itself. Owned by the device.
class GXFrameBuffer {
public:
    GXFrameBuffer();

    /// Comes before drawing.
    void Bind();
    void Clear(const GXRect& rect, GXColor color, u32 uiDepth);
    /// Leaves the colour and alpha as they stand.
    void ClearDepth(const GXRect& rect, u32 uiDepth);

    /// What a copy's target must hand on: one value a texel where the four components are the
    /// same, and full alpha where the copy keeps none.
    [[nodiscard]] static GLChannels GetCopyChannels(GXTexFmt format, bool bHasAlpha);

    /// Stores in the target what sampling a texture of the copy's format would give.
    void CopyToTexture(const GLTarget& target, const GXCopyState& copy, bool bHasAlpha);
    void CopyToDisplay(const void* pDisplayBuffer, const GXCopyState& copy);

    /// Then nothing reaches a buffer's pixels: draws, passes, clears and copies are all dropped.
    void DiscardPixels(bool bDiscard);
    [[nodiscard]] bool DiscardsPixels() const { return mbDiscardPixels; }

    /// Draws a display buffer into part of the window, and black around it. Unknown is all black.
    void Show(const void* pDisplayBuffer, float fGamma, const GXRect& place);

    [[nodiscard]] GXImage ReadDisplay(const void* pDisplayBuffer, float fGamma);
    [[nodiscard]] GXImage ReadColor(bool bHasAlpha);
    [[nodiscard]] u32 ReadDepth(u32 uiX, u32 uiY) const;

private:
    /// A clear that nothing has been drawn over. Knowing of it makes an empty frame free.
    struct Blank {
        GXRect rect;
        GXColor color;
        u32 uiDepth;

        bool operator==(const Blank&) const = default;
    };

    struct Picture {
        GLTarget target;
        float fGain = 1;
        std::optional<Blank> blank;
    };

    struct Pass {
        GLuint uiProgram;
        GLint iArguments;
    };

    /// Over the whole target, or only the area given of it.
    void RunPass(const std::string& body, GLuint uiSource, const GXRow& arguments,
                 const GXRect* pArea = nullptr);
    /// Into a display buffer's picture, or a copy's target, at the place's top left; its alpha is
    /// left as the frame buffer has it.
    void CopyPicture(const GLTarget& target, const GXRect& source, const GXRect& place = {0, 0});
    void DrawPicture(const Picture& picture, float fGamma, bool bTopRowLast);

    GLTarget mColor;
    GLTexture mDepth;
    bool mbCanClearTextures;
    bool mbDiscardPixels = false;
    std::optional<Blank> mBlank;
    GLVertexArray mNoVertices;
    std::unordered_map<std::string, Pass> mPasses;
    /// The text of each kind of copy's pass, by format, halving and alpha, written once.
    std::unordered_map<u32, std::string> mCopyBodies;
    std::unordered_map<const void*, Picture> mPictures;
};
