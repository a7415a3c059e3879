#pragma once

#include "API/APIFlags.h"
#include "Platform/Types.h"

/// A web's flags.
enum GRWebFlags_e : u32 {
    kGRWebFlag_None = 0,
    kGRWebFlag_Hidden = 0x1,
    kGRWebFlag_FaceCamera = 0x2, ///< The tube's cross-section turns to the camera.
};
API_FLAG_OPERATORS(GRWebFlags_e)

/// How finely a web is drawn: the vertices round its tube, and the samples of its curve.
enum GRWebLOD_e : u32 {
    kGRWebLOD_VeryLow,
    kGRWebLOD_Low,
    kGRWebLOD_Medium,
    kGRWebLOD_High,
    kGRWebLOD_VeryHigh,
    kGRWebLOD_Count,
};

/// How a string winds round its web. The distances from the web's surface and the turns in
/// radians per metre hold at 0, a quarter, half, three quarters and all of the web's length.
struct GRWebStringParams {
    u32 uiStructId;
    u32 uiSizeof;
    float mfDistance[5];
    float mfAngleCurvePerMeter[5];
    float mfNumberOfSamplePointsPerMeter;
    float mfStartAngle; ///< Radians.
};
static_assert(sizeof(GRWebStringParams) == 56);
