// The lights that cast shadows, and the objects that may appear in them.

#include "BaseUtils/Multithread/BUScopedLock.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Graphics/Shadows/GRLightShadowsMgr.h"

#include <algorithm>

namespace {

/// The object shadow manager has bit 0x2.
constexpr u32 kLightShadowFlag_LightShadows = 0x1;

template <class T>
void SwapRemove(BUArray<T>& array, T item)
{
    const auto found = std::ranges::find(array.Span(), item);
    if (found == array.Span().end())
        return;
    *found = array[array.GetCount() - 1];
    array.PopBack();
}

} // namespace

void GRLightShadowsMgrBC::AddLight(GOLight* pLight)
{
    BUScopedLock lock(mLightArrayCS);
    if (!(pLight->muiLightFlags & kLightFlag_Spot) ||
        (pLight->muiShadowFlags & kLightShadowFlag_LightShadows))
        return;
    pLight->muiShadowFlags |= kLightShadowFlag_LightShadows;
    mLightArray.Append(pLight);
}

void GRLightShadowsMgrBC::RemoveLight(GOLight* pLight)
{
    BUScopedLock lock(mLightArrayCS);
    if (!(pLight->muiShadowFlags & kLightShadowFlag_LightShadows))
        return;
    pLight->muiShadowFlags &= ~kLightShadowFlag_LightShadows;
    SwapRemove(mLightArray, pLight);
}

void GRLightShadowsMgrBC::AddCaster(GO3dObj* pObj)
{
    BUScopedLock lock(mCasterArrayCS);
    if (pObj->mui3dObjOptFlags & k3dObjOptFlag_LightShadowCaster)
        return;
    pObj->mui3dObjOptFlags |= k3dObjOptFlag_LightShadowCaster;
    mCasterArray.Append(pObj);
}

void GRLightShadowsMgrBC::RemoveCaster(GO3dObj* pObj)
{
    BUScopedLock lock(mCasterArrayCS);
    if (!(pObj->mui3dObjOptFlags & k3dObjOptFlag_LightShadowCaster))
        return;
    pObj->mui3dObjOptFlags &= ~k3dObjOptFlag_LightShadowCaster;
    SwapRemove(mCasterArray, pObj);
}
