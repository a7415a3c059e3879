/*
 * Lets game logic read, change and step particle emitters, their emissions, particle types and
 * force fields. Emitter entries turn a handle and its parameters into objects: queries read one
 * resolved emitter and fall back to a neutral value or leave the output alone, while setters run a
 * small function on each match. Changes to flags, particles, emission parameters, update frequency
 * and fields run under the object's lock; opacity, bounding box, camera mask and instancing are
 * written without it. Particle type entries take a resource handle instead and hold the type
 * during the access. No state is kept here.
 */
#include "Engine/GameLogic/common/GLAPIEmitter.h"

#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GOEmitter.h"
#include "Engine/Resources/RZParticleType.h"
#include "Engine/Resources/RZResourceMgr.h"

GL_DEFINE_API(APIEmitter);

namespace {

/// What is no particle type counts as none.
using HeldType = RZHeld<RZParticleType>;

// Serves the queries. It takes no lock, and the result is null when nothing resolves to an
// emitter, so each caller tests it.
const GOEmitter* First(GameObjHandle hEmitter, GetObjParams* pParams)
{
    return GLAPIResolveObj<GOEmitter>(hEmitter, pParams);
}

// Runs Action on each matching emitter with that emitter locked. A return inside Action skips just
// the current emitter, not the ones after it.
template <class ActionFn>
void ForEachLocked(GameObjHandle hEmitter, GetObjParams* pParams, ActionFn Action)
{
    GLAPIForEachLockedObj<GOEmitter>(hEmitter, pParams, Action);
}

} // namespace

// Flags.

void GLAPIEmitter::AddFlags(GameObjHandle hEmitter, GetObjParams* pParams,
                            EmitterFlags_e uiFlagsToAdd)
{
    ForEachLocked(hEmitter, pParams, [&](GOEmitter& emitter) {
        // The new mask is built from each emitter's own flags, so emitters that differ stay
        // different: adding 0x4 turns 0x1 into 0x5 and 0x2 into 0x6. It goes through
        // SetEmitterFlags instead of writing the member directly.
        emitter.SetEmitterFlags(emitter.muiEmitterFlags | uiFlagsToAdd);
    });
}

void GLAPIEmitter::RemoveFlags(GameObjHandle hEmitter, GetObjParams* pParams,
                               EmitterFlags_e uiFlagsToRemove)
{
    ForEachLocked(hEmitter, pParams, [&](GOEmitter& emitter) {
        emitter.SetEmitterFlags(emitter.muiEmitterFlags & ~uiFlagsToRemove);
    });
}

EmitterFlags_e GLAPIEmitter::GetFlags(GameObjHandle hEmitter, GetObjParams* pParams)
{
    const GOEmitter* pEmitter = First(hEmitter, pParams);
    return pEmitter ? EmitterFlags_e(pEmitter->muiEmitterFlags) : kEmitterFlag_None;
}

// Particle types.

void GLAPIEmitter::ParticleAddFlags(ResourceHandle hType, ParticleTypeFlags_e uiFlagsToAdd)
{
    // The holder is declared in the if, so it lives until the write is done. The flags belong to
    // the type and not to an emitter, so the change is shared by the emissions that use this type.
    if (const HeldType type(hType); type)
        type->GetParticleTypeData()->muiFlags |= uiFlagsToAdd;
}

void GLAPIEmitter::ParticleRemoveFlags(ResourceHandle hType, ParticleTypeFlags_e uiFlagsToRemove)
{
    if (const HeldType type(hType); type)
        type->GetParticleTypeData()->muiFlags &= ~uiFlagsToRemove;
}

ParticleTypeFlags_e GLAPIEmitter::ParticleGetFlags(ResourceHandle hType)
{
    const HeldType type(hType);
    return type ? ParticleTypeFlags_e(type->GetPartFlags()) : kParticleFlag_None;
}

void GLAPIEmitter::GetParticleTypeDesc(ResourceHandle hType, ParticleTypeDesc& desc)
{
    // If the handle is no particle type, desc keeps what the caller put in it.
    if (const HeldType type(hType); type)
        type->GetDesc(&desc);
}

