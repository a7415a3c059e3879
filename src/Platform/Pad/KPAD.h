#pragma once

#include "Platform/Pad/WPAD.h"

// The decoded state of the remotes. Sticks run from -1 to 1 with y up, the pointer from -1 to 1
// across the picture with y down. Accelerations are in g, and changes are per sample.

struct KPADVec2 {
    float x, y;
};

struct KPADVec3 {
    float x, y, z;
};

struct KPADNunchukStatus {
    KPADVec2 stick;
    KPADVec3 acc;
    float acc_value;
    float acc_speed;
};

struct KPADClassicStatus {
    u32 hold;
    u32 trig;
    KPADVec2 lstick;
    KPADVec2 rstick;
    float ltrigger;
    float rtrigger;
};

struct KPADMplsStatus {
    KPADVec3 speed;
    KPADVec3 angle;
    KPADVec3 dir[3];
};

struct KPADStatus {
    u32 hold; ///< WPADButtons_e.
    u32 trig; ///< Those that were not held in the sample before.
    KPADVec3 acc;
    float acc_value;
    float acc_speed;
    KPADVec2 pos;
    KPADVec2 vec;
    float speed;
    KPADVec2 horizon;
    KPADVec2 hori_vec;
    float hori_speed;
    float dist; ///< Metres from the screen.
    float dist_vec;
    float dist_speed;
    KPADVec2 acc_vertical;
    s8 dpd_valid_fg; ///< Above 0 while the remote points at the picture.
    KPADNunchukStatus nunchuk;
    KPADClassicStatus classic;
    KPADMplsStatus mpls;
};

/// Opens the host's devices, or reads the input file. A bad file ends the program as wrong usage.
void KPADInit();

/// Forgets the samples so far.
void KPADReset();

/// Gives the samples since the last call, newest first, and their number. Here there is one for
/// each WPADProbe that found the remote.
[[nodiscard]] u32 KPADRead(u32 uiChannel, KPADStatus* pSamples, u32 uiMaxCount);

/// The pointer starts switched on.
void KPADEnableDPD(u32 uiChannel);
void KPADDisableDPD(u32 uiChannel);

// How a value follows the hand: it covers `fSensitivity` of the way in each sample, and less while
// it is nearer than `fPlayRadius`. They start at 0 and 1.
void KPADSetPosParam(u32 uiChannel, float fPlayRadius, float fSensitivity);
void KPADSetHoriParam(u32 uiChannel, float fPlayRadius, float fSensitivity);
void KPADSetDistParam(u32 uiChannel, float fPlayRadius, float fSensitivity);
void KPADSetAccParam(u32 uiChannel, float fPlayRadius, float fSensitivity);
