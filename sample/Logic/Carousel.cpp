#include "API/APIGameObj.h"
#include "API/APILogic.h"
#include "API/APIMessages.h"
#include "API/APIParamBlock.h"
#include "API/APIPhysic.h"
#include "API/APIUpdateFrequency.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "BaseUtils/Math/BUMatrix.h"
#include "Logic/LogicClass.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr u32 kNotFound = 0xFFFFFFFF;
constexpr u32 kNoCRC = 0xFFFFFFFF; ///< The name CRC that a copy answers for its own.
constexpr float kTurn = 2.0f * kfPi;

/// Group masks of the carousel's riders.
enum RiderGroups_e : u32 {
    kRiderGroup_Rider = 0x100,  ///< Every rider, seated or not.
    kRiderGroup_Seated = 0x200, ///< On the carousel.
};

/// The group ids of the two halves of the ring, taking turns round it.
enum RiderHalves_e : u32 { kHalf_Even = 1, kHalf_Odd = 2 };

/// Kills seen by the engine's kill hook while a carousel turns, and copies made through it.
u32 suiKillsSeen = 0;
u32 suiCopiesSeen = 0;

GameObjHandle CountCopy(GameObjHandle, GetObjParams*, const BaseArgs*, GOCopyFlags_e)
{
    ++suiCopiesSeen;
    return kGameObjHandleInvalid; // Let the engine copy as usual.
}

bool CountKill(GameObjHandle, GetObjParams*)
{
    ++suiKillsSeen;
    return false;
}

/// Rises and falls on its seat by the height that its variable "Lift" holds, and spins slowly on
/// the spot, on its own time, so that pausing it or scaling its time shows. Off the carousel it
/// leaves itself to its body.
class CarouselRider final : public BaseObject {
public:
    explicit CarouselRider(const BaseArgs*) : BaseObject(1)
    {
        SetStateFn(0, StateFn(&CarouselRider::Ride));
        SetNextState(0);
    }

private:
    static constexpr float kBobSeconds = 1.6f;
    static constexpr float kSpin = 1.2f; ///< Radians a second.

    void Ride(float fDeltaT)
    {
        if (gpAPIGameObj->GetParent(kGameObjHandleCurrent, nullptr) == kGameObjHandleInvalid) {
            mbSeated = false;
            return;
        }
        if (!mbSeated) {
            // A new seat: bob about where the carousel put it, in phase with where it sits.
            gpAPIGameObj->GetLocalTransform(kGameObjHandleCurrent, nullptr, mSeat);
            muiLift = gpAPIGameObj->FindVariableByCRC(kGameObjHandleCurrent, nullptr, "Lift"_crc);
            BUVector3 vSeat{};
            gpAPIGameObj->GetLocalPos(kGameObjHandleCurrent, nullptr, nullptr, nullptr, nullptr,
                                      &vSeat);
            mfTime = std::atan2(vSeat.x, vSeat.z) / kTurn * kBobSeconds;
            // Far off, a rider's bobbing is not worth every frame, and out of sight not at all.
            UpdateFrequencyParams frequency{};
            gpAPILogic->GetUpdateFrequency(frequency);
            frequency.visible.fMinDist = 15.0f;
            frequency.visible.fMidDist = 25.0f;
            frequency.visible.fMidDelay = BUMax(frequency.visible.fMidDelay, 0.05f);
            frequency.visible.fMaxDist = 40.0f;
            frequency.visible.fMaxDelay = BUMax(frequency.visible.fMaxDelay, 0.2f);
            frequency.hidden = frequency.visible;
            frequency.hidden.fMinDistToPauseUpdate = 40.0f;
            gpAPILogic->SetUpdateFrequency(frequency);
            mbSeated = true;
        }
        mfTime += fDeltaT;
        const void* pLift = gpAPIGameObj->GetVariableValue(kGameObjHandleCurrent, nullptr, muiLift);
        float fLift = 0.0f;
        if (pLift)
            std::memcpy(&fLift, pLift, sizeof(fLift));

        BUVector3 vScale{1.0f};
        gpAPIGameObj->GetScale(kGameObjHandleCurrent, nullptr, vScale);
        const BUMatrix3 spin =
            BUMatrix3::Rotation(BUQuaternion::FromAxisAngle(kvAxisY, kSpin * mfTime));
        const BUVector3 vPlace =
            mSeat.Trans() + kvAxisY * (fLift * std::sin(kTurn * mfTime / kBobSeconds));
        gpAPIGameObj->SetLocalTransform(kGameObjHandleCurrent, nullptr,
                                        {BUMatrix3::Diagonal(vScale) * spin, vPlace}, false, true);
    }

