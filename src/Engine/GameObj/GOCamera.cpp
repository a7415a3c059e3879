/*
 * Loads and checks a camera's lens, and turns its view rectangle from fractions of a screen into
 * pixels. The aspect ratio may hold a marker in place of a number, so it is to be read through
 * GetAspectRatio, and the angle is to be set through SetFOV, which keeps the tangent in step.
 * RenderUpdate raises a flag when the pixel rectangle changes, and does not clear it.
 */
#include "Engine/GameObj/GOCamera.h"

#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"

#include <cmath>

// The clip camera, pixel rectangle and post effects start at their defaults, so the copy holds no
// texture pointer without a usage of its own.
GOCamera::GOCamera(const GOCamera& source)
    : GOGameObj(source), GOCameraLens(source), muiCamFlags(source.muiCamFlags & kCamFlags_Settings)
{
}

GOCamera::~GOCamera()
{
    gpCameraMgrPtr->RemoveRenderCam(this);
    // Other cameras may clip by this one, and would be left with a dangling pointer.
    gpGameObjMgrPtr->ForEachLiveObj([this](GOGameObj& obj) {
        if (obj.mGameObjType == kType && static_cast<GOCamera&>(obj).mpClipCam == this)
            static_cast<GOCamera&>(obj).mpClipCam = nullptr;
    });

    // The texels go back before the usage, since the texture may not outlive the latter.
    for (RZTexture* pTable : {mPostFXParams.pColorizationTex, mPostFXParams.pColorizationTex2}) {
        gpResourceMgrPtr->ReleaseDiscardableData(pTable, false);
        RZSafeRelease(pTable);
    }
    RZSafeRelease(mPostFXParams.pGrainTex);
}

bool GOCamera::LoadSubChunk(LDChunk& chunk, BUStream& stream)
{
    if (chunk.mChunk.uiType != kCMChunkType_GO_Camera)
        return GOGameObj::LoadSubChunk(chunk, stream);

    LDPayload in = chunk.ReadPayload(stream);
    muiCamFlags = in.U32() & kCamFlags_Settings;
    muiRenderCamMask = in.U32();
    SetFOV(in.F32());
    mfAspectRatio = in.F32();
    mfNear = in.F32();
    mfFar = in.F32();
    mViewRect = ReadRect(in);
    mfParallelViewWidth = in.F32();
    mfParallelViewHeight = in.F32();

    // The angle stays below pi because the tangent of its half grows without bound there. A NaN
    // fails these comparisons too.
    in.Require(mfFOV > 0.0f && mfFOV < kfPi && mfNear > 0.0f && mfFar > mfNear);
    in.Require(mfAspectRatio > 0.0f || mfAspectRatio == kfAspectOfScreen);
    in.Require(mfParallelViewWidth > 0.0f && mfParallelViewHeight > 0.0f);
    // A rectangle with x 0.5 and w 0.5 just fits; with w 0.6 its right edge is at 1.1 and the
    // record is refused.
    in.Require(mViewRect.x >= 0.0f && mViewRect.w > 0.0f && mViewRect.Right() <= 1.0f);
    in.Require(mViewRect.y >= 0.0f && mViewRect.h > 0.0f && mViewRect.Bottom() <= 1.0f);
    return in.Ok() || BUFail("a camera's record is malformed");
}

void GOCamera::SetFOV(float fAngle)
{
    mfFOV = fAngle;
    mfHalfFOVTan = std::tan(fAngle * 0.5f);
}

float GOCamera::GetAspectRatio() const
{
    return mfAspectRatio == kfAspectOfScreen ? gpGraphicsMgrPtr->mfAspectRatio[muiScreen]
                                             : mfAspectRatio;
}

void GOCamera::SetAspectRatio(float fRatio)
{
    mfAspectRatio =
        fRatio == gpGraphicsMgrPtr->mfAspectRatio[muiScreen] ? kfAspectOfScreen : fRatio;
}

float GOCamera::GetFoVDistanceMultiplier() const
{
    // An angle of 90 degrees gives 1 times the reference and one of 60 degrees about 0.577 times,
    // so a narrower view makes things count as nearer.
    return mfHalfFOVTan * gpGraphicsMgrPtr->mfFOVMultiplierReference;
}

void GOCamera::RenderUpdate()
{
    const BURect& screen = gpGraphicsMgrPtr->mScreenViewport[muiScreen];
    const BURect rect(mViewRect.x * screen.w + screen.x, mViewRect.y * screen.h + screen.y,
                      mViewRect.w * screen.w, mViewRect.h * screen.h);
    // The exchange stores the new rectangle and compares the old one with it in a single step.
    if (std::exchange(mScreenViewRect, rect) != rect)
        muiCamFlags |= kCamFlag_ViewChanged;
}
