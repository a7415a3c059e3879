/*
 * Loads a decal's projection values and the material that it draws with, and passes requests for
 * second-stage data on to that material. The values come first in the chunk, the material in a
 * sub-chunk after them. A resource flag records whether the material's contents have been
 * unloaded, which can happen ahead of Unload itself.
 */
#include "Engine/Resources/RZProjectedDecal.h"

#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Loading/LDChunk.h"

#include <utility>

namespace {

constexpr u16 kVersion_NoAttenuation = 1;
constexpr float kfNoAttenuation = -1.0f;
constexpr float kfMinAttenuationRange = 0.000001f;

} // namespace

RZProjectedDecal::RZProjectedDecal(u32 uiCRC, bool bRegister) : RZResource(kType, uiCRC, bRegister)
{
    miDeleteDelay = kRZGPUDeleteDelay;
}

bool RZProjectedDecal::Load(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadSubPayload(stream);
    const bool bAttenuated = in.Version() != kVersion_NoAttenuation;
    mData.fClipDistance = in.F32();
    mData.fNormalAttenuationStart = bAttenuated ? in.F32() : kfNoAttenuation;
    mData.fNormalAttenuationEnd = bAttenuated ? in.F32() : kfNoAttenuation;
    if (!in.Ok())
        return BUFail("the decal's record is cut short");
    // Keeps the difference above zero for the division. Version 1 sets both to -1, so its start
    // becomes about -0.999999. The negated comparison also catches a start that is not a number.
    if (!(mData.fNormalAttenuationStart > mData.fNormalAttenuationEnd))
        mData.fNormalAttenuationStart = mData.fNormalAttenuationEnd + kfMinAttenuationRange;

    LDChunk material;
    if (!chunk.RequireSub(material, stream))
        return false;
    mpMaterial = GRMaterial::LoadMaterial(stream, material, false);
    // Arms the unload step again, which a flag left from an earlier unload would otherwise skip.
    RemoveResFlags(kRZFlag_MaterialsUnloaded);
    return mpMaterial != nullptr;
}

void RZProjectedDecal::Unload()
{
    // Has to come before the release, while the material pointer is still there. The exchange
    // below then clears it, so a second Unload does nothing.
    UnloadMaterials_HACK_UNTIL_RZMaterial();
    if (mpMaterial)
        GRMaterial::ReleaseMaterial(std::exchange(mpMaterial, nullptr), false);
}

void RZProjectedDecal::UnloadMaterials_HACK_UNTIL_RZMaterial()
{
    // AddResFlags hands back the flags as they were before, so only the first call after a load
    // goes on to the material.
    const bool bDone = AddResFlags(kRZFlag_MaterialsUnloaded) & kRZFlag_MaterialsUnloaded;
    if (!bDone && mpMaterial)
        GRMaterial::UnloadMaterial_HACK_UNTIL_RZMaterial(mpMaterial);
}

void RZProjectedDecal::RequestSpecificSubResourcesLoad(RZResDiscardablePriority_e ePriority)
{
    if (mpMaterial)
        mpMaterial->RequestSubResourcesLoad(ePriority, true);
}

void RZProjectedDecal::RequestSpecificSubResourcesUnload()
{
    if (mpMaterial)
        mpMaterial->RequestSubResourcesUnload(true);
}

bool RZProjectedDecal::IsSpecificSubResourcesLoaded(bool /*bRecursive*/) const
{
    // Without a material there is nothing to wait for, so the decal does not hold up a readiness
    // check.
    return !mpMaterial || mpMaterial->IsAllResPreloaded();
}
