#include "Engine/GameObj/GOCamera.h"

#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"

GOCamera::~GOCamera()
{
    gpCameraMgrPtr->RemoveRenderCam(this);
}

void GOCamera::RenderUpdate()
{
    const BURect& screen = gpGraphicsMgrPtr->mScreenViewport[muiScreen];
    const BURect rect(mViewRect.x * screen.w + screen.x, mViewRect.y * screen.h + screen.y,
                      mViewRect.w * screen.w, mViewRect.h * screen.h);
    if (rect != mScreenViewRect)
        muiCamFlags |= kCamFlag_ViewChanged;
    mScreenViewRect = rect;
}

float GOCamera::GetAspectRatio() const
{
    return gpGraphicsMgrPtr->mfAspectRatio[muiScreen] * mViewRect.w / mViewRect.h;
}
