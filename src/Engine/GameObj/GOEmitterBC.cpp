/*
 * Runs a particle emitter: a step ages and moves the live particles, then emits new ones, and the
 * results feed the bounding volume and the collision test. UpdateParticles drives this for each
 * emission type through Simulate, then Emit, which calls Spawn. An emitter may instead be an
 * instance of another. Its emission pointers are then the source's, its own are put aside, and it
 * skips simulation. A source links its instances in a list and must release them before its
 * emission data goes. Random numbers come from one sequence per emitter, so the order of draws
 * affects the result.
 */
#include "Engine/GameObj/GOEmitterBC.h"

#include "Engine/GameObj/GOEmitter.h"
#include "Engine/GameObj/GOEmitterField.h"
#include "Engine/Resources/RZParticleType.h"
#include "Platform/Assert.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

/// Copies the fields that the two emission records share.
template <class From, class To>
void CopyCommon(const From& from, To& to)
{
    // This serves both directions, from record to stored settings and back. The timing and the
    // newer record's extra fields are left to the callers, and so is the cap on uiMaxParticles,
    // which is copied here as given.
    to.uiFlags = from.uiFlags;
    to.uiMaxParticles = from.uiMaxParticles;
    to.fFrequency = from.fFrequency;
    to.fConeInside = from.fConeInside;
    to.fConeOutside = from.fConeOutside;
    to.fHeadingMin = from.fHeadingMin;
    to.fHeadingMax = from.fHeadingMax;
    to.fImpulseMin = from.fImpulseMin;
    to.fImpulseMax = from.fImpulseMax;
    to.volume = from.volume;
    to.fClipDistance = from.fClipDistance;
    to.fFadeDistance = from.fFadeDistance;
    to.fScale = from.fScale;
    to.offset = from.offset;
    to.fNearClipDistance = from.fNearClipDistance;
    to.fNearFadeDistance = from.fNearFadeDistance;
    to.emissionTransform = from.emissionTransform;
    to.uiBurst = from.uiBurst;
}

/// How far a particle's quad may reach beyond its centre.
float ParticleReach(const GOEmitterData& data)
{
    // Half the diagonal is used because a quad may be turned to any angle. A 3 by 4 size has a
    // diagonal of 5, so with a largest scale of 2 and an fScale of 1 the reach is 0.5 * 5 * 2 = 5.
    const GOParticleType& type = *data.pType->GetParticleTypeData();
    float fLargest = 0.0f;
    for (const BUVector2& vSize : type.mSize)
        fLargest = BUMax(fLargest, std::sqrt(vSize.x * vSize.x + vSize.y * vSize.y));
    return 0.5f * fLargest * BUMax(type.mfMaxScale, type.mfMinScale) * data.params.fScale;
}

} // namespace

// Copies the settings but no live particles: count, timing and burst state keep their defaults, so
// the copy starts emitting afresh. The particle type is shared, so the copy takes a usage of its
// own, which the destructor gives back.
GOEmitterData::GOEmitterData(const GOEmitterData& source)
    : uiCRC(source.uiCRC), pType(source.pType), params(source.params), kept(source.kept),
      fOpacity(source.fOpacity)
{
    if (pType)
        pType->Get();
    SetCapacity(params.uiMaxParticles);
}

GOEmitterData::~GOEmitterData()
{
    RZSafeRelease(pType);
}

void GOEmitterData::SetCapacity(u32 uiMaxParticles)
{
    if (uiMaxParticles == particles.size())
        return;
    // Going from 100 to 40 with 60 alive keeps the first 40 particles. The count is lowered before
    // the loop so that it stays inside both arrays.
    BUHeapArray<GOParticle> resized(uiMaxParticles);
    uiNbParts = BUMin(uiNbParts, uiMaxParticles);
    for (u32 i = 0; i < uiNbParts; ++i)
        resized[i] = particles[i];
    particles = std::move(resized);
}

