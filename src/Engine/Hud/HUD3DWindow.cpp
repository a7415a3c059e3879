/*
 * Binds one game object to a HUD window and supplies the matrices that place it there. Setting
 * parameters stores handle, scale, position and field of view, then resolves the handle and flags
 * the object's hierarchy; loaded parameters may also leave a CRC, which ResolveCRC turns into a
 * handle later. GetDisplayRatio gives the shape that GetProjection needs, and GenerateViewMat
 * reads that projection to make up for clipping.
 */
#include "Engine/Hud/HUD3DWindow.h"

#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDWindow.h"

#include <cmath>

namespace {

// Depth runs from 0 at the near plane to 1 at the far one.
constexpr float kNear = 0.05f;
constexpr float kFar = 1000.0f;

constexpr u32 kHUDShownObjFlags = kGOFlag_ShownByHUD | kGOFlag_AutoActive;

/// Any type, inactive objects included; the last found through the query.
GOGameObj* ResolveAny(GameObjHandle hObj, GetObjParams* pParams)
{
    if (hObj == kGameObjHandleInvalid)
        return nullptr;
    if (hObj == kGameObjHandleLastFound)
        return gpGameObjMgrPtr->GetObj(hObj, pParams);
    return gpGameObjMgrPtr->FindObj(hObj);
}

} // namespace

// Only stores the handle; the object is neither resolved nor flagged until SetObj runs, which is
// why HUDMgrBC::CopySubtree calls it afterwards.
HUD3DWindowBC::HUD3DWindowBC(const HUD3dWndParam& param, HUDWindow* pOwner)
    : mpHudWindow(pOwner), muiObjHandle(param.hGameObj), mScale(param.objScale),
      mObjPosition(param.objPosition), mfFOVAngle(param.fFov)
{
}

HUD3DWindowBC::HUD3DWindowBC(const HUD3dWndLoadParam& param, HUDWindow* pOwner)
    : HUD3DWindowBC(static_cast<const HUD3dWndParam&>(param), pOwner)
{
    muiObjCRC = param.uiGameObjCRC;
}

void HUD3DWindowBC::SetObj(GameObjHandle hObj, GetObjParams* pParams)
{
    GOGameObj* pObj = ResolveAny(hObj, pParams);
    if (!pObj) {
        muiObjHandle = kGameObjHandleInvalid;
        return;
    }
    // Keeps the object's own handle, because hObj may be the last-found alias, whose meaning
    // changes with the next query.
    muiObjHandle = pObj->GetHandle();
    pObj->AddFlagsRecursive(kHUDShownObjFlags, true);
}

void HUD3DWindowBC::RemoveObj()
{
    GOGameObj* pObj = ResolveAny(muiObjHandle, nullptr);
    muiObjHandle = kGameObjHandleInvalid;
    if (pObj)
        pObj->RemoveFlagsRecursive(kGOFlag_ShownByHUD, true);
}

bool HUD3DWindowBC::SetWndParams(const HUD3dWndParam* pParam)
{
    // Dropped even when pParam is null. SetWndLoadParams therefore has to write its CRC after this
    // call, not before.
    muiObjCRC = 0xFFFFFFFF;
    if (!pParam)
        return false;
    muiObjHandle = pParam->hGameObj;
    mScale = pParam->objScale;
    mfFOVAngle = pParam->fFov;
    mObjPosition = pParam->objPosition;
    if (muiObjHandle != kGameObjHandleInvalid)
        SetObj(muiObjHandle, nullptr);
    return true;
}

bool HUD3DWindowBC::SetWndLoadParams(const HUD3dWndLoadParam* pParam)
{
    const bool bOk = SetWndParams(pParam);
    if (pParam)
        muiObjCRC = pParam->uiGameObjCRC;
    return bOk;
}

bool HUD3DWindowBC::GetWndParams(HUD3dWndParam* pParam) const
{
    if (!pParam)
        return false;
    pParam->hGameObj = muiObjHandle;
    pParam->objScale = mScale;
    pParam->objPosition = mObjPosition;
    pParam->fFov = mfFOVAngle;
    return true;
}

void HUD3DWindowBC::ResolveCRC()
{
    if (muiObjCRC == 0xFFFFFFFF)
        return;
    // A failed lookup also overwrites the handle, and the CRC is spent either way, so a name is
    // tried only once.
    muiObjHandle = gpGameObjMgrPtr->FindGameObjFromCRC(kGameObjectType_Any, muiObjCRC);
    if (muiObjHandle != kGameObjHandleInvalid)
        SetObj(muiObjHandle, nullptr);
    muiObjCRC = 0xFFFFFFFF;
}