    BUMatrix mSeat = BUMatrix::Identity();
    u32 muiLift = kNotFound;
    float mfTime = 0.0f;
    bool mbSeated = false;
};

/// Turns a deck with riders on a ring, copied from the one rider that the disc holds, and flies a
/// swallow above the first of them. On a timetable of its own: half the riders rest, then hurry;
/// one hops off and rolls away until it is out of reach and switched off; it is taken away and a
/// fresh copy takes its seat. Its parameter block "Ring": the riders, the ring's radius and the
/// seats' height in metres, the rider's and the swallow's name CRCs.
class Carousel final : public BaseObject {
public:
    explicit Carousel(const BaseArgs*) : BaseObject(1)
    {
        SetStateFn(0, StateFn(&Carousel::Turn), StateFn(&Carousel::SetUp));
        SetNextState(0);
    }

    ~Carousel() override
    {
        for (const u32 uiTimer : muiTimers)
            gpAPIGameObj->TimerKill(uiTimer);
        gpAPIGameObj->SetCustomCopyKill(nullptr, nullptr);
        gpAPIGameObj->AutoDeactivationRemoveReferenceObject(kGameObjHandleCurrent, nullptr);
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if (uiMessage == kMessage_ObjInitialised && pData) {
            const GameObjHandle hNew = *static_cast<const GameObjHandle*>(pData);
            if (gpAPIGameObj->GetSourceCRC(hNew, nullptr) == muiRiderCRC)
                ++muiRidersInitialised;
            return 1;
        }
        if (uiMessage == kSampleMessage_SeatEmpty) {
            Replace();
            return 1;
        }
        if (uiMessage != kMessage_Timer || !pData)
            return 0;
        switch (static_cast<const GOTimer_MsgData*>(pData)->uiTag) {
        case kEvent_Rest: Rest(true); break;
        case kEvent_Hurry: Rest(false); break;
        case kEvent_HopOff: HopOff(); break;
        default: return 0;
        }
        return 1;
    }

private:
    static constexpr u32 kMaxRiders = 12;
    static constexpr float kTurnSpeed = 0.7f;     ///< Radians a second.
    static constexpr float kHurry = 2.0f;         ///< The time scale of the hurrying half.
    static constexpr float kOutOfReach = 3.0f;    ///< Metres from the carousel.
    static constexpr float kSwallowHeight = 0.9f; ///< Above the first rider.

    enum Events_e : u32 { kEvent_Rest = 1, kEvent_Hurry, kEvent_HopOff, kEvent_Count };
    static constexpr float kEventTimes[kEvent_Count] = {0.0f, 2.0f, 3.5f, 5.0f};
    static constexpr float kSeatEmptySeconds = 2.5f; ///< Before a fresh rider takes the seat.

