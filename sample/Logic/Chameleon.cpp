/*
 * Plays a timed sequence of material changes on its own object. Wake looks up the material indices
 * and animation handles that the later methods use, then starts two looping animations. Live adds
 * up the frame time and passes the moments it crosses to Act, which picks the method for each. The
 * last moment does not end by the clock: Blanch stops both loops and plays an animation that
 * reports its end, and HandleMessage then brings back the lights, the tail and the loops.
 * Throughout, Live also tints a second object from the values the animations hold at that time.
 */
#include "API/API3dObj.h"
#include "API/APIGameObj.h"
#include "API/APIMessages.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

#include <cmath>
#include <cstdio>

namespace {

/// A chameleon whose moods are material animations. It blushes over and over while its tail's
/// stripes ripple; in each round of twelve seconds it blinks, takes fright (its blush quickens,
/// its spots come out and it goes pale in the face of it), calms down, freezes, winds its colour
/// back, and blanches once, after which it blushes again. Its plinth takes on the colour that its
/// skin shows, more and less as the stripes come round its tail.
class Chameleon final : public BaseObject {
public:
    explicit Chameleon(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Living, StateFn(&Chameleon::Live), StateFn(&Chameleon::Wake));
        SetNextState(kState_Living);
    }

    // Undoes Blanch when the animation it started has ended. The message and its data are tested
    // before the cast, and an end reported for another material is left unhandled with 0.
    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if (uiMessage != kMessage_MaterialAnimEnd || !pData)
            return 0;
        const auto& end = *static_cast<const ANMaterialAnimEnd_MsgData*>(pData);
        if (end.uiMaterialIndex != muiSkin)
            return 0;
        char szLine[96];
        std::snprintf(szLine, sizeof szLine, "The chameleon's pallor passes %.1f s into its round.",
                      mfRoundTime);
        Say(szLine);
        // Adding puts back the bits that Blanch took out and leaves those still set alone: 0x1
        // with 0x7 added gives 0x7.
        gpAPI3dObj->AddLightEffectMask(kSelf, nullptr, muiLights);
        Blush();
        gpAPI3dObj->MaterialSetEnableByGeom(kSelf, nullptr, kTailSlot, muiTail, true);
        gpAPI3dObj->MaterialAnimStopByGeom(kSelf, nullptr, kTailSlot, muiTail);
        Ripple();
        return 1;
    }