void GLAPIEmitter::SetParticleTypeDesc(ResourceHandle hType, const ParticleTypeDesc& desc)
{
    if (const HeldType type(hType); type)
        type->SetDesc(&desc);
}

void GLAPIEmitter::SetParticleTypeOpacity(ResourceHandle, const float) {}

void GLAPIEmitter::ParticleSetCollisionParameters(ResourceHandle hType, u64, u64, float, float,
                                                  ParticleCollisionFlags_e)
{
    const HeldType type(hType);
}

// Works out the alpha of a type at a point of its life, from 0 at birth to 1 at death, by linear
// interpolation between colour keys. The first key sits at time 0 and has no entry in pTimes, so
// pTimes[i] is the time of color[i + 1]. With alpha 1 in the first key, and a second key of alpha
// 0 at time 0.5, a life of 0.25 gives 1 + 0.25 / 0.5 * (0 - 1) = 0.5.
float GLAPIEmitter::GetParticleTypeOpacity(ResourceHandle hType, float fLifePercentage)
{
    ParticleTypeDesc desc;
    {
        // The inner scope ends the hold once the description is filled in; the rest works on the
        // local desc alone.
        const HeldType type(hType);
        // An unknown type counts as fully opaque, whereas GetEmissionOpacity answers 0 for an
        // emission that is not there.
        if (!type)
            return 1.0f;
        type->GetDesc(&desc);
    }
    const float fLife = BUClamp(fLifePercentage, 0.0f, 1.0f);
    if (fLife == 0.0f)
        return desc.color[0].w;
    float fPreviousTime = 0.0f;
    float fPreviousAlpha = desc.color[0].w;
    for (u32 i = 0; i < kParticleKeyCount - 1; ++i) {
        const float fTime = desc.pTimes[i];
        const float fAlpha = desc.color[i + 1].w;
        // Moves on while life lies beyond this key, remembering the key as the start of the next
        // span. The test is strict, so a life equal to the key's time stops here and yields
        // exactly that key's alpha. Of two keys at the same time, the later one starts the span
        // that follows.
        if (fLife > fTime) {
            fPreviousTime = fTime;
            fPreviousAlpha = fAlpha;
            continue;
        }
        const float fSpan = fTime - fPreviousTime;
        if (fSpan == 0.0f)
            return fAlpha;
        return fPreviousAlpha + (fLife - fPreviousTime) / fSpan * (fAlpha - fPreviousAlpha);
    }
    // Life lies past the last timed key, so its alpha holds until death.
    return desc.color[kParticleKeyCount - 1].w;
}

// Simulation.

void GLAPIEmitter::SimulateUpdate(GameObjHandle hEmitter, GetObjParams* pParams, u32 uiNbFrames,
                                  float fFrameTime)
{
    ForEachLocked(hEmitter, pParams, [&](GOEmitter& emitter) {
        // Emitters that are instances are passed over; the rest are still stepped.
        if (emitter.IsInstance())
            return;
        // All steps run at once on the caller's thread while the emitter is locked, so the cost
        // grows with the count. 30 frames of 0.5 advance the particles by 15 in one call.
        for (u32 i = 0; i < uiNbFrames; ++i)
            emitter.UpdateParticles(fFrameTime, true);
    });
}

void GLAPIEmitter::KillParticles(GameObjHandle hEmitter, GetObjParams* pParams)
{
    ForEachLocked(hEmitter, pParams, [](GOEmitter& emitter) { emitter.KillParticles(); });
}

void GLAPIEmitter::AddParticle(GameObjHandle hEmitter, GetObjParams* pParams, u32 uiEmission,
                               const BUVector3& vPos)
{
    ForEachLocked(hEmitter, pParams, [&](GOEmitter& emitter) {
        // Must come first, as the calls below use the emission's index without a further test.
        if (!emitter.GetEmission(uiEmission))
            return;
        BUMatrix emission;
        // The order matters: the precalculated data is derived from this matrix, and Emit needs
        // both. They are computed afresh for each emitter, since each has its own place in the
        // world.
        emitter.CalculateWorldEmissionMatrix(emission, uiEmission);
        GOEmitterPrecalEmitData precalc;
        emitter.PrecalcEmissionData(precalc, emission, uiEmission);
        emitter.Emit(0.0f, emission, precalc, uiEmission, &vPos, nullptr, false);
    });
}

