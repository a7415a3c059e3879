// The global wind and the specific ones. Settings that are not all finite are refused.

#include "Engine/GameLogic/common/GLAPIPhysic.h"

#include "Engine/Physic/PSPhysicMgr.h"

namespace {

/// The wind manager, between two updates of the physics.
class Winds {
public:
    PSWindMgr* operator->() const { return &gpPhysicMgrPtr->mWindMgr; }

private:
    // Taken when a Winds object is built and released when it dies: at the end of the full
    // expression for a temporary, at the end of the scope for a named one.
    BUScopedLock<BUCriticalSection> mLock{gpPhysicMgrPtr->mBroadPhaseCS};
};

bool IsUsable(const PSWindParams& params)
{
    // One sum tests both forces, since a NaN or an infinity in either keeps it from being finite;
    // even opposite infinities add up to NaN. The squared length does the same for the vector's
    // components. Finite values so large that the sum or the squares overflow are refused too.
    return IsFinite(params.ForceMin + params.ForceMax) && IsFinite(params.ForceNoiseFreq) &&
           IsFinite(SqrLength(params.Orientation3D)) && IsFinite(params.OrientationXZAmplitude) &&
           IsFinite(params.OrientationElevationAmplitude) && IsFinite(params.OrientationNoiseFreq);
}

} // namespace

void GLAPIPhysic::SetGlobalWindParams(const PSWindParams& params)
{
    if (IsUsable(params))
        Winds()->GetGlobalWind().SetParams(params);
}

void GLAPIPhysic::GetGlobalWindParams(PSWindParams& params)
{
    // The copy is finished before the temporary, and with it the lock, goes away.
    params = Winds()->GetGlobalWind().mWindParams;
}

void GLAPIPhysic::PauseGlobalWind(bool bPaused)
{
    Winds()->GetGlobalWind().mbPaused = bPaused;
}

u32 GLAPIPhysic::WindCreate(const PSWindParams& params)
{
    // Refused settings give kWindIDNone without taking the lock.
    return IsUsable(params) ? Winds()->CreateWind(params) : kWindIDNone;
}

void GLAPIPhysic::WindRemove(u32 uiWind)
{
    Winds()->RemoveWind(uiWind);
}

void GLAPIPhysic::WindParamsSet(u32 uiWind, const PSWindParams& params)
{
    // Named so that the lock spans both the lookup and the write; a temporary would release it
    // while pWind is still in use.
    const Winds winds;
    if (PSWind* pWind = winds->GetWind(uiWind); pWind && IsUsable(params))
        pWind->SetParams(params);
}

void GLAPIPhysic::WindParamsGet(u32 uiWind, PSWindParams& params)
{
    const Winds winds;
    // An unknown wind leaves the caller's settings as they were.
    if (const PSWind* pWind = winds->GetWind(uiWind))
        params = pWind->mWindParams;
}

void GLAPIPhysic::WindPause(u32 uiWind, bool bPaused)
{
    const Winds winds;
    if (PSWind* pWind = winds->GetWind(uiWind))
        pWind->mbPaused = bPaused;
}