GOEmitterBC::GOEmitterBC(const GOEmitterBC& source)
    : GOGameObj(source), GRClippableObjBox(source),
      muiEmitterFlags(source.muiEmitterFlags & ~kEmitterFlag_Instance),
      mfClipDistance(source.mfClipDistance), muiLightMask(source.muiLightMask),
      mEmitterUpdateFrequencyData(source.mEmitterUpdateFrequencyData),
      muiActiveFields(source.muiActiveFields), muiRandom(source.muiRandom)
{
    // An instance is copied as the plain emitter it was before: its own settings are read from
    // where they were put aside, and the instance flag is dropped. The copy joins no source's list
    // and has no instances itself.
    const bool bInstance = source.IsInstance();
    muiNbTypes = bInstance ? source.muiOwnNbTypes : source.muiNbTypes;
    for (u32 i = 0; i < muiNbTypes; ++i) {
        const GOEmitterData* pData = bInstance ? source.mpOwnData[i] : source.mppEmissionData[i];
        // The data is duplicated because each emitter deletes its own. A null entry stays null, so
        // the indices still match.
        mppEmissionData[i] = pData ? new GOEmitterData(*pData) : nullptr;
    }
    for (u32 i = 0; i < kMaxFields; ++i) {
        if (source.mpFields[i])
            mpFields[i] = new GOEmitterField(*source.mpFields[i]);
    }
}

GOEmitterBC::~GOEmitterBC()
{
    // The order matters. Instances point at this emitter's emission data, so they let go before it
    // is deleted. If this emitter is itself an instance, Uninstanciate puts its own data back
    // first; without that, the loop below would delete the source's.
    ReleaseInstances();
    Uninstanciate();
    for (GOEmitterData*& pData : mppEmissionData)
        delete std::exchange(pData, nullptr);
    for (GOEmitterField*& pField : mpFields)
        delete std::exchange(pField, nullptr);
}

void GOEmitterBC::Unregister(u32 uiFlags)
{
    // An instance shows particles that its source is about to stop moving.
    ReleaseInstances();
    GRClippableObjBox::Unregister();
    GOGameObj::Unregister(uiFlags);
}

u32 GOEmitterBC::GetParticleCount() const
{
    u32 uiCount = 0;
    // Entries below muiNbTypes may be null. For an instance this counts the source's particles,
    // since the pointers are the source's.
    for (u32 i = 0; i < muiNbTypes; ++i)
        uiCount += mppEmissionData[i] ? mppEmissionData[i]->uiNbParts : 0;
    return uiCount;
}

// Emission settings.

void GOEmitterBC::GetEmissionParams(u32 uiEmission, EmissionParams* pParams) const
{
    // With no such emission type the caller's record is left untouched, so the caller cannot tell
    // that case from the result.
    if (const GOEmitterData* pData = GetEmission(uiEmission); pData && pParams) {
        CopyCommon(pData->params, *pParams);
        pParams->fEmitStart = pData->params.fEmitStart;
        pParams->fEmitDuration = pData->params.fEmitDuration;
    }
}

void GOEmitterBC::GetEmissionParams(u32 uiEmission, EmissionParamsV2* pParams) const
{
    if (const GOEmitterData* pData = GetEmission(uiEmission); pData && pParams) {
        CopyCommon(pData->params, *pParams);
        pParams->fMinimumSpawnUnits = pData->kept.fMinimumSpawnUnits;
        pParams->fMaximumSpawnUnits = pData->kept.fMaximumSpawnUnits;
        pParams->fDistanceCutoff = pData->kept.fDistanceCutoff;
        std::ranges::copy(pData->kept.pfMovementAxis, pParams->pfMovementAxis);
    }
}