void GLAPIEmitter::Reset(GameObjHandle hEmitter, GetObjParams* pParams, u32 uiEmission)
{
    ForEachLocked(hEmitter, pParams, [&](GOEmitter& emitter) { emitter.Reset(uiEmission); });
}

// Emission types.

u32 GLAPIEmitter::GetEmissionCount(GameObjHandle hEmitter, GetObjParams* pParams)
{
    const GOEmitter* pEmitter = First(hEmitter, pParams);
    return pEmitter ? pEmitter->muiNbTypes : 0;
}

ResourceHandle GLAPIEmitter::GetEmissionParticleType(GameObjHandle hEmitter, GetObjParams* pParams,
                                                     u32 uiEmission)
{
    const GOEmitter* pEmitter = First(hEmitter, pParams);
    const GOEmitterData* pData = pEmitter ? pEmitter->GetEmission(uiEmission) : nullptr;
    // Three things can be missing: the emitter, the emission or its type. Each of them ends in the
    // invalid handle.
    return pData && pData->pType ? pData->pType->GetHandle() : kResourceHandleInvalid;
}

u32 GLAPIEmitter::GetEmissionIndex(GameObjHandle hEmitter, GetObjParams* pParams,
                                   const u32 uiEmissionCRC)
{
    const GOEmitter* pEmitter = First(hEmitter, pParams);
    // Searches the slots up to the fixed maximum instead of stopping at muiNbTypes, so an emission
    // behind an empty slot is found as well. The result is the slot number, which the other
    // emission entries take as uiEmission. If two slots share a CRC, the lower one wins.
    for (u32 i = 0; pEmitter && i < GOEmitter::kMaxEmissionTypes; ++i) {
        const GOEmitterData* pData = pEmitter->mppEmissionData[i];
        if (pData && pData->uiCRC == uiEmissionCRC)
            return i;
    }
    // Stands for "not found", both for a missing emitter and for an unknown CRC.
    return 0xFFFFFFFF;
}

void GLAPIEmitter::GetEmissionParams_Deprecated(GameObjHandle hEmitter, GetObjParams* pParams,
                                                u32 uiEmission, EmissionParams& params)
{
    if (GOEmitter* pEmitter = GLAPIResolveObj<GOEmitter>(hEmitter, pParams)) {
        // Resolved without First, because the lock and the call need an emitter that is not const.
        // When none resolves, params stays untouched.
        const GLAPIObjLock lock(*pEmitter);
        pEmitter->GetEmissionParams(uiEmission, &params);
    }
}

void GLAPIEmitter::SetEmissionParams_Deprecated(GameObjHandle hEmitter, GetObjParams* pParams,
                                                u32 uiEmission, const EmissionParams& params)
{
    ForEachLocked(hEmitter, pParams,
                  [&](GOEmitter& emitter) { emitter.SetEmissionParams(uiEmission, &params); });
}

void GLAPIEmitter::GetEmissionParams(GameObjHandle hEmitter, GetObjParams* pParams, u32 uiEmission,
                                     EmissionParamsV2& params)
{
    if (GOEmitter* pEmitter = GLAPIResolveObj<GOEmitter>(hEmitter, pParams)) {
        const GLAPIObjLock lock(*pEmitter);
        pEmitter->GetEmissionParams(uiEmission, &params);
    }
}

void GLAPIEmitter::SetEmissionParams(GameObjHandle hEmitter, GetObjParams* pParams, u32 uiEmission,
                                     const EmissionParamsV2& params)
{
    ForEachLocked(hEmitter, pParams,
                  [&](GOEmitter& emitter) { emitter.SetEmissionParams(uiEmission, &params); });
}