    void SetUp(u32)
    {
        const u32 uiRing =
            gpAPIGameObj->FindParamBlockIndexFromCRC(kGameObjHandleCurrent, nullptr, "Ring"_crc);
        BaseArgs** ppRing =
            uiRing < gpAPIGameObj->GetParamBlockCount(kGameObjHandleCurrent, nullptr)
                ? gpAPIGameObj->GetParamBlock(kGameObjHandleCurrent, nullptr, uiRing)
                : nullptr;
        BUByteReader ring = ReadParams(ppRing ? *ppRing : nullptr, "Ring"_crc);
        muiSeats = BUMin(ring.U32(), kMaxRiders);
        mfRadius = ring.F32();
        mfSeatHeight = ring.F32();
        muiRiderCRC = ring.U32();
        mhSwallow = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_3dObj, ring.U32());
        mhOriginal = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_3dObj, muiRiderCRC);
        if (!ring.Ok() || muiSeats == 0 ||
            gpAPIGameObj->GetType(mhOriginal, nullptr) != kGameObjectType_3dObj)
            return;

        // The rider's lift: a float that each copy carries on its own.
        muiLift = gpAPIGameObj->FindVariableByCRC(mhOriginal, nullptr, "Lift"_crc);
        GOVariableInfo lift{};
        if (!gpAPIGameObj->GetVariableInfo(mhOriginal, nullptr, muiLift, lift) ||
            lift.uiType != kGLVariableType_Float || lift.uiDataSize != sizeof(float))
            return;
        if (const void* pLift = gpAPIGameObj->GetVariableValue(mhOriginal, nullptr, muiLift))
            std::memcpy(&mfLift, pLift, sizeof(mfLift));

        gpAPIGameObj->SetGameObjectInitManager(kGameObjHandleCurrent, nullptr);
        gpAPIGameObj->SetCustomCopyKill(CountCopy, CountKill);
        gpAPIGameObj->AutoDeactivationAddReferenceObject(kGameObjHandleCurrent, nullptr);
        mhRiders[0] = mhOriginal;
        for (u32 i = 1; i < muiSeats && gpAPIGameObj->IsCopyAllowed(); ++i)
            mhRiders[i] = gpAPIGameObj->Copy(mhOriginal, nullptr, nullptr, kCopyFlag_None);
        for (u32 i = 0; i < muiSeats; ++i)
            Seat(mhRiders[i], i);

        u32 uiOthers = 0;
        const u32 uiUsed = gpAPIGameObj->GetResources(mhOriginal, nullptr, nullptr, 0, &uiOthers);
        u32 uiCopies = 0, uiFromOriginal = 0;
        for (u32 i = 1; i < muiSeats; ++i) {
            uiCopies += gpAPIGameObj->GetGameObjCRC(mhRiders[i], nullptr) == kNoCRC;
            uiFromOriginal += gpAPIGameObj->GetSourceCRC(mhRiders[i], nullptr) == muiRiderCRC;
        }
        Tell("The carousel seats %u riders on a ring of %.2f m: %u copies of the first, "
             "all %u of them copied from it, %u through the copy hook; their lift is "
             "%.2f m to %.2f m, %u variable%s and %u resource%s each.\n",
             Seated(), mfRadius, uiCopies, uiFromOriginal, suiCopiesSeen, LiftOf(0),
             LiftOf(muiSeats - 1), gpAPIGameObj->GetVariableCount(mhOriginal, nullptr),
             gpAPIGameObj->GetVariableCount(mhOriginal, nullptr) == 1 ? "" : "s", uiUsed + uiOthers,
             uiUsed + uiOthers == 1 ? "" : "s");

        // The swallow starts above the first rider, level and facing the way the ring turns.
        BUMatrix first = BUMatrix::Identity();
        gpAPIGameObj->GetWorldTransform(mhOriginal, nullptr, first);
        gpAPIGameObj->SetWorldTransform(
            mhSwallow, nullptr, BUMatrix::Translation(first.Trans() + kvAxisY * kSwallowHeight),
            false, true);

        for (u32 uiEvent = kEvent_Rest; uiEvent < kEvent_Count; ++uiEvent)
            muiTimers[uiEvent] = gpAPIGameObj->TimerSingleShot(kGameObjHandleCurrent, nullptr,
                                                               uiEvent, kEventTimes[uiEvent], true);
        mbReady = true;
    }

    /// The lift of the rider in seat i: the first's, and a little more for each seat round.
    float LiftOf(u32 uiSeat) const { return mfLift * (1.0f + 0.25f * static_cast<float>(uiSeat)); }

    /// Hangs the rider from the deck in its seat, sized and lifted for it, without a body.
    void Seat(GameObjHandle hRider, u32 uiSeat)
    {
        const float fAngle = kTurn * static_cast<float>(uiSeat) / static_cast<float>(muiSeats);
        const BUVector3 vSeat(mfRadius * std::sin(fAngle), mfSeatHeight,
                              mfRadius * std::cos(fAngle));
        gpAPIGameObj->RemovePhysic(hRider, nullptr);
        gpAPIGameObj->AddChild(kGameObjHandleCurrent, nullptr, hRider, nullptr);
        const BUMatrix3 facing = BUMatrix3::Rotation(BUQuaternion::FromAxisAngle(kvAxisY, fAngle));
        gpAPIGameObj->SetLocalOriPos_Deprecated(hRider, nullptr, &facing, &vSeat, false);
        gpAPIGameObj->Scale(hRider, nullptr, BUVector3(uiSeat % 2 ? 0.8f : 1.1f));
        const float fLift = LiftOf(uiSeat);
        gpAPIGameObj->SetVariableValue(hRider, nullptr, muiLift, &fLift, sizeof(fLift));
        gpAPIGameObj->SetGroupId(hRider, nullptr, uiSeat % 2 ? kHalf_Odd : kHalf_Even);
        gpAPIGameObj->AddGroupMask(hRider, nullptr, kRiderGroup_Rider | kRiderGroup_Seated);
        mhRiders[uiSeat] = hRider;
    }

    /// The riders that hang from the deck now, found through its children.
    u32 Seated() const
    {
        u32 uiCount = 0;
        for (GameObjHandle h = gpAPIGameObj->GetChild(kGameObjHandleCurrent, nullptr);
             h != kGameObjHandleInvalid; h = gpAPIGameObj->GetSibling(h, nullptr)) {
            const u32 uiMask = gpAPIGameObj->GetGroupMask(h, nullptr);
            uiCount += (uiMask & kRiderGroup_Seated) &&
                       gpAPIGameObj->GetParent(h, nullptr) ==
                           gpAPIGameObj->GetGameObj(kGameObjHandleCurrent, nullptr);
        }
        return uiCount;
    }

    void Turn(float fDeltaT)
    {
        if (!mbReady)
            return;
        mfAngle += kTurnSpeed * fDeltaT;
        gpAPIGameObj->SetYawPitchRoll(kGameObjHandleCurrent, nullptr, mfAngle, 0.0f, 0.0f);
        FlySwallow(fDeltaT);
        WatchRunaway();
    }

    /// Flies the swallow towards a point above the first rider, nose first, beating its wings.
    void FlySwallow(float fDeltaT)
    {
        if (mhSwallow == kGameObjHandleInvalid)
            return;
        BUVector3 vRider{}, vBird{};
        gpAPIGameObj->GetWorldOriPos(mhOriginal, nullptr, nullptr, &vRider);
        gpAPIGameObj->GetWorldOriPos(mhSwallow, nullptr, nullptr, &vBird);
        const BUVector3 vGoal = vRider + kvAxisY * kSwallowHeight;
        const BUVector3 vStep = (vGoal - vBird) * BUMin(1.0f, 3.0f * fDeltaT);
        const BUVector3 vLevel(vStep.x, 0.0f, vStep.z);
        if (Dot(vLevel, vLevel) > 1e-10f)
            gpAPIGameObj->TranslateGOWithUpAndAtLimitations(mhSwallow, nullptr, Normalized(vLevel),
                                                            vStep);

        mfWings += fDeltaT;
        BUMatrix3 axes = BUMatrix3::Identity();
        gpAPIGameObj->GetWorldOriPos(mhSwallow, nullptr, &axes, &vBird);
        const BUVector3 vRight = axes.Right() * (0.7f + 0.3f * std::cos(12.0f * mfWings));
        const BUVector3 vUp = axes.Up(), vAt = axes.At();
        gpAPIGameObj->SetScaledPos(mhSwallow, nullptr, &vUp, &vAt, &vRight, &vBird);
    }

    /// The half of the ring with odd seats rests, or wakes and hurries.
    void Rest(bool bRest)
    {
        GetObjParams odd;
        odd.uiFlags = kGetObjFlag_AllTypes | kGetObjFlag_GroupID | kGetObjFlag_GroupMask;
        odd.uiGroupID = kHalf_Odd;
        odd.uiGroupMask = kRiderGroup_Seated;
        gpAPIGameObj->Pause(kGameObjHandleGetAll, &odd, bRest);
        if (!bRest)
            gpAPIGameObj->SetTimeScale(kGameObjHandleGetAll, &odd, kHurry);
        u32 uiPaused = 0, uiOdd = 0;
        float fScale = 1.0f;
        for (u32 i = 0; i < muiSeats; ++i) {
            uiPaused += gpAPIGameObj->IsPaused(mhRiders[i], nullptr);
            if (gpAPIGameObj->GetGroupId(mhRiders[i], nullptr) == kHalf_Odd) {
                ++uiOdd;
                fScale = gpAPIGameObj->GetTimeScale(mhRiders[i], nullptr);
            }
        }
        if (bRest)
            Tell("The carousel's %u odd riders rest: %u paused.\n", uiOdd, uiPaused);
        else
            Tell("The carousel's odd riders wake and hurry at %.1f times their pace; %u "
                 "paused.\n",
                 fScale, uiPaused);
    }

    /// The last rider leaves its seat with a jump outwards, and rolls away under its own body.
    void HopOff()
    {
        mhRunaway = mhRiders[muiSeats - 1];
        mhRiders[muiSeats - 1] = kGameObjHandleInvalid;
        gpAPIGameObj->RemoveGroupMask(mhRunaway, nullptr, kRiderGroup_Seated);
        gpAPIGameObj->LeaveParentResetScale(mhRunaway, nullptr);
        BUVector3 vScale{};
        gpAPIGameObj->GetScale(mhRunaway, nullptr, vScale);
        // It jumps to the deck's rim first, by a safe move, which no wall can be in the way of.
        BUVector3 vHub{}, vAt{};
        gpAPIGameObj->GetWorldOriPos(kGameObjHandleCurrent, nullptr, nullptr, &vHub);
        gpAPIGameObj->GetWorldOriPos(mhRunaway, nullptr, nullptr, &vAt);
        BUVector3 vOut = vAt - vHub;
        vOut.y = 0.0f;
        vOut = Normalized(vOut);
        const BUVector3 vRim = vAt + vOut * 0.3f;
        gpAPIGameObj->SafeSetPosAt(mhRunaway, nullptr, &kvAxisY, &vOut, &vRim);
        gpAPIGameObj->AddPhysic(mhRunaway, nullptr);
        gpAPIGameObj->AutoDeactivationAddDeactivableObjects(mhRunaway, nullptr,
                                                            {kOutOfReach, kOutOfReach});
        gpAPIPhysic->SetLinearVelocity(mhRunaway, nullptr, vOut * 2.5f + kvAxisY * 1.5f);
        GODeactivableDistances reach{};
        gpAPIGameObj->GetAutoDeactivationDistances(mhRunaway, nullptr, reach);
        Tell("A rider hops off the carousel: %u left on it, the runaway at scale %.2f with "
             "%s body, to be stopped %.1f m away.\n",
             Seated(), vScale.x, gpAPIGameObj->HasPhysic(mhRunaway, nullptr) ? "a" : "no",
             reach.fDisableGO);
        // Its looks must be in memory again before it is copied to fill the seat.
        gpAPIGameObj->LoadUsedResourcesDiscardableData(mhOriginal, nullptr);
        gpAPILogic->PostDelayedMessage(kGameObjHandleCurrent, nullptr, kSampleMessage_SeatEmpty,
                                       nullptr, 0, 1, kMsgTimeDelayType_Unscaled, kSeatEmptySeconds,
                                       0);
    }

    /// Says once when the runaway has rolled out of reach and been switched off.
    void WatchRunaway()
    {
        if (mhRunaway == kGameObjHandleInvalid || mbRunawayStopped)
            return;
        if (gpAPIGameObj->GetActivationState(mhRunaway, nullptr) & kGOActivationState_AutoActive)
            return;
        BUVector3 vHub{}, vAt{};
        gpAPIGameObj->GetWorldOriPos(kGameObjHandleCurrent, nullptr, nullptr, &vHub);
        gpAPIGameObj->GetWorldOriPos(mhRunaway, nullptr, nullptr, &vAt);
        Tell("The runaway rider has rolled %.1f m from the carousel and is switched off; "
             "active and in the world: %s.\n",
             Length(vAt - vHub),
             gpAPIGameObj->IsActiveAndRegistered(mhRunaway, nullptr) ? "yes" : "no");
        mbRunawayStopped = true;
    }

    /// The runaway is taken away, and a fresh copy of the first rider takes the empty seat.
    void Replace()
    {
        if (mhRunaway == kGameObjHandleInvalid)
            return;
        const u32 uiKillsBefore = suiKillsSeen;
        gpAPIGameObj->UnloadUsedResourcesDiscardableData(mhRunaway, nullptr);
        gpAPIGameObj->Kill(mhRunaway, nullptr);
        const bool bGone = gpAPIGameObj->IsKilled(mhRunaway, nullptr);
        mhRunaway = kGameObjHandleInvalid;
        const bool bLooks = gpAPIGameObj->IsUsedResourcesDiscardableDataLoaded(mhOriginal, nullptr);
        const GameObjHandle hFresh =
            gpAPIGameObj->IsCopyAllowed() && bLooks
                ? gpAPIGameObj->Copy(mhOriginal, nullptr, nullptr, kCopyFlag_None)
                : kGameObjHandleInvalid;
        if (hFresh != kGameObjHandleInvalid)
            Seat(hFresh, muiSeats - 1);
        Tell("The runaway is %s (%u kill%s through the hook) and a fresh rider takes its "
             "seat: %u riders on the carousel, %u new since it began.\n",
             bGone ? "taken away" : "still here", suiKillsSeen - uiKillsBefore,
             suiKillsSeen - uiKillsBefore == 1 ? "" : "s", Seated(), muiRidersInitialised);
    }

    u32 muiSeats = 0, muiRiderCRC = 0, muiLift = kNotFound;
    float mfRadius = 0.0f, mfSeatHeight = 0.0f, mfLift = 0.0f;
    GameObjHandle mhOriginal = kGameObjHandleInvalid, mhSwallow = kGameObjHandleInvalid;
    GameObjHandle mhRiders[kMaxRiders] = {};
    GameObjHandle mhRunaway = kGameObjHandleInvalid;
    u32 muiTimers[kEvent_Count] = {};
    u32 muiRidersInitialised = 0;
    float mfAngle = 0.0f, mfWings = 0.0f;
    bool mbReady = false, mbRunawayStopped = false;
};

} // namespace

LOGIC_CLASS(CarouselRider);
LOGIC_CLASS(Carousel);