private:
    enum States_e : u32 { kState_Living, kState_Count };

    static constexpr GameObjHandle kSelf = kGameObjHandleCurrent;
    static constexpr u32 kTailSlot = 1;
    static constexpr u32 kNone = 0xFFFFFFFF;
    static constexpr float kRound = 12.0f; ///< Seconds of its round of moods.
    static constexpr u32 kSkyLight = 0x1;  ///< The light-mask bit of the stage's sky light.

    /// What happens when in a round, in seconds from its start.
    enum Moments_e : u32 {
        kMoment_Blink,
        kMoment_Open,
        kMoment_Fright,
        kMoment_Calm,
        kMoment_Freeze,
        kMoment_Thaw,
        kMoment_Blanch,
        kMoment_Count
    };
    // Indexed by Moments_e, so the two lists must keep the same order. A moment added without a
    // time would get 0, which Live never crosses, since a round's clock does not start below 0.
    static constexpr float kMomentTimes[kMoment_Count] = {1.0f, 1.2f, 3.0f, 5.0f, 6.0f, 7.0f, 8.0f};

    void Wake(u32)
    {
        muiSkin = gpAPI3dObj->FindMaterialIndexFromCRC(kSelf, nullptr, "ChameleonSkin"_crc);
        muiEye = gpAPI3dObj->FindMaterialIndexFromCRC(kSelf, nullptr, "ChameleonEye"_crc);
        muiLid = gpAPI3dObj->FindMaterialIndexFromCRCByGeom(kSelf, nullptr, 0, "ChameleonLid"_crc);
        // This index belongs to the tail's slot, so the calls that take it must pass kTailSlot as
        // well. The skin's index is used both without a slot and with slot 0.
        muiTail = gpAPI3dObj->FindMaterialIndexFromCRCByGeom(kSelf, nullptr, kTailSlot,
                                                             "ChameleonTail"_crc);
        // The skin's animations by index, to know which is the blush.
        const u32 uiSkinAnims = gpAPI3dObj->MaterialAnimGetCount(kSelf, nullptr, muiSkin);
        const MaterialAnimHandle hBlush =
            gpAPI3dObj->FindMaterialAnimHandleFromCRC(kSelf, nullptr, muiSkin, "Blush"_crc);
        // mhBlush is set only if the handle found by name is also among the skin's own animations;
        // otherwise it stays invalid and Blush does nothing.
        for (u32 i = 0; i < uiSkinAnims; ++i) {
            if (gpAPI3dObj->MaterialAnimGetHandle(kSelf, nullptr, muiSkin, i) == hBlush)
                mhBlush = hBlush;
        }
        mhPale =
            gpAPI3dObj->FindMaterialAnimHandleFromCRCByGeom(kSelf, nullptr, 0, muiSkin, "Pale"_crc);
        mhRipple = gpAPI3dObj->FindMaterialAnimHandleFromCRCByGeom(kSelf, nullptr, kTailSlot,
                                                                   muiTail, "Ripple"_crc);
        const char* pszName = gpAPI3dObj->MaterialGetName(kSelf, nullptr, muiSkin);
        char szLine[200];
        std::snprintf(
            szLine, sizeof szLine,
            "The chameleon has %u materials, its skin %s and %u animations, its tail %u and %u.",
            gpAPI3dObj->MaterialGetCount(kSelf, nullptr), pszName ? "named" : "unnamed",
            uiSkinAnims, gpAPI3dObj->MaterialAnimGetCountByGeom(kSelf, nullptr, kTailSlot, muiTail),
            gpAPI3dObj->MaterialAnimGetCountByGeomAndCRC(kSelf, nullptr, kTailSlot,
                                                         "ChameleonTail"_crc));
        Say(szLine);
        // Its spots show only when it takes fright.
        gpAPI3dObj->MaterialSetEnable(kSelf, nullptr, FindSpots(), false);
        // Must be read before Blanch first narrows the mask, because CalmDown and HandleMessage
        // restore the lights from this copy.
        muiLights = gpAPI3dObj->GetLightEffectMask(kSelf, nullptr);
        mhPlinth = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_3dObj, "ChameleonPlinth"_crc);
        Blush();
        Ripple();
    }

    /// The first of its alternative spots.
    [[nodiscard]] u32 FindSpots() const
    {
        return gpAPI3dObj->FindMaterialIndexFromCRC(kSelf, nullptr, "ChameleonSpots"_crc);
    }

    // Loops with no receiver for an end message, so that HandleMessage hears only of the animation
    // that Blanch plays. Wake starts it first, and HandleMessage again after each pallor.
    void Blush()
    {
        if (mhBlush != kMaterialAnimHandleInvalid)
            gpAPI3dObj->MaterialAnimPlay(kSelf, nullptr, 0, mhBlush, kMaterialAnimPlay_Loop,
                                         kGameObjHandleInvalid, nullptr);
    }

    void Ripple()
    {
        // The handle serves only as proof that Wake found the animation; the call itself names
        // material and animation by CRC.
        if (mhRipple != kMaterialAnimHandleInvalid)
            gpAPI3dObj->MaterialAnimPlayByGeomAndCRC(kSelf, nullptr, kTailSlot, "ChameleonTail"_crc,
                                                     "Ripple"_crc, kMaterialAnimPlay_Loop,
                                                     kGameObjHandleInvalid, nullptr);
    }

    void Live(float fDeltaT)
    {
        const float fBefore = mfRoundTime;
        mfRoundTime += fDeltaT;
        for (u32 i = 0; i < kMoment_Count; ++i) {
            // A moment fires in the one update that steps over its time: going from 0.98 to 1.02
            // crosses 1.0 and blinks, and the next update starts past it. A long step that crosses
            // several runs them in order of time.
            if (fBefore < kMomentTimes[i] && mfRoundTime >= kMomentTimes[i])
                Act(static_cast<Moments_e>(i));
        }
        // Wraps only after the loop, which needs the unwrapped time to compare. Subtracting keeps
        // the excess, so 12.01 becomes 0.01 and the rounds do not drift.
        if (mfRoundTime >= kRound)
            mfRoundTime -= kRound;
        ColourThePlinth();
    }

    /// The plinth is tinted with the skin's colour, more as the tail's stripes come round.
    void ColourThePlinth()
    {
        BUVector4 vSkin{}, vRipple{};
        // While the skin has no colour value to give, the plinth keeps the tint it was last given.
        if (!gpAPI3dObj->MaterialAnimGetCurrentValueByType(
                kSelf, nullptr, muiSkin, kCMMaterialAnimationType_Color, 0, vSkin))
            return;
        const bool bRipples = gpAPI3dObj->MaterialAnimGetCurrentValueByTypeByGeom(
            kSelf, nullptr, kTailSlot, muiTail, kCMMaterialAnimationType_UV, 0, vRipple);
        // A constant colour counts double.
        const float fShare = bRipples ? 0.3f + 0.15f * std::sin(2.0f * kfPi * vRipple.y) : 0.3f;
        // The share swings between 0.15 and 0.45: a ripple value of 0.25 gives a sine of 1 and so
        // 0.45, and 0.75 gives 0.15. Without a ripple it rests at 0.3. A skin channel of 0.4 is
        // passed on as 0.8.
        gpAPI3dObj->MaterialSetColor(mhPlinth, nullptr,
                                     {2.0f * vSkin.x, 2.0f * vSkin.y, 2.0f * vSkin.z, fShare});
    }

    void Act(Moments_e eMoment)
    {
        switch (eMoment) {
        case kMoment_Blink: gpAPI3dObj->MaterialSwap(kSelf, nullptr, muiEye, muiLid); break;
        // Naming the eye as its own replacement ends the blink, 0.2 s after the lid took its
        // place.
        case kMoment_Open: gpAPI3dObj->MaterialSwapByGeom(kSelf, nullptr, 0, muiEye, muiEye); break;
        case kMoment_Fright: TakeFright(); break;
        case kMoment_Calm: CalmDown(); break;
        case kMoment_Freeze: Freeze(); break;
        case kMoment_Thaw: Thaw(); break;
        case kMoment_Blanch: Blanch(); break;
        case kMoment_Count: break;
        }
    }

    void TakeFright()
    {
        gpAPI3dObj->MaterialSetColor(kSelf, nullptr, {0.9f, 0.25f, 0.2f, 0.35f});
        // Fright lasts from 3.0 to 5.0 s, so at triple speed the blush moves on by 6 s of its own
        // time, and the tail at fourfold speed by 8 s.
        gpAPI3dObj->MaterialAnimSetSpeedScale(kSelf, nullptr, muiSkin, 3.0f);
        gpAPI3dObj->MaterialAnimSetSpeedScaleByGeom(kSelf, nullptr, kTailSlot, muiTail, 4.0f);
        gpAPI3dObj->MaterialEnableMulti(kSelf, nullptr, "ChameleonSpots"_crc, true);
        BUVector4 vTint{};
        // The tint, speeds and spots are read back from the engine, so the line reports what is in
        // force and not just what was asked for.
        gpAPI3dObj->MaterialGetColor(kSelf, nullptr, vTint);
        char szLine[200];
        std::snprintf(
            szLine, sizeof szLine,
            "The chameleon takes fright: flushed (%.2f, %.2f, %.2f, %.2f), its blush at %.1fx "
            "and its tail at %.1fx, its spots %s.",
            vTint.x, vTint.y, vTint.z, vTint.w,
            gpAPI3dObj->MaterialAnimGetSpeedScale(kSelf, nullptr, muiSkin),
            gpAPI3dObj->MaterialAnimGetSpeedScaleByGeom(kSelf, nullptr, kTailSlot, muiTail),
            gpAPI3dObj->MaterialIsMultiEnabled(kSelf, nullptr, "ChameleonSpots"_crc) ? "out"
                                                                                     : "hidden");
        Say(szLine);
    }

    // Takes back each change that TakeFright made: the tint, both speeds and the spots. It also
    // sets the whole light mask to the one saved in Wake.
    void CalmDown()
    {
        gpAPI3dObj->MaterialSetColor(kSelf, nullptr, {}); // Alpha 0 takes the tint away.
        gpAPI3dObj->SetLightEffectMask(kSelf, nullptr, muiLights);
        gpAPI3dObj->MaterialAnimSetSpeedScale(kSelf, nullptr, muiSkin, 1.0f);
        gpAPI3dObj->MaterialAnimSetSpeedScaleByGeomAndCRC(kSelf, nullptr, kTailSlot,
                                                          "ChameleonTail"_crc, 1.0f);
        gpAPI3dObj->MaterialEnableMultiByGeom(kSelf, nullptr, 0, "ChameleonSpots"_crc, false);
        char szLine[160];
        std::snprintf(
            szLine, sizeof szLine, "The chameleon calms down: its tail at %.1fx, its spots %s.",
            gpAPI3dObj->MaterialAnimGetSpeedScaleByGeomAndCRC(kSelf, nullptr, kTailSlot,
                                                              "ChameleonTail"_crc),
            gpAPI3dObj->MaterialIsMultiEnabledByGeom(kSelf, nullptr, 0, "ChameleonSpots"_crc)
                ? "out"
                : "hidden");
        Say(szLine);
    }

    // Pauses the two animations but not the round's clock, which is what brings on Thaw a second
    // later. ColourThePlinth goes on reading their values meanwhile.
    void Freeze()
    {
        gpAPI3dObj->MaterialAnimPause(kSelf, nullptr, muiSkin, true);
        gpAPI3dObj->MaterialAnimPauseByGeom(kSelf, nullptr, kTailSlot, muiTail, true);
        char szLine[200];
        std::snprintf(
            szLine, sizeof szLine,
            "The chameleon freezes %.2f s into its %.1f s blush (%.2f by its slot), its tail "
            "%.2f s into %.1f s.",
            gpAPI3dObj->MaterialAnimGetTime(kSelf, nullptr, muiSkin),
            gpAPI3dObj->MaterialAnimGetDuration(kSelf, nullptr, muiSkin),
            gpAPI3dObj->MaterialAnimGetTimeByGeom(kSelf, nullptr, 0, muiSkin),
            gpAPI3dObj->MaterialAnimGetTimeByGeomAndCRC(kSelf, nullptr, kTailSlot,
                                                        "ChameleonTail"_crc),
            gpAPI3dObj->MaterialAnimGetDurationByGeomAndCRC(kSelf, nullptr, kTailSlot,
                                                            "ChameleonTail"_crc));
        Say(szLine);
    }

    /// It winds its colour back to green and its tail half a stripe on, and moves again.
    void Thaw()
    {
        // The new times are set while both animations are still paused, so that they move off from
        // there once released.
        gpAPI3dObj->MaterialAnimSetTime(kSelf, nullptr, muiSkin, 0.0f);
        const float fTail =
            gpAPI3dObj->MaterialAnimGetDurationByGeom(kSelf, nullptr, kTailSlot, muiTail);
        // Half of the duration, whatever that is: a ripple of 2 s would go on from 1 s.
        gpAPI3dObj->MaterialAnimSetTimeByGeom(kSelf, nullptr, kTailSlot, muiTail, 0.5f * fTail);
        gpAPI3dObj->MaterialAnimSetTimeByGeomAndCRC(kSelf, nullptr, 0, "ChameleonSkin"_crc, 0.0f);
        gpAPI3dObj->MaterialAnimPause(kSelf, nullptr, muiSkin, false);
        gpAPI3dObj->MaterialAnimPauseByGeomAndCRC(kSelf, nullptr, kTailSlot, "ChameleonTail"_crc,
                                                  false);
        char szLine[120];
        std::snprintf(szLine, sizeof szLine, "The chameleon thaws, its blush back at %.2f s.",
                      gpAPI3dObj->MaterialAnimGetTime(kSelf, nullptr, muiSkin));
        Say(szLine);
    }

    /// It goes pale once, lit by the cool sky alone, its tail still and out of sight, and tells
    /// itself when that is over.
    void Blanch()
    {
        // Takes out all the saved lights but the sky: with 0x7 saved, 0x6 is removed and 0x1
        // stays.
        gpAPI3dObj->RemoveLightEffectMask(kSelf, nullptr, muiLights & ~kSkyLight);
        // Both loops are stopped here, not paused, so HandleMessage has to play them afresh.
        gpAPI3dObj->MaterialAnimStop(kSelf, nullptr, muiSkin);
        gpAPI3dObj->MaterialAnimStopByGeomAndCRC(kSelf, nullptr, kTailSlot, "ChameleonTail"_crc);
        gpAPI3dObj->MaterialSetEnableByGeom(kSelf, nullptr, kTailSlot, muiTail, false);
        // The notify flag and kSelf as receiver bring the end message back to HandleMessage.
        // Without it the tail would stay hidden and neither loop would start again.
        gpAPI3dObj->MaterialAnimPlayByGeom(kSelf, nullptr, 0, 0, mhPale, kMaterialAnimPlay_Notify,
                                           kSelf, nullptr);
        char szLine[120];
        std::snprintf(szLine, sizeof szLine,
                      "The chameleon blanches for %.1f s, lit by lights 0x%X alone.",
                      gpAPI3dObj->MaterialAnimGetDurationByGeom(kSelf, nullptr, 0, muiSkin),
                      gpAPI3dObj->GetLightEffectMask(kSelf, nullptr));
        Say(szLine);
    }

    u32 muiSkin = kNone, muiEye = kNone, muiLid = kNone, muiTail = kNone;
    MaterialAnimHandle mhBlush = kMaterialAnimHandleInvalid, mhPale = kMaterialAnimHandleInvalid;
    MaterialAnimHandle mhRipple = kMaterialAnimHandleInvalid;
    GameObjHandle mhPlinth = kGameObjHandleInvalid;
    u32 muiLights = 0; ///< The lights that light it when it is not pale.
    // Stays below kRound between updates as long as no single step is as long as a round, since
    // Live subtracts one round at most.
    float mfRoundTime = 0.0f;
};

} // namespace

LOGIC_CLASS(Chameleon);