void GOEmitterBC::SetEmissionParams(u32 uiEmission, const EmissionParams* pParams)
{
    GOEmitterData* pData = GetEmission(uiEmission);
    if (!pData || !pParams)
        return;
    // The fields in kept are not touched, so values set through the newer record survive a change
    // made through this one.
    CopyCommon(*pParams, pData->params);
    pData->params.fEmitStart = pParams->fEmitStart;
    pData->params.fEmitDuration = pParams->fEmitDuration;
    // CopyCommon has just stored the caller's count uncapped, so it is limited before SetCapacity
    // allocates by it: 100000 becomes 65536.
    pData->params.uiMaxParticles = BUMin(pParams->uiMaxParticles, kMaxParticles);
    pData->SetCapacity(pData->params.uiMaxParticles);
    UpdateClipDistance();
}

void GOEmitterBC::SetEmissionParams(u32 uiEmission, const EmissionParamsV2* pParams)
{
    GOEmitterData* pData = GetEmission(uiEmission);
    if (!pData || !pParams)
        return;
    CopyCommon(*pParams, pData->params);
    // The whole record is stored, but GetEmissionParams takes just the fields that EmissionParams
    // lacks from it. The rest come from params, where the count is capped. Emission start and
    // duration keep their earlier values.
    pData->kept = *pParams;
    pData->params.uiMaxParticles = BUMin(pParams->uiMaxParticles, kMaxParticles);
    pData->SetCapacity(pData->params.uiMaxParticles);
    UpdateClipDistance();
}

void GOEmitterBC::Reset(u32 uiEmission)
{
    // Live particles stay; KillParticles is what removes them. Clearing bBurstDone lets the burst
    // fire again once fEmitStart is reached.
    if (GOEmitterData* pData = GetEmission(uiEmission)) {
        pData->fTime = 0.0f;
        pData->fToEmit = 0.0f;
        pData->bBurstDone = false;
        UpdateClipDistance();
    }
}

void GOEmitterBC::UpdateClipDistance()
{
    // Distances of 50 and 80 give 80, while 50, 0 and 80 give 0, which means no limit. Null
    // entries have no say.
    mfClipDistance = 0.0f;
    for (u32 i = 0; i < muiNbTypes; ++i) {
        const GOEmitterData* pData = mppEmissionData[i];
        if (!pData)
            continue;
        // One emission type that is drawn at any distance makes the whole emitter so.
        if (pData->params.fClipDistance <= 0.0f) {
            mfClipDistance = 0.0f;
            return;
        }
        mfClipDistance = BUMax(mfClipDistance, pData->params.fClipDistance);
    }
}

void GOEmitterBC::KillParticles()
{
    for (u32 i = 0; i < muiNbTypes; ++i) {
        if (GOEmitterData* pData = mppEmissionData[i]) {
            pData->uiNbParts = 0;
            // With no particles left the box shrinks to a point at the emitter, so no stale extent
            // remains.
            pData->aABB = {GetWorldPos(), GetWorldPos()};
        }
    }
}

float GOEmitterBC::DistanceOpacity(const EmissionParams& params, float fDistance)
{
    // The far and near fades multiply. With a clip distance of 100 and a fade distance of 80, a
    // particle at 90 gets (100 - 90) / (100 - 80) = 0.5.
    float fOpacity = 1.0f;
    if (params.fClipDistance > 0.0f) {
        if (fDistance >= params.fClipDistance)
            return 0.0f;
        // A fade distance at or beyond the clip distance gives a hard cut instead, which also
        // keeps the divisor above zero.
        if (params.fFadeDistance < params.fClipDistance && fDistance > params.fFadeDistance)
            fOpacity =
                (params.fClipDistance - fDistance) / (params.fClipDistance - params.fFadeDistance);
    }
    if (params.fNearClipDistance > 0.0f || params.fNearFadeDistance > 0.0f) {
        // Returning at or below the near clip distance protects the division: whatever passes both
        // tests has a fade distance above the clip distance. Near clip 2 and near fade 6 give 0.25
        // at distance 3.
        if (fDistance <= params.fNearClipDistance)
            return 0.0f;
        if (fDistance < params.fNearFadeDistance)
            fOpacity *= (fDistance - params.fNearClipDistance) /
                        (params.fNearFadeDistance - params.fNearClipDistance);
    }
    return fOpacity;
}

