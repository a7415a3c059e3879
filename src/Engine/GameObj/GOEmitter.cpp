/*
 * Loads an emitter's emission types and force fields from a package, holds the texels of its
 * particle textures while it is registered, and steps its particles at a rate that may depend on
 * distance and visibility. The two Decode functions read a record field by field and check the
 * values before the loaders use them. LoadRecord fills the emission types, and Register and
 * Unregister then take and return their texels through HoldTexels. Update asks IsUpdateDue whether
 * the particles are to move in this call.
 */
#include "Engine/GameObj/GOEmitter.h"

#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/GameObj/GOEmitterField.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZParticleType.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"

#include <algorithm>
#include <span>
#include <utility>

namespace {

/// What a package may set of an emitter's flags; an instance needs a source first.
constexpr u32 kEmitterFlags_Settings = kEmitterFlag_Hidden | kEmitterFlag_NoInstances |
                                       kEmitterFlag_HeatHaze | kEmitterFlag_NoDepthTest;

// One NaN or infinity is enough to fail; an empty span passes.
bool AllFinite(std::span<const float> values)
{
    return std::ranges::all_of(values, [](float fValue) { return IsFinite(fValue); });
}

// The order of the reads is the layout of the record, so moving one line shifts the values of
// those after it.
bool Decode(BUByteReader& in, EmissionParams& out)
{
    out.uiFlags = in.Read<EmissionFlags_e>();
    out.uiMaxParticles = in.U32();
    out.fFrequency = in.F32();
    out.fConeInside = in.F32();
    out.fConeOutside = in.F32();
    out.fHeadingMin = in.F32();
    out.fHeadingMax = in.F32();
    out.fImpulseMin = in.F32();
    out.fImpulseMax = in.F32();
    out.volume = ReadVector3(in);
    out.fClipDistance = in.F32();
    out.fFadeDistance = in.F32();
    out.fScale = in.F32();
    out.fEmitStart = in.F32();
    out.fEmitDuration = in.F32();
    out.offset = ReadVector3(in);
    out.fNearClipDistance = in.F32();
    out.fNearFadeDistance = in.F32();
    in.Array(out.emissionTransform.mfMatrix);
    out.uiBurst = in.U32();

    // The integers are left out as they have no such values, and the vectors and the matrix are
    // checked apart from this list.
    const float fScalars[] = {
        out.fFrequency,        out.fConeInside,      out.fConeOutside, out.fHeadingMin,
        out.fHeadingMax,       out.fImpulseMin,      out.fImpulseMax,  out.fClipDistance,
        out.fFadeDistance,     out.fScale,           out.fEmitStart,   out.fEmitDuration,
        out.fNearClipDistance, out.fNearFadeDistance};
    in.Require(AllFinite(fScalars) && AllFinite(out.emissionTransform.mfMatrix));
    in.Require(IsFinite(out.volume) && IsFinite(out.offset));
    // LoadRecord sizes the particle storage by this count, so the limit has to be applied before
    // it gets there.
    return in.Require(out.uiMaxParticles <= GOEmitterBC::kMaxParticles && out.fFrequency >= 0.0f);
}

bool Decode(BUByteReader& in, APIEmitterField_Base& out)
{
    out.uiType = static_cast<EmitterField_FieldType_e>(in.U32());
    out.spaceType = static_cast<EmitterField_SpaceType_e>(in.U32());
    out.position = ReadVector3(in);
    out.direction = ReadVector3(in);
    out.up = ReadVector3(in);
    out.uiFlags = in.Read<EmitterFieldFlags_e>();
    // This field takes two bytes in the record, not four; a wider read would displace all that
    // follows.
    out.uiBoundingVolumeMask = EmitterField_BoundingVolume_e(in.U16());
    out.effectBoxPosition = ReadVector3(in);
    out.effectBoxDimentions = ReadVector3(in);
    out.effectSpherePosition = ReadVector3(in);
    out.fEffectSphereRadius = in.F32();
    out.uiParticleAffectMask = in.U32();
    // The casts above accept any number, so one that names no kind of field, or a space past the
    // last, is refused here.
    in.Require(GOEmitterField::IsKind(out.uiType) &&
               out.spaceType <= kEmitterField_SpaceType_LocalPos_WorldOri);
    return in.Require(IsFinite(out.position) && IsFinite(out.direction) &&
                      IsFinite(out.effectBoxPosition) && IsFinite(out.effectBoxDimentions) &&
                      IsFinite(out.effectSpherePosition) && IsFinite(out.fEffectSphereRadius));
}

} // namespace

bool GOEmitter::LoadSubChunk(LDChunk& chunk, BUStream& stream)
{
    switch (chunk.mChunk.uiType) {
    case kCMChunkType_GO_Emitter: return LoadRecord(chunk, stream);
    case kCMChunkType_GOEmitterField_Field: return LoadField(chunk, stream);
    default: return GOGameObj::LoadSubChunk(chunk, stream);
    }
}