float GLAPIEmitter::GetEmissionOpacity(GameObjHandle hEmitter, GetObjParams* pParams,
                                       const u32 uiEmission)
{
    const GOEmitter* pEmitter = First(hEmitter, pParams);
    const GOEmitterData* pData = pEmitter ? pEmitter->GetEmission(uiEmission) : nullptr;
    // An emission that does not exist reads as invisible; a caller cannot tell it from one whose
    // opacity was set to 0.
    return pData ? pData->fOpacity : 0.0f;
}

void GLAPIEmitter::SetEmissionOpacity(GameObjHandle hEmitter, GetObjParams* pParams,
                                      const u32 uiEmission, const float fOpacity)
{
    GLAPIForEachObj<GOEmitter>(hEmitter, pParams, [&](GOEmitter& emitter) {
        // The index is tested on each emitter separately, so those lacking this emission are
        // skipped and the others still change.
        if (GOEmitterData* pData = emitter.GetEmission(uiEmission))
            pData->fOpacity = fOpacity;
    });
}

void GLAPIEmitter::GetEmissionBoundingBox(GameObjHandle hEmitter, GetObjParams* pParams,
                                          const u32 uiEmission, BUBox& box)
{
    const GOEmitter* pEmitter = First(hEmitter, pParams);
    // box is written only when the emission exists, so the caller should give it a value first.
    if (const GOEmitterData* pData = pEmitter ? pEmitter->GetEmission(uiEmission) : nullptr)
        box.FromAABB(pData->aABB);
}

void GLAPIEmitter::SetEmissionBoundingBox(GameObjHandle hEmitter, GetObjParams* pParams,
                                          const u32 uiEmission, const BUBox& box)
{
    GLAPIForEachObj<GOEmitter>(hEmitter, pParams, [&](GOEmitter& emitter) {
        if (GOEmitterData* pData = emitter.GetEmission(uiEmission))
            pData->aABB = box.ToAABB();
    });
}

float GLAPIEmitter::GetClipDistance(GameObjHandle hEmitter, GetObjParams* pParams)
{
    const GOEmitter* pEmitter = First(hEmitter, pParams);
    // Without an emitter the answer is the largest float, so a distance compared with it counts as
    // within range.
    return pEmitter ? pEmitter->mfClipDistance : kfFloatMax;
}

u32 GLAPIEmitter::GetGlobalParticleCount(GameObjHandle hEmitter, GetObjParams* pParams)
{
    const GOEmitter* pEmitter = First(hEmitter, pParams);
    return pEmitter ? pEmitter->GetParticleCount() : 0;
}

// Visibility and update frequency.

void GLAPIEmitter::SetRenderCamMask(GameObjHandle hEmitter, GetObjParams* pParams, u32 uiMask)
{
    GLAPIForEachObj<GOEmitter>(hEmitter, pParams,
                               [&](GOEmitter& emitter) { emitter.SetRenderCamMask(uiMask); });
}

u32 GLAPIEmitter::GetRenderCamMask(GameObjHandle hEmitter, GetObjParams* pParams)
{
    const GOEmitter* pEmitter = First(hEmitter, pParams);
    return pEmitter ? pEmitter->GetRenderCamMask() : 0;
}

void GLAPIEmitter::SetUpdateFrequency(GameObjHandle hEmitter, GetObjParams* pParams,
                                      const UpdateFrequencyParams& params)
{
    CMUpdateFrequencyParams converted;
    // Converted once before the loop, as the result is the same for all emitters.
    GEUpdateFrequencyData::ConvertToEngineUpdateFreq(params, converted);
    ForEachLocked(hEmitter, pParams, [&](GOEmitter& emitter) {
        GEUpdateFrequencyData& frequency = emitter.mEmitterUpdateFrequencyData;
        // The parameters are stored first, then validated, and only then does the reset start from
        // them. The reset keeps the emitter's own fResetDistance, which
        // SetUpdateFrequencyInitDelays takes as an argument.
        frequency.params = converted;
        frequency.Validate();
        frequency.Reset(frequency.fResetDistance, true);
    });
}

