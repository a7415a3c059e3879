/*
 * Builds a rope as a straight row of equal particles, each linked to the next. CanBuild must have
 * accepted the parameters first, since the constructor checks nothing itself.
 */
#include "Engine/Physic/SoftBody/SBRope.h"

namespace {

constexpr float kfParticleMass = 0.2f;

} // namespace

bool SBRope::CanBuild(const SBRopeParams& params)
{
    return params.uiNbSubdivisions <= kMaxParticles - 2 &&
           IsFinite(params.vEndPos - params.vStartPos);
}

SBRope::SBRope(SBCreationFlags_e uiCreationFlags, const SBRopeParams& params)
    : PSSoftBody(uiCreationFlags, kSBSpringSystemType_Rope)
{
    // Three subdivisions give uiLast 4: five particles at 0, 0.25, 0.5, 0.75 and 1, and four
    // links. It is at least 1, so fAlong never divides by zero.
    const u32 uiLast = params.uiNbSubdivisions + 1;
    AllocSpringParticles(uiLast + 1);
    for (u32 i = 0; i <= uiLast; ++i) {
        const float fAlong = static_cast<float>(i) / static_cast<float>(uiLast);
        mSpringParticlesArray[i].Place(Lerp(params.vStartPos, params.vEndPos, fAlong));
        mSpringParticlesArray[i].SetMass(kfParticleMass);
    }
    // Pinning follows the loop, which would otherwise overwrite the zero mass.
    if (params.uiFlags & kSBRopeFlag_PinStart)
        mSpringParticlesArray[0].SetMass(0.0f);
    if (params.uiFlags & kSBRopeFlag_PinEnd)
        mSpringParticlesArray[uiLast].SetMass(0.0f);

    mLinkArray.Reallocate(uiLast);
    for (u32 i = 0; i < uiLast; ++i)
        CreateNewLink(i, i + 1);
    FinalizeInit();
}
