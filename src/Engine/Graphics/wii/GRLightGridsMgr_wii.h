#pragma once

#include "Engine/Graphics/GRLightGridsMgrBC.h"
#include "Platform/GX/GXTypes.h"

/// Bakes the light at a place into a texture in which a material looks up each pixel's normal.
///
/// A place gets a lattice of 5 x 5 x 5 normals. The GPU has no solid textures, so the five layers
/// lie one under the other, 16 rows apart, and an indirect texture turns a normal's z into the step
/// between them. Nine places share a texture, three by three in each layer.
class GRLightGridsMgrImp : public GRLightGridsMgrBC {
public:
    GRLightGridsMgrImp();

    /// Null where there is no grid. Otherwise it writes the centre of the place's tile, as two
    /// numbers in texels. The texture lasts until the end of the frame, and holds half the light.
    GXTexObj* Fetch(const BUVector3& vPosition, u32 uiRenderCamMask, float* pfTranslation);

    /// Forgets the texture that it was filling, which was the last frame's memory.
    void ResetFetchState() { mpCurTexture = nullptr; }

    GXTexObj mIndTex{};

private:
    static constexpr u32 kLatticeSize = 5;

    /// One normal of the lattice: the three faces that it sees, and how much of each.
    struct Direction {
        u8 uiFaceIndexes[3];
        float fFacesWeights[3];
    };

    void InitWeights();
    void InitIndirectTexture();
    void ReAllocLightGridTexture();
    void Bake(const BUVector3* pFaces, u32 uiLeft, u32 uiTop);

    Direction mDirections[kLatticeSize][kLatticeSize][kLatticeSize]; ///< By z, y and x.
    BUHeapArray<u8> mpuiIndTexData;
    GXTexObj* mpCurTexture = nullptr;
    u8* mpCurTexData = nullptr;
    u32 muiCurFetchCount = 0; ///< The slot that the last fetch took.
};