void GLAPIEmitter::SetUpdateFrequencyInitDelays(GameObjHandle hEmitter, GetObjParams* pParams,
                                                float fVisibleDelay, float fHiddenDelay,
                                                float fResetDistance)
{
    ForEachLocked(hEmitter, pParams, [&](GOEmitter& emitter) {
        emitter.mEmitterUpdateFrequencyData.SetInitDelays(fVisibleDelay, fHiddenDelay,
                                                          fResetDistance);
    });
}

// Force fields.

bool GLAPIEmitter::SetFieldParams(GameObjHandle hEmitter, GetObjParams* pParams, u32 uiField,
                                  const APIEmitterField_Base* pField)
{
    bool bSet = false;
    ForEachLocked(hEmitter, pParams, [&](GOEmitter& emitter) {
        // The call stands on the left of || on purpose: with bSet first, the short circuit would
        // skip the remaining emitters after one success. The result is true if at least one
        // emitter accepted the field.
        bSet = emitter.SetFieldParams(uiField, pField) || bSet;
    });
    return bSet;
}

bool GLAPIEmitter::GetFieldParams(GameObjHandle hEmitter, GetObjParams* pParams, u32 uiField,
                                  APIEmitterField_Base* pField)
{
    const GOEmitter* pEmitter = First(hEmitter, pParams);
    return pEmitter && pEmitter->GetFieldParams(uiField, pField);
}

void GLAPIEmitter::EnableField(GameObjHandle hEmitter, GetObjParams* pParams, u32 uiField,
                               bool bEnable)
{
    // Each field is one bit of muiActiveFields, and shifting by the width of the type or more is
    // undefined, so the index is checked before a mask is built.
    if (uiField >= GOEmitter::kMaxFields)
        return;
    ForEachLocked(hEmitter, pParams, [&](GOEmitter& emitter) {
        // With fields 0 and 2 active the mask is 5: enabling field 1 gives 7, and disabling field
        // 0 gives 4. The other bits are kept.
        emitter.muiActiveFields = bEnable ? emitter.muiActiveFields | 1u << uiField
                                          : emitter.muiActiveFields & ~(1u << uiField);
    });
}

bool GLAPIEmitter::IsFieldEnabled(GameObjHandle hEmitter, GetObjParams* pParams, u32 uiField)
{
    const GOEmitter* pEmitter = First(hEmitter, pParams);
    // The range test has to precede the shift. A field out of range reads as disabled: a mask of 4
    // shifted by 2 leaves 1, so field 2 is on.
    return pEmitter && uiField < GOEmitter::kMaxFields &&
           (pEmitter->muiActiveFields >> uiField & 1);
}

EmitterField_FieldType_e GLAPIEmitter::GetFieldType(GameObjHandle hEmitter, GetObjParams* pParams,
                                                    u32 uiField)
{
    const GOEmitter* pEmitter = First(hEmitter, pParams);
    return pEmitter ? pEmitter->GetFieldType(uiField) : kEmitterField_FieldType_Invalid;
}

// Collisions and instancing.

bool GLAPIEmitter::IsCollidingWith(GameObjHandle hEmitter, GetObjParams* pParams,
                                   const EmitterCollideParams& params)
{
    return GLAPIFindFirstObj<GOEmitter>(hEmitter, pParams, [&](GOEmitter& emitter) {
        // Each emitter is locked only for its own test, and the search ends at the first one that
        // collides.
        const GLAPIObjLock lock(emitter);
        return emitter.IsCollidingWith(&params);
    });
}

void GLAPIEmitter::InstanciateFrom(GameObjHandle hEmitter, GetObjParams* pParams,
                                   GameObjHandle hSource, GetObjParams* pSourceParams)
{
    GOEmitter* pSource = GLAPIResolveObj<GOEmitter>(hSource, pSourceParams);
    // Without a source the targets stay as they are; earlier instancing is not undone.
    if (!pSource)
        return;
    GLAPIForEachObj<GOEmitter>(hEmitter, pParams, [&](GOEmitter& emitter) {
        // The target handle may cover the source too, and an emitter must not become an instance
        // of itself.
        if (&emitter != pSource)
            emitter.InstanciateFrom(pSource);
    });
}
