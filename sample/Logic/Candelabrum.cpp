#include "API/API3dObj.h"
#include "API/APIGameObj.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "Logic/LogicClass.h"

#include <cmath>
#include <cstdio>

namespace {

/// A candelabrum that furnishes itself. Its stand's geometry says, sub-model by sub-model, where a
/// candle stands, which candle it is and with which rig; the disc holds one candle, with its flame
/// hung from the wick of its rig, and the stand copies it, flame and all, into the other places
/// with the rig that each asks for, so that each flame sits on its own wick. Once they all stand,
/// the flames catch from left to right and flicker, each glowing in the halo colour that its
/// settings hold, warm when they hold none.
class Candelabrum final : public BaseObject {
public:
    explicit Candelabrum(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Burning, StateFn(&Candelabrum::Burn), StateFn(&Candelabrum::Furnish));
        SetNextState(kState_Burning);
    }

private:
    enum States_e : u32 { kState_Burning, kState_Count };

    static constexpr GameObjHandle kSelf = kGameObjHandleCurrent;
    static constexpr u32 kMaxCandles = 8;
    static constexpr float kFirstLight = 2.0f; ///< Seconds before the first flame catches.
    static constexpr float kLightEvery = 0.5f; ///< And between one flame and the next.
    static constexpr float kCatchTime = 0.3f;  ///< For a flame to grow to its full glow.
    static constexpr BUVector3 kWarm = {1.0f, 0.7f, 0.3f};

    struct Flame {
        GameObjHandle hFlame = kGameObjHandleInvalid;
        HaloParams halo;
        float fAge = -1.0f; ///< Seconds since it caught; negative while it waits.
    };

    void Furnish(u32)
    {
        const ResourceHandle hStand = gpAPI3dObj->GetGeometry(kSelf, nullptr);
        const GameObjHandle hCandle =
            gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_3dObj, "Candle"_crc);
        muiCount = BUMin(gpAPI3dObj->GetNbSubModel(hStand), kMaxCandles);
        for (u32 i = 0; i < muiCount; ++i) {
            SubModelInfo place;
            if (!gpAPI3dObj->GetSubModelInfo(hStand, i, place)) {
                muiCount = i;
                break;
            }
            // Once the engine has no handles left, a copy is not made, and the rest stay empty.
            const GameObjHandle hPlaced = i == 0 ? hCandle : Copy(hCandle, place);
            if (hPlaced == kGameObjHandleInvalid) {
                muiCount = i;
                break;
            }
            Stand(hPlaced, place);
            mFlames[i].hFlame = gpAPIGameObj->GetChild(hPlaced, nullptr);
            // The flame keeps what its settings say of its halo, its colour included if they
            // give one.
            HaloParams& halo = mFlames[i].halo;
            gpAPI3dObj->GetHaloParams(mFlames[i].hFlame, nullptr, halo);
            if (halo.vHaloColor == kvZero)
                halo.vHaloColor = kWarm;
            halo.fAlphaMultiplier = 0.0f;
            gpAPI3dObj->SetHaloParams(mFlames[i].hFlame, nullptr, halo);
        }
        char szLine[160];
        std::snprintf(szLine, sizeof szLine, "The candelabrum stands %u candles in its %u places.",
                      muiCount, gpAPI3dObj->GetNbSubModel(hStand));
        Say(szLine);
    }

    /// A copy of the candle and its flame, with the rig that the place asks for; it is given the
    /// place's own candle in Stand.
    static GameObjHandle Copy(GameObjHandle hCandle, const SubModelInfo& place)
    {
        const ResourceHandle hRig =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_Hierarchy, place.uiHierCRC);
        return gpAPI3dObj->CopyAndSetHierarchy(hCandle, nullptr, nullptr, hRig,
                                               kCopyFlag_WithChildren);
    }

    static void Stand(GameObjHandle hCandle, const SubModelInfo& place)
    {
        gpAPI3dObj->SetGeometry(
            hCandle, nullptr,
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_Geometry, place.uiGeoCRC));
        gpAPIGameObj->AddChild(kSelf, nullptr, hCandle, nullptr);
        const BUMatrix local(place.Right, place.Up, place.At, place.Trans);
        gpAPIGameObj->SetLocalTransform(hCandle, nullptr, local, false, true);
    }

    void Burn(float fDeltaT)
    {
        mfTime += fDeltaT;
        for (u32 i = 0; i < muiCount; ++i) {
            Flame& flame = mFlames[i];
            const float fAge = mfTime - (kFirstLight + kLightEvery * static_cast<float>(i));
            if (fAge < 0.0f)
                continue;
            if (flame.fAge < 0.0f) {
                Catch(flame);
                if (i + 1 == muiCount)
                    Glow();
            }
            flame.fAge = fAge;
            // Two unrelated waves, and a phase of its own, so that no two flames flicker alike.
            const float fPhase = 1.7f * static_cast<float>(i);
            const float fFlicker = 0.8f + 0.12f * std::sin(9.0f * fAge + fPhase) +
                                   0.08f * std::sin(23.0f * fAge + 2.0f * fPhase);
            const float fGrowth = BUMin(fAge / kCatchTime, 1.0f);
            gpAPI3dObj->SetObjectOpacity(flame.hFlame, nullptr, fGrowth);
            flame.halo.fAlphaMultiplier = fGrowth * fFlicker;
            gpAPI3dObj->SetHaloParams(flame.hFlame, nullptr, flame.halo);
        }
    }

    /// With every candle alight, the brass takes the candlelight baked about it too.
    static void Glow()
    {
        gpAPI3dObj->SetObjectLightGridEnable(kSelf, nullptr, true);
        if (gpAPI3dObj->GetObjectLightGridEnable(kSelf, nullptr))
            Say("The candelabrum's brass takes the candlelight about it.");
    }

    static void Catch(const Flame& flame)
    {
        BUVector3 vAt{}, vStand{};
        gpAPIGameObj->GetPos(flame.hFlame, nullptr, nullptr, nullptr, nullptr, &vAt);
        gpAPIGameObj->GetPos(kSelf, nullptr, nullptr, nullptr, nullptr, &vStand);
        HaloParams halo;
        gpAPI3dObj->GetHaloParams(flame.hFlame, nullptr, halo);
        char szLine[200];
        std::snprintf(szLine, sizeof szLine,
                      "A candle flame catches %.2f m up and %+.2f m along, glowing (%.2f, %.2f, "
                      "%.2f).",
                      vAt.y - vStand.y, vAt.x - vStand.x, halo.vHaloColor.x, halo.vHaloColor.y,
                      halo.vHaloColor.z);
        Say(szLine);
    }

    Flame mFlames[kMaxCandles];
    u32 muiCount = 0;
    float mfTime = 0.0f;
};

} // namespace

LOGIC_CLASS(Candelabrum);
