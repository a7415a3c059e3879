/*
 * Writes a particle description as one fixed run of fields, with the texture frames at its end,
 * and wraps it as a library resource. The order of the calls is the layout, so moving one shifts
 * all that follows it.
 */
#include "DiscWriter/DWParticleType.h"

#include "API/APIResourceTypes.h"
#include "DiscWriter/DWMath.h"
#include "DiscWriter/DWNameTable.h"

namespace {

/// The shorter layout, which holds all that the engine keeps.
constexpr u16 kVersion = 19;
constexpr size_t kWindAndMapsSize = 44;
constexpr size_t kCollisionSize = 28;

} // namespace

DWResource DWParticleType(const std::string& name, const DWParticleTypeDesc& desc)
{
    DWBytes out;
    out.U32(desc.uiFlags).U32(DWOptionalCRC(desc.texture));
    // Here and for the scale the maximum goes before the minimum, the reverse of their order in
    // the struct.
    out.F32(desc.fMaxLifetime).F32(desc.fMinLifetime).Array(desc.fTimes);
    out.F32(desc.fMaxScale).F32(desc.fMinScale);
    for (const BUVector2& vSize : desc.sizes)
        out << vSize;
    for (const BUVector4& vColor : desc.colors)
        out << vColor;
    (out << desc.vOrientation).U16(desc.uiFrameCount).U8(desc.uiAlphaTestRef).U8(0);
    out.F32(desc.fFramesPerSecond)
        .F32(desc.fCycleCount)
        .Array(desc.fAngles)
        .Zeros(kWindAndMapsSize);
    out.F32(desc.fSpeedScale).F32(desc.fStartFadeAngle).F32(desc.fFadedAngle).Zeros(kCollisionSize);
    out.U32(desc.uiFlags2).F32(desc.fMinAngularVelocity).F32(desc.fMaxAngularVelocity);
    out.F32(desc.fEndAngularVelocityScale).U32(desc.uiSpinAxis).U32(0);

    // uiFrameCount decides, not the list: at 0 any frames given are left out, and above 0 an empty
    // list still writes its count of 0.
    if (desc.uiFrameCount > 0) {
        out.U32(desc.frames.size());
        for (const DWParticleFrame& frame : desc.frames) {
            out.U32(frame.uiFrame);
            for (const BUVector2& vCorner : frame.corners)
                out << vCorner;
        }
    }

    DWResource type = {kCMChunkType_Gen_ParticleLibrary,
                       kCMResourceType_ParticleDesc,
                       name,
                       {DWChunk(kCMChunkType_Particle_Resource, out).Version(kVersion)}};
    if (!desc.texture.empty())
        type.references = {{kCMResourceType_Texture, desc.texture}};
    return type;
}
