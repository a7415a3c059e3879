/*
 * Lets the game logic add, shape and colour the renderer's webs by integer index. Each call looks
 * the web up afresh in the web manager, so an unknown index makes a setter do nothing and a getter
 * return a default. Opacity, colour and texture offset go to the web and to all its strings
 * through ForWebAndStrings, while flags, tiling and level of detail are set on the web alone.
 */
#include "Engine/GameLogic/common/GLAPIWeb.h"

#include "BaseUtils/Math/BUMath.h"
#include "Engine/Graphics/FX/GRWebMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"

#include <algorithm>

// Defined by hand rather than by GL_DEFINE_API: the table is built and filled like the others,
// but its pointer stays inside the executable, so that modules have no name by which to reach it.
void GLAPIWeb::InitAPI()
{
    APIWeb_ENTRIES(GL_API_BIND_ENTRY, GL_API_SKIP_ENTRY)
}
// The table object below takes this pointer as its constructor argument, so the pointer is defined
// first.
[[gnu::visibility("hidden")]] const APIWeb* gpAPIWeb = nullptr;
static GLAPIWeb sAPIWeb(gpAPIWeb);

namespace {

// Converts between the 0 to 1 range of the logic and the 0 to 255 of a colour byte.
constexpr float kfByteScale = 255.0f;

GRWeb* FindWeb(s32 iWeb)
{
    return gpGraphicsMgrPtr->mWebMgr.GetWeb(iWeb);
}

/// The web's look, and that of every string, which follow it.
template <class Fn>
void ForWebAndStrings(GRWeb& web, Fn&& fn)
{
    // The same callable takes the web and each string's mWebOffset, so whatever it writes must be
    // a member that both have.
    fn(web);
    for (GRWebStringData& string : web.GetStrings())
        fn(string.mWebOffset);
}

} // namespace

// Returns the index that the other entries take, or kNoWeb when there are no points.
s32 GLAPIWeb::Add(s32 iCount, const BUVector3* pPoints, float fWidth, ResourceHandle hTexture)
{
    if (!pPoints)
        return GRWebMgr::kNoWeb;
    return gpGraphicsMgrPtr->mWebMgr.AddWeb(iCount, pPoints, fWidth, hTexture);
}

void GLAPIWeb::Refresh(s32 iWeb, s32 iCount, const BUVector3* pPoints)
{
    if (GRWeb* pWeb = FindWeb(iWeb); pWeb && pPoints)
        pWeb->RefreshBasePositions(iCount, pPoints);
}

void GLAPIWeb::Remove(s32 iWeb)
{
    gpGraphicsMgrPtr->mWebMgr.RemoveWeb(iWeb);
}

void GLAPIWeb::SetLOD(s32 iWeb, GRWebLOD_e eLOD)
{
    if (GRWeb* pWeb = FindWeb(iWeb))
        pWeb->SetLOD(eLOD);
}

void GLAPIWeb::SetTextureVTiling(s32 iWeb, float fTiling)
{
    if (GRWeb* pWeb = FindWeb(iWeb))
        pWeb->mfVTiling = fTiling;
}

// Changes the count and then sets the start angles again, so angles set earlier through
// SetStringsParams are lost for every string but the first.
void GLAPIWeb::SetNbStrings(s32 iWeb, u32 uiCount)
{
    GRWeb* pWeb = FindWeb(iWeb);
    if (!pWeb)
        return;
    pWeb->SetNbWebStrings(uiCount);
    // With one string there is nothing to spread, and with none subspan(1) would start past the
    // end.
    if (uiCount <= 1)
        return;
    // Spread round the web, the first keeping the angle that it was given.
    const float fStep = 6.2831855f / static_cast<float>(uiCount);
    float fAngle = 0.0f;
    // A full turn is shared evenly: with 4 strings the step is about 1.571 radians, so strings 1,
    // 2 and 3 get 1.571, 3.142 and 4.712, and string 0 is left alone.
    for (GRWebStringData& string : pWeb->GetStrings().subspan(1)) {
        fAngle += fStep;
        string.mfStartAngle = fAngle;
    }
}

u32 GLAPIWeb::GetNbStrings(s32 iWeb)
{
    const GRWeb* pWeb = FindWeb(iWeb);
    return pWeb ? pWeb->muiNbWebStrings : 0;
}