float HUD3DWindowBC::GetDisplayRatio(Screens_e eScreen) const
{
    const BURect& screen = gpHUDMgrPtr->mScreenViewport[eScreen];
    // Corrects for pixels that are not square: a 1440 by 1080 viewport on a 16:9 display gives
    // 1.333, so a 200 by 100 window has the ratio 2.667 instead of 2. The viewport must have been
    // set, as it starts out all zero.
    const float fPixelRatio = gpGraphicsMgrPtr->mfAspectRatio[eScreen] / (screen.w / screen.h);
    const BURect& pos = mpHudWindow->mAbsPos;
    return pos.w / pos.h * fPixelRatio;
}

BUMatrix HUD3DWindowBC::GetProjection(float fRatio) const
{
    BUMatrix p(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    if (mfFOVAngle == 0.0f) {
        // Parallel: the window is one unit wide, so x from -0.5 to 0.5 fills it, and with a ratio
        // of 2 so does y from -0.25 to 0.25.
        p[0][0] = 2.0f;
        p[1][1] = 2.0f * fRatio;
        p[2][2] = 1.0f / (kFar - kNear);
        p[3][2] = -kNear / (kFar - kNear);
        p[3][3] = 1.0f;
    } else {
        const float fCot = std::cos(mfFOVAngle * 0.5f) / std::sin(mfFOVAngle * 0.5f);
        p[0][0] = fCot / fRatio;
        p[1][1] = fCot;
        // Puts z = 0.05 at depth 0 and z = 1000 at depth 1 after the division by w, which the 1 in
        // p[2][3] takes from z.
        p[2][2] = kFar / (kFar - kNear);
        p[2][3] = 1.0f;
        p[3][2] = -kNear * kFar / (kFar - kNear);
    }
    return p;
}

void HUD3DWindowBC::GenerateViewMat(BUMatrix& view, BUVector3& vEye, const BUMatrix& projection,
                                    float fRatio, const BUVector3& vScale, const BURect& absPos,
                                    const BURect& absVisible)
{
    // The eye moves by what clipping cut away, so that the object stays where it was.
    const BURect& a = absPos;
    const BURect& v = absVisible;
    float fDx = 0.0f;
    if (a.x < v.x)
        fDx += v.x - a.x;
    if (a.Right() > v.Right())
        fDx -= a.Right() - v.Right();
    float fDy = 0.0f;
    if (a.y < v.y)
        fDy -= v.y - a.y;
    if (a.Bottom() > v.Bottom())
        fDy += a.Bottom() - v.Bottom();
    // Cutting 20 pixels off the left of a 100 pixel window leaves 80 and moves the centre by 10,
    // an eighth of what is visible; in parallel view 20 / 2 / 80 gives the same 0.125.
    // projection[0][0] * fRatio equals projection[1][1] in both modes. The visible rectangle must
    // not be empty.
    vEye = {fDx / projection[0][0] / v.w, fDy / projection[0][0] / fRatio / v.h, -1.0f};

    // Looking down +z with +y up.
    const BUVector3 vZ{0.0f, 0.0f, 1.0f};
    const BUVector3 vX = Normalized(Cross(BUVector3{0.0f, 1.0f, 0.0f}, vZ));
    const BUVector3 vY = Cross(vZ, vX);
    view = BUMatrix(vX.x, vY.x, vZ.x, 0.0f, vX.y, vY.y, vZ.y, 0.0f, vX.z, vY.z, vZ.z, 0.0f,
                    -Dot(vX, vEye), -Dot(vY, vEye), -Dot(vZ, vEye), 1.0f);
    // The viewport shrinks to the visible part, so the object grows by the inverse: 100 over 80
    // gives 1.25.
    const float fScales[3] = {vScale.x * a.w / v.w, vScale.y * a.h / v.h, vScale.z};
    for (u32 uiRow = 0; uiRow < 3; ++uiRow)
        for (u32 uiColumn = 0; uiColumn < 3; ++uiColumn)
            view[uiRow][uiColumn] *= fScales[uiRow];
}

void HUD3DWindowBC::Wnd3DGetScreenCoordFrom3d(HUDScreenCoordFlags_e uiFlags, BUVector3 v3dPos,
                                              BUVector2* pvScreenCoord) const
{
    // The eye at z = -1, looking along +z.
    BUMatrix view = BUMatrix::Identity();
    view[2][2] = -1.0f;
    view[3][2] = 1.0f;
    const BUMatrix projection = GetProjection(GetDisplayRatio(mpHudWindow->GetScreen()));
    const BUVector3 q = projection.ProjectPoint(view.ProjectPoint(v3dPos));

    const BURect& a = mpHudWindow->mAbsPos;
    // The y axis flips because pixels count downwards: q = (0, 0.5) in a 200 by 100 window is
    // pixel (100, 25).
    BUVector2 r{(0.5f + 0.5f * q.x) * a.w, (0.5f - 0.5f * q.y) * a.h};
    if (uiFlags & kScreenCoord_AddWindowOrigin)
        r = {r.x + a.x, r.y + a.y};
    if (!(uiFlags & kScreenCoord_Pixels))
        r = {r.x / a.w, r.y / a.h};
    *pvScreenCoord = r;
}
