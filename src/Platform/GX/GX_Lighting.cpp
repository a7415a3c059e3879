// The calls for colour channels and lights.

#include "Platform/GX/GXState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The combined ids satisfy this test and NamesAlpha both, which is how one call reaches the colour
// and the alpha of a channel.
bool NamesColor(GXChannelID channel)
{
    return channel <= GX_COLOR1 || channel == GX_COLOR0A0 || channel == GX_COLOR1A1;
}

// Relies on the order of the ids: the two alphas are followed directly by the two combined ones.
bool NamesAlpha(GXChannelID channel)
{
    return channel >= GX_ALPHA0 && channel <= GX_COLOR1A1;
}

void SetChannelColor(u32 uiFirstRow, GXChannelID channel, GXColor color)
{
    const GXRow value = GXToUnitRow(color);
    // Colour and alpha of a channel share one row, found by the remainder, so GX_ALPHA1 and
    // GX_COLOR1 lead to the same place.
    GXRow& row = GXChangeState().rows[uiFirstRow + channel % kGXChannelCount];
    // Only three components are copied, so setting the colour alone keeps the alpha set earlier,
    // and the other way round.
    if (NamesColor(channel))
        std::copy_n(value.begin(), 3, row.begin());
    if (NamesAlpha(channel))
        row[3] = value[3];
}

// Taking the array by reference lets the compiler refuse any vector that does not have three
// elements.
void Set(float (&vector)[3], float fX, float fY, float fZ)
{
    vector[0] = fX;
    vector[1] = fY;
    vector[2] = fZ;
}

GXRow ToRow(const float (&vector)[3])
{
    return {vector[0], vector[1], vector[2], 0};
}

} // namespace

void GXSetNumChans(u8 uiCount)
{
    if (uiCount <= kGXChannelCount)
        GXChangeState().ChangeShader().uiChannelCount = uiCount;
}

void GXSetChanCtrl(GXChannelID channel, bool bLit, GXColorSrc ambientSource,
                   GXColorSrc materialSource, u32 uiLightMask, GXDiffuseFn diffuse,
                   GXAttnFn attenuation)
{
    GXChannelControl control = {.bMaterialFromVertex = materialSource == GX_SRC_VTX};
    // For an unlit channel the light arguments are dropped and the fields keep their defaults, so
    // unlit calls that differ only there store the same control.
    if (bLit) {
        control.bLit = true;
        control.bAmbientFromVertex = ambientSource == GX_SRC_VTX;
        control.bDiffuse = diffuse == GX_DF_CLAMP;
        control.bAttenuated = attenuation == GX_AF_SPOT;
        // One bit for each light; only the low eight are kept.
        control.uiLightMask = u8(uiLightMask);
    }

    auto& channels = GXChangeState().ChangeShader().channels;
    // Both branches run for a combined id and store the same control twice, under colour and under
    // alpha.
    if (NamesColor(channel))
        channels[GX_COLOR0 + channel % kGXChannelCount] = control;
    if (NamesAlpha(channel))
        channels[GX_ALPHA0 + channel % kGXChannelCount] = control;
}

void GXSetChanAmbColor(GXChannelID channel, GXColor color)
{
    SetChannelColor(kRow_Ambient, channel, color);
}

void GXSetChanMatColor(GXChannelID channel, GXColor color)
{
    SetChannelColor(kRow_Material, channel, color);
}

void GXInitLightColor(GXLightObj* pLight, GXColor color)
{
    // The GXInitLight calls change only the caller's object. Nothing reaches the state before
    // GXLoadLightObjImm.
    pLight->color = color;
}

void GXInitLightPos(GXLightObj* pLight, float fX, float fY, float fZ)
{
    Set(pLight->position, fX, fY, fZ);
}

void GXInitLightDir(GXLightObj* pLight, float fX, float fY, float fZ)
{
    Set(pLight->direction, fX, fY, fZ);
}

void GXInitLightSpot(GXLightObj* pLight, float fCutOff, GXSpotFn function)
{
    const float fEdge = std::cos(fCutOff * (std::numbers::pi_v<float> / 180));
    // The factor is linear in the cosine: 0 at the edge of the cone and 1 on its axis. For 60
    // degrees fEdge is 0.5 and the terms are -1 and 2. A cut-off so small that its cosine rounds
    // to 1 would divide by zero, so it gets the constant 1, as does any other spot function.
    if (function == GX_SP_COS && fCutOff > 0 && fCutOff <= 90 && fEdge < 1)
        Set(pLight->angleAttn, -fEdge / (1 - fEdge), 1 / (1 - fEdge), 0);
    else
        Set(pLight->angleAttn, 1, 0, 0);
}

void GXInitLightDistAttn(GXLightObj* pLight, float fDistance, float fBrightness,
                         GXDistAttnFn function)
{
    const bool bFades =
        function == GX_DA_GENTLE && fDistance > 0 && fBrightness > 0 && fBrightness < 1;
    // The light is divided by 1 + k * distance, with k chosen to give fBrightness at fDistance.
    // For 100 and 0.5, k is 0.01, and 1 / (1 + 1) is 0.5. Without fading k is 0 and the divisor
    // stays 1.
    Set(pLight->distanceAttn, 1, bFades ? (1 - fBrightness) / (fBrightness * fDistance) : 0, 0);
}

void GXLoadLightObjImm(const GXLightObj* pLight, GXLightID id)
{
    // An id is a single bit, so counting the zeros below it gives the index: 8 becomes 3. An id of
    // 0 gives 32 and fails the check that follows.
    const u32 uiLight = std::countr_zero(u32(id));
    if (uiLight >= kGXLightCount)
        return;

    // The values are copied into the light's rows, so a later change to the object has no effect
    // until it is loaded again.
    GXRow* const pRows = &GXChangeState().rows[kRow_Lights + uiLight * kLightRow_Count];
    pRows[kLightRow_Color] = GXToUnitRow(pLight->color);
    pRows[kLightRow_Position] = ToRow(pLight->position);
    // A light without a cone is never given a direction, so that may hold anything.
    pRows[kLightRow_Direction] = pLight->angleAttn[1] != 0 ? ToRow(pLight->direction) : GXRow{};
    pRows[kLightRow_AngleAttn] = ToRow(pLight->angleAttn);
    pRows[kLightRow_DistanceAttn] = ToRow(pLight->distanceAttn);
}
