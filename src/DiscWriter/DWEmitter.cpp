/*
 * Serialises a particle emitter as one chunk for its settings and emission types and one chunk for
 * each force field. The fields travel as extra chunks of the game object, which then builds the
 * resource around the emitter's own record.
 */
#include "DiscWriter/DWEmitter.h"

#include "DiscWriter/DWMath.h"

DWChunk DWEmitterField::Chunk() const
{
    DWBytes out;
    out.U32(uiSlot).U32(eKind).U32(eSpace) << vPosition << vDirection << vUp;
    out.U16(uiFlags).U16(uiVolumes) << vBoxPosition << vBoxHalfDims << vSpherePosition;
    out.F32(fSphereRadius).U32(uiAffectMask).F32(fMagnitude).F32(fMaxDistance);
    return {kCMChunkType_GOEmitterField_Field, out};
}

DWChunk DWEmitter::Chunk() const
{
    DWBytes out;
    out.U32(uiFlags).U32(uiRenderCamMask).U32(uiLightMask).U32(uiActiveFields);
    // The count comes first, as the emission records follow without any separator.
    out.U32(emissions.size());
    for (const DWEmission& emission : emissions) {
        const EmissionParams& p = emission.params;
        // Names are stored as CRCs, so the particle type is found by the CRC of its name.
        out.U32(DWNameCRC(emission.name)).U32(DWNameCRC(emission.particleType));
        out.U32(p.uiFlags).U32(p.uiMaxParticles).F32(p.fFrequency);
        out.F32(p.fConeInside).F32(p.fConeOutside).F32(p.fHeadingMin).F32(p.fHeadingMax);
        out.F32(p.fImpulseMin).F32(p.fImpulseMax) << p.volume;
        out.F32(p.fClipDistance).F32(p.fFadeDistance).F32(p.fScale);
        out.F32(p.fEmitStart).F32(p.fEmitDuration) << p.offset;
        out.F32(p.fNearClipDistance).F32(p.fNearFadeDistance).Array(p.emissionTransform.mfMatrix);
        out.U32(p.uiBurst);
    }
    return {kCMChunkType_GO_Emitter, out};
}

DWResource DWEmitter::Resource(const DWGameObj& object) const
{
    // The caller's object stays as it was, and chunks it already has come before the fields.
    DWGameObj withFields = object;
    for (const DWEmitterField& field : fields)
        withFields.chunks.push_back(field.Chunk());
    return withFields.Resource(*this);
}