// Simulation.

float GOEmitterBC::Random(float fMin, float fMax)
{
    // A linear congruential step that relies on unsigned wrap-around. The low bits of such a
    // sequence are its weakest, so the top 24 are used; a float holds 24 bits exactly, and scaling
    // by 2^-24 gives a fraction from 0 to just under 1.
    muiRandom = muiRandom * 1664525u + 1013904223u;
    constexpr float kfUnit = 1.0f / 16777216.0f;
    return fMin + (fMax - fMin) * (static_cast<float>(muiRandom >> 8) * kfUnit);
}

void GOEmitterBC::UpdateParticles(float fDeltaT, bool /*bForced*/)
{
    // An instance shows its source's particles, which the source moves; stepping them here too
    // would move them twice. Written as a negated comparison, the test also turns away a NaN step.
    if (IsInstance() || !(fDeltaT > 0.0f))
        return;
    for (u32 i = 0; i < muiNbTypes; ++i) {
        GOEmitterData* pData = mppEmissionData[i];
        if (!pData || !pData->pType)
            continue;
        BUMatrix emission;
        CalculateWorldEmissionMatrix(emission, i);
        // Existing particles move before new ones are emitted, so a new particle is first moved in
        // the next step.
        Simulate(*pData, i, fDeltaT, emission.Trans());
        // Time advances before Emit looks at it, so an emission type with an fEmitStart of 1
        // begins in the step that reaches 1 second, and emits for the whole of that step.
        pData->fTime += fDeltaT;

        GOEmitterPrecalEmitData precalc;
        PrecalcEmissionData(precalc, emission, i);
        Emit(fDeltaT, emission, precalc, i, nullptr, nullptr, true);
    }
}

void GOEmitterBC::Simulate(GOEmitterData& data, u32 uiEmission, float fDeltaT,
                           const BUVector3& vEmpty)
{
    // Fields that act alike everywhere are summed once; the others are asked at each particle.
    GOEmitterField::Placed placed[kMaxFields];
    const GOEmitterField* pActive[kMaxFields];
    u32 uiNbActive = 0;
    BUVector3 vUniform = kvZero;
    float fDrag = 0.0f;
    for (u32 i = 0; i < kMaxFields; ++i) {
        const GOEmitterField* pField = mpFields[i];
        if (!pField || !(muiActiveFields >> i & 1) || !pField->Affects(uiEmission))
            continue;
        // The field is placed in the next free slot, but the slot is kept just when AddUniform
        // declines. Otherwise the next field overwrites it, so placed[j] and pActive[j] stay in
        // step.
        placed[uiNbActive] = pField->Place(GetWorldMat());
        if (!pField->AddUniform(placed[uiNbActive], vUniform, fDrag))
            pActive[uiNbActive++] = pField;
    }

    const GOParticleType& type = *data.pType->GetParticleTypeData();
    const bool bSpins = type.muiFlags2 & kParticleFlag2_AngularVelocity;
    const float fHalfStepSquared = 0.5f * fDeltaT * fDeltaT;
    GOParticle* pParticles = data.particles.data();
    BUAssert(data.uiNbParts <= data.particles.size());
    BUAABB box = BUAABB::Empty();
    for (u32 i = 0; i < data.uiNbParts;) {
        GOParticle& particle = pParticles[i];
        particle.fAge += fDeltaT;
        // The last live particle fills the gap, and the index stays put so that this one is aged
        // and moved in its turn. Removal is cheap but does not keep the particles in order.
        if (particle.fAge >= particle.fLife) {
            particle = pParticles[--data.uiNbParts];
            continue;
        }
        // Drag opposes the velocity at the start of the step, in proportion to it.
        BUVector3 vAcceleration = vUniform - particle.vVelocity * fDrag;
        for (u32 j = 0; j < uiNbActive; ++j)
            vAcceleration += pActive[j]->Acceleration(placed[j], particle.vPos, particle.vVelocity);
        // The position must be updated first, as it needs the old velocity. From rest, an
        // acceleration of 10 over 0.5 s moves a particle by 10 * 0.125 = 1.25 and leaves it at a
        // speed of 5.
        particle.vPos += particle.vVelocity * fDeltaT + vAcceleration * fHalfStepSquared;
        particle.vVelocity += vAcceleration * fDeltaT;
        if (bSpins) {
            const float fLife = particle.fAge / particle.fLife;
            // The turning speed goes linearly from its full value at birth to the multiplier at
            // the end of life: with a multiplier of 0, it is half at mid-life.
            const float fScale = 1.0f + (type.mfEndLifeAngVeloMultiplier - 1.0f) * fLife;
            particle.fSpin += particle.fAngularVelocity * fScale * fDeltaT;
        }
        box.InsertPoint(particle.vPos);
        ++i;
    }
    // The box is rebuilt from the survivors at each step, so it can shrink. An empty one becomes a
    // point, because BUAABB::Empty() is meant for growing and not for use as a volume.
    data.aABB = data.uiNbParts > 0 ? box : BUAABB{vEmpty, vEmpty};
}

