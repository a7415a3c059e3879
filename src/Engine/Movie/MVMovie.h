#pragma once

#include "Engine/Movie/MVMovieBC.h"
#include "Platform/GX/GXTypes.h"

#include <memory>

class GRTexture;
class RZTexture;

/// Keeps a movie's frame as a GPU texture and draws it as a screen quad, with borders that keep the
/// movie's picture ratio. Owned by its movie; main thread. Sizes are in pixels.
class CriMvRenderer {
public:
    CriMvRenderer();
    ~CriMvRenderer();
    CriMvRenderer(const CriMvRenderer&) = delete;
    CriMvRenderer& operator=(const CriMvRenderer&) = delete;

    /// Ratios are width over height.
    void SetRatio(float fScreenRatio, float fMovieRatio);
    /// With a texture resource, its texture is replaced by one that shows the frames: in the
    /// resource's own memory with `bOverwrite` when that is large enough.
    void CreateTexture(u32 uiWidth, u32 uiHeight, RZTexture* pDestRZTexture, bool bOverwrite);
    void DestroyTexture();
    void DrawTexture() const;

    u32 muiVWidth = 0, muiVHeight = 0;
    u32 muiTexWidth = 0, muiTexHeight = 0;
    u32 muiTexBufSize = 0;
    u8* mpuiTexbuf = nullptr; ///< Owned, Custom heap.
    GXTexObj mTexObj = {};
    float mfHorBorder = 0.0f, mfVerBorder = 0.0f;
    float mfViewportTop = 0.0f, mfViewportBottom = 0.0f;
    float mfViewportLeft = 0.0f, mfViewportRight = 0.0f;
    std::unique_ptr<GRTexture> mpReplaceTexture;
    bool mbTexturesCreated = false;
    bool mbBuffersFilled = false;
    bool mbTextureWasOverwrited = false;
};

/// The console's part of a movie: its frame texture, and the hooks of the graphics manager.
class MVMovieImp : public MVMovieBC {
public:
    using MVMovieBC::MVMovieBC;
    ~MVMovieImp() override;

    /// Once a graphics frame: false before the cameras, for movies on a texture; true after them,
    /// for movies on the screen. Fetches the due frame and asks for the next decoding step.
    void Render(bool bScreenPass);
    /// Before the retrace: gives the decoder up to 1/33 s from the frame's start, once a frame.
    /// False when this movie is not playing, so that the next one is asked.
    bool MoviePreVSync(float fFrameDeltaT, bool bProfile);

    [[nodiscard]] const CriMvRenderer& GetRenderer() const { return mCriMvRenderer; }

protected:
    [[nodiscard]] bool HasTextures() const override { return mCriMvRenderer.mbTexturesCreated; }
    void DestroyTextures() override { mCriMvRenderer.DestroyTexture(); }

private:
    void CreateFrameTexture();

    CriMvRenderer mCriMvRenderer;
};

class MVMovie final : public MVMovieImp {
public:
    using MVMovieImp::MVMovieImp;
};