void GLAPIWeb::SetStringsParams(s32 iWeb, u32 uiString, const GRWebStringParams& params)
{
    GRWeb* pWeb = FindWeb(iWeb);
    // A string index equal to the count is already out of range; the parameters are then ignored
    // as a whole.
    if (!pWeb || uiString >= pWeb->muiNbWebStrings)
        return;
    GRWebStringData& string = pWeb->GetStrings()[uiString];
    // The length comes from the source array, so the string's arrays must be at least as long as
    // those of the parameters. GetStringsParams copies the other way, which makes equal lengths
    // necessary.
    std::copy(std::begin(params.mfDistance), std::end(params.mfDistance), string.mfOffsetDistance);
    std::copy(std::begin(params.mfAngleCurvePerMeter), std::end(params.mfAngleCurvePerMeter),
              string.mfOffsetAngleCurvePerMeter);
    string.mfNumberOfSamplePointsPerMeter = params.mfNumberOfSamplePointsPerMeter;
    // The current density starts at the requested one, so the change shows without waiting for
    // anything else to update it.
    string.mfCurrentNumberOfSPPM = params.mfNumberOfSamplePointsPerMeter;
    string.mfStartAngle = params.mfStartAngle;
}

void GLAPIWeb::GetStringsParams(s32 iWeb, u32 uiString, GRWebStringParams& params)
{
    GRWeb* pWeb = FindWeb(iWeb);
    if (!pWeb || uiString >= pWeb->muiNbWebStrings)
        return;
    // Reads the requested sample density, not the current one, so the caller gets back what it
    // set.
    const GRWebStringData& string = pWeb->GetStrings()[uiString];
    std::copy(std::begin(string.mfOffsetDistance), std::end(string.mfOffsetDistance),
              params.mfDistance);
    std::copy(std::begin(string.mfOffsetAngleCurvePerMeter),
              std::end(string.mfOffsetAngleCurvePerMeter), params.mfAngleCurvePerMeter);
    params.mfNumberOfSamplePointsPerMeter = string.mfNumberOfSamplePointsPerMeter;
    params.mfStartAngle = string.mfStartAngle;
}

void GLAPIWeb::SetFlags(s32 iWeb, GRWebFlags_e uiFlags)
{
    // Replaces the whole set of flags; to change one, read them with GetFlags first.
    if (GRWeb* pWeb = FindWeb(iWeb))
        pWeb->muiFlags = uiFlags;
}

GRWebFlags_e GLAPIWeb::GetFlags(s32 iWeb)
{
    const GRWeb* pWeb = FindWeb(iWeb);
    return pWeb ? pWeb->muiFlags : kGRWebFlag_None;
}

void GLAPIWeb::SetOpacity(s32 iWeb, float fOpacity)
{
    GRWeb* pWeb = FindWeb(iWeb);
    if (!pWeb)
        return;
    // Truncated and kept to its low byte; a value beyond any integer saturates first.
    const u8 uiAlpha = static_cast<u8>(BUFloatToInt<s64>(fOpacity * kfByteScale) & 0xFF);
    ForWebAndStrings(*pWeb, [=](GRWeb& web) { web.mWebColor.a = uiAlpha; });
}

// Reads back the stored byte, so the value may differ slightly from the one set: 0.5 returns as
// 127 / 255, about 0.498. An unknown web reads as fully transparent.
float GLAPIWeb::GetOpacity(s32 iWeb)
{
    const GRWeb* pWeb = FindWeb(iWeb);
    return pWeb ? static_cast<float>(pWeb->mWebColor.a) / kfByteScale : 0.0f;
}

void GLAPIWeb::SetRenderCamMask(s32 iWeb, u32 uiMask)
{
    // The clippable takes the entry out of the tree while no camera can see it, and back.
    if (GRWeb* pWeb = FindWeb(iWeb))
        pWeb->SetRenderCamMask(uiMask);
}

u32 GLAPIWeb::GetRenderCamMask(s32 iWeb)
{
    const GRWeb* pWeb = FindWeb(iWeb);
    return pWeb ? pWeb->GetRenderCamMask() : 0;
}

// Sets alpha as well, and so overrides an earlier SetOpacity.
void GLAPIWeb::SetColor(s32 iWeb, const BUVector4& vColor)
{
    GRWeb* pWeb = FindWeb(iWeb);
    if (!pWeb)
        return;
    const CMRGBA color = {BUColorFtoI(vColor.x), BUColorFtoI(vColor.y), BUColorFtoI(vColor.z),
                          BUColorFtoI(vColor.w)};
    ForWebAndStrings(*pWeb, [=](GRWeb& web) { web.mWebColor = color; });
}

BUVector4 GLAPIWeb::GetColor(s32 iWeb)
{
    const GRWeb* pWeb = FindWeb(iWeb);
    // An unknown web reads as opaque white here, although GetOpacity gives 0 for it.
    if (!pWeb)
        return {1.0f, 1.0f, 1.0f, 1.0f};
    const CMRGBA c = pWeb->mWebColor;
    return {c.r / kfByteScale, c.g / kfByteScale, c.b / kfByteScale, c.a / kfByteScale};
}

void GLAPIWeb::SetUVOffset(s32 iWeb, float fU, float fV)
{
    if (GRWeb* pWeb = FindWeb(iWeb)) {
        ForWebAndStrings(*pWeb, [=](GRWeb& web) {
            web.mfTextOffsetU = fU;
            web.mfTextOffsetV = fV;
        });
    }
}