void GOEmitterBC::CalculateWorldEmissionMatrix(BUMatrix& out, u32 uiEmission) const
{
    const GOEmitterData* pData = GetEmission(uiEmission);
    if (!pData) {
        out = GetWorldMat();
        return;
    }
    // The emission type's own transform applies first, then the emitter's, so offset is in the
    // emitter's space and turns with it.
    out =
        BUMatrix(ToBUMatrix(pData->params.emissionTransform), pData->params.offset) * GetWorldMat();
}

void GOEmitterBC::PrecalcEmissionData(GOEmitterPrecalEmitData& out, const BUMatrix& emission,
                                      u32) const
{
    // The cone opens along the matrix's up axis. Taking the part along that axis out of the right
    // vector makes the two perpendicular even if the matrix is skewed, and the fallbacks cover
    // vectors too short to normalise. Spawn relies on the three being perpendicular and of length
    // 1.
    out.vAxis = NormalizedOr(emission.Up(), kvAxisY);
    out.vAcross = NormalizedOr(emission.Right() - out.vAxis * Dot(emission.Right(), out.vAxis),
                               out.vAxis.GetPerpNormal());
    out.vAcross2 = Cross(out.vAcross, out.vAxis);
}

void GOEmitterBC::Emit(float fDeltaT, const BUMatrix& emission,
                       const GOEmitterPrecalEmitData& precalc, u32 uiEmission,
                       const BUVector3* pPosition, const BUVector3* pPosition2, bool bBurst)
{
    GOEmitterData* pData = GetEmission(uiEmission);
    if (!pData || !pData->pType || IsInstance())
        return;
    GOEmitterData& data = *pData;
    const EmissionParams& params = data.params;

    u32 uiCount = 0;
    // A position with a zero step asks for particles at once, so the start time, the duration and
    // bBurstDone are neither checked nor changed.
    if (pPosition && fDeltaT == 0.0f) {
        uiCount = BUMax(params.uiBurst, 1u);
    } else if (data.fTime >= params.fEmitStart) {
        if (bBurst && !data.bBurstDone) {
            uiCount = params.uiBurst;
            data.bBurstDone = true;
        }
        // A duration of 0 or less means emission without end. Otherwise the window includes its
        // start and excludes its end.
        const bool bEmitting =
            params.fEmitDuration <= 0.0f || data.fTime - params.fEmitStart < params.fEmitDuration;
        if (bEmitting && params.fFrequency > 0.0f) {
            // The fraction is carried so that the rate holds whatever the step. At 20 a second
            // with steps of 0.125 s, the first gives 2.5, so 2 are emitted and 0.5 is kept; the
            // next reaches 3 and emits 3.
            data.fToEmit += params.fFrequency * fDeltaT;
            const float fWhole = std::floor(data.fToEmit);
            data.fToEmit -= fWhole;
            uiCount += BUFloatToInt<u32>(fWhole);
        }
    }

    // Particles that do not fit are dropped, not owed to a later step. The subtraction cannot wrap
    // while uiNbParts stays within the array's size.
    uiCount = BUMin(uiCount, static_cast<u32>(data.particles.size()) - data.uiNbParts);
    for (u32 i = 0; i < uiCount; ++i) {
        BUVector3 vAt;
        // Two positions give a random point on the segment between them, and one gives that point
        // itself. With none, volume holds half extents in emission space. Those three draws stand
        // in a braced list, which C++ evaluates from left to right, so x, y and z take their
        // numbers in a fixed order.
        if (pPosition && pPosition2)
            vAt = *pPosition + (*pPosition2 - *pPosition) * Random(0.0f, 1.0f);
        else if (pPosition)
            vAt = *pPosition;
        else
            vAt = emission.TransformPoint({Random(-params.volume.x, params.volume.x),
                                           Random(-params.volume.y, params.volume.y),
                                           Random(-params.volume.z, params.volume.z)});
        Spawn(data, emission, precalc, vAt);
    }
}

