// The lights that cast shadows, and the objects that may appear in them.

#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Graphics/Shadows/GRLightShadowsMgr.h"

void GRLightShadowsMgrBC::AddLight(GOLight* pLight)
{
    // Other kinds of light are ignored without notice, as the shadow's projection is built from a
    // cone.
    if (pLight->muiLightFlags & kLightFlag_Spot)
        mLights.Add(pLight, pLight->muiShadowFlags, kLightShadowFlag_LightShadows);
}

void GRLightShadowsMgrBC::RemoveLight(GOLight* pLight)
{
    // Does not test for a spot, so lights that AddLight turned away reach the list here too.
    mLights.Remove(pLight, pLight->muiShadowFlags, kLightShadowFlag_LightShadows);
}

void GRLightShadowsMgrBC::AddCaster(GO3dObj* pObj)
{
    // Uses the object's optional flag word, not mui3dObjFlags.
    mCasters.Add(pObj, pObj->mui3dObjOptFlags, k3dObjOptFlag_LightShadowCaster);
}

void GRLightShadowsMgrBC::RemoveCaster(GO3dObj* pObj)
{
    mCasters.Remove(pObj, pObj->mui3dObjOptFlags, k3dObjOptFlag_LightShadowCaster);
}