bool GOEmitter::LoadRecord(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadPayload(stream);
    muiEmitterFlags = in.U32() & kEmitterFlags_Settings;
    muiRenderCamMask = in.U32();
    muiLightMask = in.U32();
    muiActiveFields = in.U32();
    const u32 uiNbTypes = in.U32();
    // The count is checked before the loop because it bounds the writes to mppEmissionData, which
    // has room for kMaxEmissionTypes.
    if (!in.Require(uiNbTypes >= 1 && uiNbTypes <= kMaxEmissionTypes && !IsComplete()))
        return BUFail("an emitter's record is malformed");

    for (u32 i = 0; i < uiNbTypes; ++i) {
        auto* pData = new GOEmitterData;
        // The emitter takes the new entry before anything is read into it, so a return from within
        // this loop does not lose the pointer.
        mppEmissionData[muiNbTypes++] = pData;
        pData->uiCRC = in.U32();
        const u32 uiTypeCRC = in.U32();
        if (!Decode(in, pData->params))
            return BUFail("an emitter's emission type is malformed");
        // The record names its particle type by CRC, so that type has to be available by now; if
        // it is not, the whole load fails.
        pData->pType = gpResourceMgrPtr->GetResourceByCRC<RZParticleType>(uiTypeCRC);
        if (!pData->pType)
            return BUFail("an emitter's particle type is missing");
        pData->SetCapacity(pData->params.uiMaxParticles);
    }
    // Setting the lowest bit keeps the seed from being zero: a CRC of 0x10 gives 0x11. The same
    // CRC gives the same seed in every run.
    muiRandom = muiGOCRC | 1;
    UpdateClipDistance();
    return in.Ok() || BUFail("an emitter's record is cut short");
}

bool GOEmitter::LoadField(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadPayload(stream);
    const u32 uiSlot = in.U32();
    // Each kind's own part is its magnitude, and for some its reach, so this record holds any.
    APIEmitterField_Fan record;
    Decode(in, record);
    record.fMagnitude = in.F32();
    record.fMaxDistance = in.F32();
    // The range of the slot is tested before it is used as an index. A slot that is already filled
    // is refused, so two records cannot claim the same one.
    if (!in.Require(uiSlot < kMaxFields && !mpFields[uiSlot] && IsFinite(record.fMagnitude) &&
                    IsFinite(record.fMaxDistance)))
        return BUFail("an emitter's force field is malformed");
    return SetFieldParams(uiSlot, &record) || BUFail("an emitter's force field is malformed");
}

// The texels are taken here and not at load, so an emitter that is loaded but not registered does
// not hold them.
void GOEmitter::Register(u32 uiFlags)
{
    GRClippableObjBox::Register(GRClipObjType_Emitter);
    ComputeBoundingVolume();
    HoldTexels(true);
    GOGameObj::Register(uiFlags);
}

void GOEmitter::Unregister(u32 uiFlags)
{
    HoldTexels(false);
    GOEmitterBC::Unregister(uiFlags);
}

void GOEmitter::HoldTexels(bool bHold)
{
    // Makes repeated calls harmless: a second hold in a row takes nothing, and a release without a
    // hold gives nothing back, so the two stay in balance.
    if (std::exchange(mbHoldsTexels, bHold) == bHold)
        return;
    // Its own types, which wait aside while it shows another emitter's particles.
    const bool bInstance = IsInstance();
    // Going by its own types in both cases means that an emitter which becomes an instance between
    // hold and release still gives back the textures it took.
    const u32 uiNbTypes = bInstance ? muiOwnNbTypes : muiNbTypes;
    for (u32 i = 0; i < uiNbTypes; ++i) {
        const GOEmitterData* pData = bInstance ? mpOwnData[i] : mppEmissionData[i];
        // An entry, its type or its texture may be null, and is then passed over.
        RZTexture* pTexture = pData && pData->pType ? pData->pType->mpTexture : nullptr;
        if (pTexture && bHold)
            gpResourceMgrPtr->AcquireDiscardableData(pTexture, kResDiscardablePriority_Medium,
                                                     false);
        else if (pTexture)
            gpResourceMgrPtr->ReleaseDiscardableData(pTexture, false);
    }
}

void GOEmitter::Update(float fDeltaT)
{
    // IsUpdateDue takes the step by reference, so the particles and BaseUpdate both get the value
    // it leaves. BaseUpdate runs even when the particles are not due.
    if (IsUpdateDue(fDeltaT))
        UpdateParticles(fDeltaT, false);
    BaseUpdate(fDeltaT);
}

bool GOEmitter::IsUpdateDue(float& fDeltaT)
{
    GEUpdateFrequencyData& data = mEmitterUpdateFrequencyData;
    // Either flag is enough to go on. With neither, the particles are due each time, the step
    // stays as it was, and the view state is not worked out.
    if (!(data.uiFlags &
          (GEUpdateFrequencyData::kFlag_DelaysInUse | GEUpdateFrequencyData::kFlag_InitDelays)))
        return true;
    const auto [fDistance, bVisible] = GetViewState();
    return data.IsDelayOver(fDistance, bVisible, fDeltaT);
}