// Emit has already made sure that there is room. The draws here follow a fixed order, and adding
// or moving one changes the particles that come after it.
void GOEmitterBC::Spawn(GOEmitterData& data, const BUMatrix&,
                        const GOEmitterPrecalEmitData& precalc, const BUVector3& vAt)
{
    const EmissionParams& params = data.params;
    const GOParticleType& type = *data.pType->GetParticleTypeData();

    const BUSinCos tilt(Random(params.fConeInside, params.fConeOutside));
    const BUSinCos heading(Random(params.fHeadingMin, params.fHeadingMax));
    // A tilt of 0 goes straight along the axis, and the heading turns the tilted direction around
    // it. The result has length 1, so the impulse alone sets the speed.
    const BUVector3 vDirection =
        precalc.vAxis * tilt.fCos +
        (precalc.vAcross * heading.fCos + precalc.vAcross2 * heading.fSin) * tilt.fSin;

    // The first particle replaces the box, since an empty one holds a placeholder point that would
    // otherwise stretch it.
    if (data.uiNbParts == 0)
        data.aABB = {vAt, vAt};
    else
        data.aABB.InsertPoint(vAt);
    GOParticle& particle = data.particles[data.uiNbParts++];
    particle.vPos = vAt;
    particle.vVelocity = vDirection * Random(params.fImpulseMin, params.fImpulseMax);
    particle.fAge = 0.0f;
    // The lower limit keeps the divisions by fLife, in Simulate and in IsCollidingWith, away from
    // zero.
    particle.fLife = BUMax(Random(type.mfMinLifetime, type.mfMaxLifetime), 1e-6f);
    particle.fScale = Random(type.mfMinScale, type.mfMaxScale);
    particle.fSpin = 0.0f;
    particle.fAngularVelocity = type.muiFlags2 & kParticleFlag2_AngularVelocity
                                    ? Random(type.mfMinAngularVelo, type.mfMaxAngularVelo)
                                    : 0.0f;
}

// Force fields.

EmitterField_FieldType_e GOEmitterBC::GetFieldType(u32 uiField) const
{
    return uiField < kMaxFields && mpFields[uiField] ? mpFields[uiField]->GetKind()
                                                     : kEmitterField_FieldType_Invalid;
}

bool GOEmitterBC::GetFieldParams(u32 uiField, APIEmitterField_Base* pRecord) const
{
    if (!pRecord || uiField >= kMaxFields || !mpFields[uiField])
        return false;
    // The type already in the caller's record decides how much is written, so it has to be set
    // before the call.
    mpFields[uiField]->GetParams(*pRecord);
    return true;
}

