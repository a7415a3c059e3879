/*
 * Describes the ball's fading trail and, if two ends are given, a rope, and adds the object whose
 * "Ribbons" logic is told where the rope hangs.
 */
#include "Scenes/Ribbons.h"

#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWPictureResources.h"
#include "Scenes/Art.h"

DWMotionTrailDesc FadingTrail(float fDuration, const std::array<BUVector4, 4>& colors)
{
    DWMotionTrailDesc desc{.fDuration = fDuration, .uiSamplingFrequency = 30, .uiSampleCount = 1};
    // Three times serve four colours, since the first colour belongs to the head. They are
    // fractions of the duration: for the ball's 0.8 seconds they fall at 0.2, 0.48 and 0.8.
    desc.fTime[0] = 0.25f;
    desc.fTime[1] = 0.6f;
    desc.fTime[2] = 1.0f;
    for (auto& row : desc.colors)
        std::copy(colors.begin(), colors.end(), row);
    return desc;
}

void AddRibbons(DWPackage& package, const std::optional<RopeEnds>& rope)
{
    // Warm at the ball, paler and clear by the time it has faded.
    package.Add(DWMotionTrail("BallTrail", FadingTrail(0.8f, {{{1.0f, 0.85f, 0.3f, 0.9f},
                                                               {1.0f, 0.55f, 0.15f, 0.6f},
                                                               {0.9f, 0.3f, 0.1f, 0.3f},
                                                               {0.8f, 0.2f, 0.1f, 0.0f}}})));
    DWLogic logic{"Ribbons"};
    if (rope) {
        package.Add(PaintRope("Rope"));
        // Without a rope the logic gets no argument block at all. With one, the body is six
        // floats, the start's x, y, z before the end's.
        logic.args = DWParamBlock{.uiCRC = DWNameCRC("Rope")};
        for (const BUVector3& vEnd : {rope->vStart, rope->vEnd})
            logic.args->body.F32(vEnd.x).F32(vEnd.y).F32(vEnd.z);
    }
    package.Add(DWLogicCode("Ribbons"));
    package.Add(DWGameObj{.name = "Ribbons", .logics = {logic}}.Resource());
}
