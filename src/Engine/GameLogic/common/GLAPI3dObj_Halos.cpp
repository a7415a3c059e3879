// The 3D-object entries on how an object takes part in the halo pass.

#include "Engine/GameLogic/common/GLAPI3dObj.h"

#include "API/APIGraphicsTypes.h"
#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/wii/Render/PostEffects/GRHaloFlags.h"

namespace {

// Reads and writes the halo settings of objects, which are spread over three bits of mui3dObjFlags
// and two optional components for colour and alpha multiplier. A missing component stands for the
// default, so the setter removes a component when its value is the default and the getter fills
// that value in. The setter replaces the three bits as a group, leaving the other flags alone, and
// tells the graphics manager when a registered object starts or stops being haloed.
constexpr u32 kHaloSettingFlags =
    k3dObjFlag_CastHalo | k3dObjFlag_HideHalo | k3dObjFlag_HaloHiddenByOccluders;

} // namespace

void GLAPI3dObj::GetHaloParams(GameObjHandle hObj, GetObjParams* pParams, HaloParams& out)
{
    // Reset first, so that a handle that resolves to no object still yields a fully defined
    // record.
    out = {};
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    if (!pObj)
        return;
    out.bCastHalo = pObj->mui3dObjFlags & k3dObjFlag_CastHalo;
    out.bHideHalos = pObj->mui3dObjFlags & k3dObjFlag_HideHalo;
    out.bZTestOn = pObj->mui3dObjFlags & k3dObjFlag_HaloHiddenByOccluders;
    const GOComponentArray& components = pObj->m3dObjComponents;
    if (components.HasComponent(k3dObjComponent_HaloColor)) {
        const CMRGBA color = components.GetComponentValue<CMRGBA>(k3dObjComponent_HaloColor);
        // Bytes go back to fractions: a stored 51 reads as 0.2.
        out.vHaloColor = BUVector3(color.r, color.g, color.b) / 255.0f;
    }
    out.fAlphaMultiplier = components.GetComponentValue(k3dObjComponent_HaloAlphaMultiplier, 1.0f);
}

void GLAPI3dObj::SetHaloParams(GameObjHandle hObj, GetObjParams* pParams, const HaloParams& params)
{
    const CMRGBA color = {BUUnitToByte(params.vHaloColor.x), BUUnitToByte(params.vHaloColor.y),
                          BUUnitToByte(params.vHaloColor.z), 0};
    const u32 uiFlags = (params.bCastHalo ? u32{k3dObjFlag_CastHalo} : 0) |
                        (params.bHideHalos ? u32{k3dObjFlag_HideHalo} : 0) |
                        (params.bZTestOn ? u32{k3dObjFlag_HaloHiddenByOccluders} : 0);
    const bool bHaloed = params.bCastHalo || params.bHideHalos;

    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        GOComponentArray& components = obj.m3dObjComponents;
        // The test is on the converted bytes, so a colour too faint to reach 1 in any channel also
        // drops the component.
        if (color.r == 0 && color.g == 0 && color.b == 0)
            components.RemoveComponent(k3dObjComponent_HaloColor);
        else
            components.SetComponentValue(k3dObjComponent_HaloColor, color);
        if (params.fAlphaMultiplier == 1.0f)
            components.RemoveComponent(k3dObjComponent_HaloAlphaMultiplier);
        else
            components.SetComponentValue(k3dObjComponent_HaloAlphaMultiplier,
                                         params.fAlphaMultiplier);

        // Must be read before the next line overwrites the flags, or the change of state could not
        // be seen.
        const bool bWasHaloed = obj.mui3dObjFlags & k3dObjFlags_Haloed;
        obj.mui3dObjFlags = (obj.mui3dObjFlags & ~kHaloSettingFlags) | uiFlags;
        // An unregistered object keeps its new flags and components, but the graphics manager is
        // not told of it here.
        if (!obj.HasAllFlags(kGOFlag_Registered))
            return;
        // If the old and new states agree, neither call is made, so repeating the same settings
        // does not add the object twice.
        if (bWasHaloed && !bHaloed)
            gpGraphicsMgrPtr->RemoveHaloedObj(&obj);
        else if (!bWasHaloed && bHaloed)
            gpGraphicsMgrPtr->AddHaloedObj(&obj);
    });
}