bool GOEmitterBC::SetFieldParams(u32 uiField, const APIEmitterField_Base* pRecord)
{
    // The kind tells how long the record is, so one that is not a kind cannot be read at all.
    if (!pRecord || uiField >= kMaxFields || !GOEmitterField::IsKind(pRecord->uiType))
        return false;
    GOEmitterField*& pField = mpFields[uiField];
    // An empty slot takes the kind of the first record set on it. Whether the field acts is a
    // separate matter, held in muiActiveFields.
    if (!pField)
        pField = GOEmitterField::Create(pRecord->uiType);
    // The record of another kind may have another length and layout, so it is refused and the
    // field keeps its settings.
    if (pField->GetKind() != pRecord->uiType)
        return false;
    pField->SetParams(*pRecord);
    return true;
}

// Flags and instancing.

void GOEmitterBC::SetEmitterFlags(u32 uiFlags)
{
    // Callers can end instancing by leaving the flag out, but setting it does not start any, since
    // that needs a source. The flag's old state is kept for now because Uninstanciate does nothing
    // without it.
    const bool bEnds = IsInstance() && !(uiFlags & kEmitterFlag_Instance);
    muiEmitterFlags =
        (uiFlags & ~kEmitterFlag_Instance) | (muiEmitterFlags & kEmitterFlag_Instance);
    if (bEnds)
        Uninstanciate();
}

bool GOEmitterBC::InstanciateFrom(GOEmitter* pSource)
{
    // These refusals keep instancing one level deep: a source is not an instance, and an instance
    // has none of its own. They come before anything changes, so a refused call leaves a current
    // instancing in place.
    if (!pSource || pSource == this || pSource->IsInstance() || muiInstanceCount > 0 ||
        (muiEmitterFlags & kEmitterFlag_NoInstances))
        return false;
    Uninstanciate();

    // Its own particles go; its settings wait for the end of the instancing.
    muiOwnNbTypes = std::exchange(muiNbTypes, pSource->muiNbTypes);
    for (u32 i = 0; i < kMaxEmissionTypes; ++i) {
        // All slots are swapped, not just those in use, so Uninstanciate can restore them all.
        // Setting the capacity to 0 frees the particles, while params.uiMaxParticles remembers the
        // size to return to.
        mpOwnData[i] = std::exchange(mppEmissionData[i], pSource->mppEmissionData[i]);
        if (mpOwnData[i])
            mpOwnData[i]->SetCapacity(0);
    }
    mpInstanceSource = pSource;
    mpNextInstance = std::exchange(pSource->mpFirstInstance, this);
    ++pSource->muiInstanceCount;
    muiEmitterFlags |= kEmitterFlag_Instance;
    return true;
}

void GOEmitterBC::Uninstanciate()
{
    if (!IsInstance())
        return;
    muiEmitterFlags &= ~kEmitterFlag_Instance;
    // Following the address of each link, and not the instance, lets the head of the list be
    // removed in the same way as any later entry.
    GOEmitterBC** ppLink = &mpInstanceSource->mpFirstInstance;
    // An instance stays on its source's list until this.
    while (*ppLink != this) {
        BUAssert(*ppLink);
        ppLink = &(*ppLink)->mpNextInstance;
    }
    *ppLink = std::exchange(mpNextInstance, nullptr);
    BUAssert(mpInstanceSource->muiInstanceCount > 0);
    --mpInstanceSource->muiInstanceCount;
    mpInstanceSource = nullptr;
    muiNbTypes = std::exchange(muiOwnNbTypes, 0);
    for (u32 i = 0; i < kMaxEmissionTypes; ++i) {
        // The borrowed pointer is overwritten, not deleted, as it belongs to the source. The room
        // comes back at its former size, but with no particles in it.
        mppEmissionData[i] = std::exchange(mpOwnData[i], nullptr);
        if (mppEmissionData[i])
            mppEmissionData[i]->SetCapacity(mppEmissionData[i]->params.uiMaxParticles);
    }
}

