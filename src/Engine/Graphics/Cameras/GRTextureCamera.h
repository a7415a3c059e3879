#pragma once

#include "Engine/Graphics/Cameras/GRCamera.h"

class GRTexture;
class RZTexture;

/// Draws into a rectangle of the frame buffer before the main views do, and moves the picture into
/// a texture. The texture has the picture's size for as long as the camera lives.
class GRTextureCamera final : public GRMainCamera {
public:
    /// The texture is a handle or a name's CRC. The rectangle is in fractions of the screen, or
    /// null for all of it.
    GRTextureCamera(u32 uiTexture, const BURect* pRect);
    ~GRTextureCamera() override;

    void Init(u32) override;
    void PostRender() override;

    RZTexture* mpRZTexture = nullptr; ///< Holds a usage. Null if it cannot be drawn into.
    u32 muiOriginalTextureWidth = 0;
    u32 muiOriginalTextureHeight = 0;

private:
    void FitViewRect(const BURect* pRect);

    /// What the resource shows now, if that can take a picture of this size.
    [[nodiscard]] GRTexture* GetTarget(u32 uiWidth, u32 uiHeight) const;
};
