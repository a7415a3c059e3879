#include "DiscWriter/DWSoundOcclusion.h"
#include "Scenes/Sounds.h"

namespace {

/// The four upright faces of a box on the ground, two triangles each: the monument's plinth, its
/// column and the ball on top, as sound meets them.
void AddUprightBox(DWSoundOcclusion& occlusion, float fHalfWidth, float fHeight, u32 uiMaterial)
{
    const float h = fHalfWidth;
    const BUVector3 corners[4] = {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
    const BUVector3 vUp(0.0f, fHeight, 0.0f);
    for (u32 i = 0; i < 4; ++i) {
        const BUVector3& a = corners[i];
        const BUVector3& b = corners[(i + 1) % 4];
        occlusion.triangles.push_back({{a, b, b + vUp}, uiMaterial});
        occlusion.triangles.push_back({{a, b + vUp, a + vUp}, uiMaterial});
    }
}

} // namespace

DWChunk CourtyardSoundOcclusion()
{
    DWSoundOcclusion occlusion;
    occlusion.materials = {{"Marble", 0.0f}};
    AddUprightBox(occlusion, 0.7f, 3.6f, 0);
    return DWSoundOcclusionChunk(occlusion);
}