void GOEmitterBC::ReleaseInstances()
{
    // Uninstanciate takes the instance off this list, so the head moves on each time and the loop
    // ends.
    while (mpFirstInstance)
        mpFirstInstance->Uninstanciate();
}

BUMatrix GOEmitterBC::GetInstanceOffset() const
{
    if (!mpInstanceSource)
        return BUMatrix::Identity();
    // Goes from the world to the source's space, then out through this emitter's matrix. With the
    // source at x = 10 and this one at x = 30, a particle at 12 appears at 32.
    return mpInstanceSource->GetWorldMat().InvertedAffine() * GetWorldMat();
}

bool GOEmitterBC::IsCollidingWith(const EmitterCollideParams* pParams) const
{
    if (!pParams || !IsGORegistered() || !HasAllFlags(kGOFlags_Running))
        return false;
    // The origin is moved once into the space where the source keeps its particles, which saves
    // moving every particle the other way.
    const BUVector3 vOrigin =
        mpInstanceSource ? GetInstanceOffset().InvertedAffine().TransformPoint(pParams->vecOrigin)
                         : pParams->vecOrigin;
    const bool bAlphaTest = pParams->uiFlags & kEmitterCollideFlag_AlphaTest;
    for (u32 i = 0; i < muiNbTypes; ++i) {
        const GOEmitterData* pData = mppEmissionData[i];
        if (!pData || !pData->pType || pData->uiNbParts == 0)
            continue;
        RZParticleType& type = *pData->pType;
        // The curve samples are worked out on first need and then kept in the particle type.
        if (type.mpParticleCurveSample.IsEmpty())
            type.ComputeParticleCurveSample();
        for (const GOParticle& particle : std::span(pData->particles.data(), pData->uiNbParts)) {
            // Age over life picks the sample. The limit on the index covers a ratio that reaches
            // 1, which would land one past the end.
            const u32 uiSample = BUMin(BUFloatToInt<u32>(particle.fAge / particle.fLife *
                                                         RZParticleTypeBC::kCurveSampleCount),
                                       RZParticleTypeBC::kCurveSampleCount - 1);
            const RZParticleSampleEntry& sample = type.mpParticleCurveSample[uiSample];
            if (bAlphaTest && sample.fAlpha * pData->fOpacity < pParams->fAlphaTreshold)
                continue;
            // Touching counts as a hit. A sample size of 2, a particle scale of 0.5, an fScale of
            // 1 and a radius of 1 reach 2, so a squared distance of 4 passes.
            const float fReach =
                sample.fSize * particle.fScale * pData->params.fScale + pParams->fRadius;
            if (SqrLength(particle.vPos - vOrigin) <= fReach * fReach)
                return true;
        }
    }
    return false;
}

// As the cameras see it.

void GOEmitterBC::ComputeBoundingVolume()
{
    if (!IsRegisteredToClippingMgr())
        return;
    // Starting from the emitter's own position gives a valid volume even when there are no
    // particles.
    BUAABB box = {GetWorldPos(), GetWorldPos()};
    const BUMatrix offset = GetInstanceOffset();
    for (u32 i = 0; i < muiNbTypes; ++i) {
        const GOEmitterData* pData = mppEmissionData[i];
        if (pData && pData->pType && pData->uiNbParts > 0) {
            BUBox particles;
            // The stored box covers centres alone, so it is grown by the quads' reach. For an
            // instance it lies where the source is, and is moved before being merged.
            particles.FromAABB(pData->aABB.Grown(ParticleReach(*pData)));
            box.Include(mpInstanceSource ? offset.TransformBox(particles) : particles);
        }
    }
    BUBox volume;
    volume.FromAABB(box);
    SetBoundingVolume(volume);
}

GOGameObj::ViewState GOEmitterBC::GetViewState() const
{
    // Distance and visibility come from the clipping manager, so an emitter not registered there
    // reports the default state.
    if (!IsRegisteredToClippingMgr())
        return {};
    return {GetDist(), IsVisibleByClipMask(muiRenderCamMask)};
}
