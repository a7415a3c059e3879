#pragma once

#include "Engine/Graphics/GRDelayedDeletion.h"
#include "Engine/Graphics/GRTexture.h"

/// A texture that the logic has made. Owned by the graphics manager; main thread only.
class GRDynamicTexture final : public GRDelayedDeletion {
public:
    GRTexture mTexture;
    int miRefCount = 0; ///< The texture resources that show it.
};
