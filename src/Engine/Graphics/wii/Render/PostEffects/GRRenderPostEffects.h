#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Math/BURect.h"
#include "Platform/GX/GXTypes.h"

class GRCamera;

/// Works over a camera's finished picture. Owned by the graphics manager; main thread only.
/// Mirroring is its only effect yet.
class GRRenderPostEffects {
public:
    void Init();

    /// Follows the camera's rectangle.
    void Update(GRCamera* pCam);

    void RenderPostOpaqueEffects(GRCamera*) {}
    void RenderPostEffects(GRCamera* pCam);

private:
    /// Moves the picture into the frame copy, and binds that as the first texture.
    void CopyFrame();
    void RenderMirror();

    BUHeapArray<u8> mFrameCopy; ///< Holds a whole screen.
    GXTexObj mFrameTexObj{};
    BURect mRenderRect{}; ///< In pixels.
};
