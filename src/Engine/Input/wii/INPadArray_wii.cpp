/*
 * Translates one KPAD sample into the flat float array that the logic reads. The remote's part is
 * always written, and the device type decides which extension parts follow. Parts that do not
 * apply are left untouched, so the caller has to clear the array beforehand. Each helper writes a
 * run of neighbouring entries, which ties the order of the values here to the order of the
 * kPadInput indices.
 */
#include "Engine/Input/wii/INPadArray_wii.h"

#include "API/APIInputTypes.h"

#include <algorithm>
#include <cmath>

namespace {

bool HasNunchuk(WPADDevice_e eDevice)
{
    return eDevice == kWPADDevice_Nunchuk || eDevice == kWPADDevice_MotionPlusNunchuk;
}

bool HasClassic(WPADDevice_e eDevice)
{
    return eDevice == kWPADDevice_Classic || eDevice == kWPADDevice_MotionPlusClassic;
}

bool HasMotionPlus(WPADDevice_e eDevice)
{
    // The range test relies on the plain, Nunchuk and Classic variants of MotionPlus lying
    // together in the enum. The unknown variant is tested by itself.
    return (eDevice >= kWPADDevice_MotionPlus && eDevice <= kWPADDevice_MotionPlusClassic) ||
           eDevice == kWPADDevice_MotionPlusUnknown;
}

void Put(float* pfOut, std::initializer_list<float> values)
{
    std::ranges::copy(values, pfOut);
}

// Writes one float per listed button, 1 if held and 0 if not, in the order of the list.
void PutButtons(float* pfOut, u32 uiHeld, std::initializer_list<u32> buttons)
{
    for (const u32 uiButton : buttons)
        *pfOut++ = uiHeld & uiButton ? 1.0f : 0.0f;
}

// The positive side wins if both bits are set, so opposite directions do not cancel to zero.
float GetDirection(u32 uiHeld, u32 uiNegative, u32 uiPositive)
{
    if (uiHeld & uiPositive)
        return 1.0f;
    return uiHeld & uiNegative ? -1.0f : 0.0f;
}

/// A stick pushed nearly straight to its rim counts as exactly so.
void PutStick(float* pfOut, KPADVec2 stick, float fFlipX)
{
    constexpr float kNearCentre = 0.08f;
    constexpr float kNearRim = 0.92f;
    const float fX = stick.x * fFlipX;
    // The sign is turned so that up is negative, as it is for the cross.
    const float fY = -stick.y;
    // Both conditions must hold: a stick at (0.05, 0.95) becomes (0, -1), while (0.05, 0.5) passes
    // through as (0.05, -0.5). Small sideways errors vanish at full push, and slight movements
    // near the centre survive.
    if (std::abs(fX) < kNearCentre && std::abs(fY) > kNearRim)
        Put(pfOut, {0.0f, std::copysign(1.0f, fY)});
    else if (std::abs(fY) < kNearCentre && std::abs(fX) > kNearRim)
        Put(pfOut, {std::copysign(1.0f, fX), 0.0f});
    else
        Put(pfOut, {fX, fY});
}

void FillRemote(float* pfInput, const KPADStatus& s, float fFlipX)
{
    PutButtons(pfInput + kPadInput_A, s.hold, {kWPADButton_A, kWPADButton_B});
    PutButtons(pfInput + kPadInput_Plus, s.hold,
               {kWPADButton_Plus, kWPADButton_Minus, kWPADButton_1, kWPADButton_2});
    // With a flip of -1, Left gives 1 and Right gives -1. The vertical direction is not affected.
    pfInput[kPadInput_CrossX] = GetDirection(s.hold, kWPADButton_Left, kWPADButton_Right) * fFlipX;
    pfInput[kPadInput_CrossY] = GetDirection(s.hold, kWPADButton_Up, kWPADButton_Down);

    Put(pfInput + kPadInput_Acceleration, {s.acc.x, s.acc.y, s.acc.z, s.acc_value, s.acc_speed});
    Put(pfInput + kPadInput_PointerX, {s.pos.x, s.pos.y, s.vec.x, s.vec.y, s.speed});
    Put(pfInput + kPadInput_Horizon,
        {s.horizon.x, s.horizon.y, s.hori_vec.x, s.hori_vec.y, s.hori_speed});
    Put(pfInput + kPadInput_Distance, {s.dist, s.dist_vec, s.dist_speed});
    Put(pfInput + kPadInput_Vertical, {s.acc_vertical.x, s.acc_vertical.y});
    pfInput[kPadInput_PointerValid] = s.dpd_valid_fg;
}

// The Z and C buttons arrive in the remote's own button word, which is why it is passed in beside
// the Nunchuk's status.
void FillNunchuk(float* pfInput, u32 uiHeld, const KPADNunchukStatus& s, float fFlipX)
{
    PutButtons(pfInput + kPadInput_NunchukZ, uiHeld, {kWPADButton_Z, kWPADButton_C});
    PutStick(pfInput + kPadInput_StickX, s.stick, fFlipX);
    Put(pfInput + kPadInput_NunchukAcceleration,
        {s.acc.x, s.acc.y, s.acc.z, s.acc_value, s.acc_speed});
}

void FillMotionPlus(float* pfInput, const KPADMplsStatus& s)
{
    float* pfOut = pfInput + kPadInput_MotionPlus;
    // Fifteen floats in a row: speed at 0 to 2, angle at 3 to 5, and the three direction vectors
    // at 6 to 14.
    for (const KPADVec3& v : {s.speed, s.angle, s.dir[0], s.dir[1], s.dir[2]}) {
        Put(pfOut, {v.x, v.y, v.z});
        pfOut += 3;
    }
}

// The Classic Controller has its own button word and bit values, so the remote's masks cannot be
// used on it.
void FillClassic(float* pfInput, const KPADClassicStatus& s, float fFlipX)
{
    pfInput[kPadInput_ClassicCrossX] =
        GetDirection(s.hold, kWPADClassic_Left, kWPADClassic_Right) * fFlipX;
    pfInput[kPadInput_ClassicCrossY] = GetDirection(s.hold, kWPADClassic_Up, kWPADClassic_Down);
    PutButtons(pfInput + kPadInput_ClassicButtons, s.hold,
               {kWPADClassic_A, kWPADClassic_B, kWPADClassic_X, kWPADClassic_Y, kWPADClassic_Plus,
                kWPADClassic_Minus, kWPADClassic_L, kWPADClassic_R, kWPADClassic_ZL,
                kWPADClassic_ZR});
    Put(pfInput + kPadInput_ClassicTriggers, {s.ltrigger, s.rtrigger});
    PutStick(pfInput + kPadInput_ClassicLeftStick, s.lstick, fFlipX);
    PutStick(pfInput + kPadInput_ClassicRightStick, s.rstick, fFlipX);
}

} // namespace

void INFillPadArray(float* pfInput, const KPADStatus& sample, WPADDevice_e eDevice, float fFlipX)
{
    FillRemote(pfInput, sample, fFlipX);
    if (HasNunchuk(eDevice))
        FillNunchuk(pfInput, sample.hold, sample.nunchuk, fFlipX);
    // Tested independently of the other two, since a MotionPlus can be combined with a Nunchuk or
    // a Classic Controller.
    if (HasMotionPlus(eDevice))
        FillMotionPlus(pfInput, sample.mpls);
    if (HasClassic(eDevice))
        FillClassic(pfInput, sample.classic, fFlipX);
}

bool INIsHomePressed(const KPADStatus& sample, WPADDevice_e eDevice)
{
    // trig holds only buttons newly pressed, so holding HOME does not toggle the menu again and
    // again. The Classic Controller's word is looked at only when one is attached.
    return sample.trig & kWPADButton_Home ||
           (HasClassic(eDevice) && sample.classic.trig & kWPADClassic_Home);
}
