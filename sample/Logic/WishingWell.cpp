#include "API/APICollision.h"
#include "API/APICollisionQueries.h"
#include "API/APIEnvironment.h"
#include "API/APIGameObj.h"
#include "API/APIMessages.h"
#include "API/APIParamBlock.h"
#include "API/APIPhysic.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "BaseUtils/Math/BUMatrix.h"
#include "BaseUtils/Math/BXMatrix.h"
#include "Logic/LogicClass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

/// The ball of the wishing well. Round after round it is dropped onto the well's lid, whose
/// rebound the round decides, and bounces; then the lid opens and the ball falls down the shaft
/// until it passes the world's lowest limit, where it is caught and the lid closes again. The lid
/// opens in two ways in turn: for the ball alone, by taking the well's collision type from its
/// material, or for everything, by switching the material off. Before and after each opening the
/// logic counts the lid's triangles of the ball's collision type and of the world's in a view down
/// the shaft. Its arguments: where the ball is dropped from, half the lid's side, and the height of
/// the drawn lid's middle. The world's lowest limit is a setting of the whole simulation, so the
/// well puts it back when it goes.
class WishingWell final : public BaseObject {
public:
    explicit WishingWell(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader in = ReadParams(pArgs, "WishingWell"_crc);
        mvTop = ReadVector3(in);
        mfLidHalf = in.F32();
        mfLidY = in.F32();
        if (!in.Ok())
            mfLidHalf = 0.0f;
        SetStateFn(kState_Playing, StateFn(&WishingWell::Play), StateFn(&WishingWell::Begin));
        SetNextState(kState_Playing);
    }

    ~WishingWell() override
    {
        if (muiLid != kColMatIndexNone)
            gpAPIPhysic->SetWorldLowestLimit(kEngineLowestLimit);
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if (uiMessage == kMessage_BelowPhysicFloor) {
            if (mePhase == kPhase_Falling)
                Catch();
            return 1;
        }
        return BaseObject::HandleMessage(uiMessage, pData);
    }

private:
    enum States_e : u32 { kState_Playing, kState_Count };
    enum Phase_e : u32 { kPhase_Idle, kPhase_Bouncing, kPhase_Falling };

    static constexpr u64 kType_World = 0x1;
    static constexpr u64 kType_Well = 0x100;
    static constexpr float kLowestLimit = -4.0f; ///< No body of the scene goes so low save here.
    static constexpr float kEngineLowestLimit = -1000.0f; ///< What the simulation starts with.
    static constexpr float kOpenAfter = 3.0f;             ///< Seconds from the drop.
    static constexpr float kNextRoundAfter = 1.0f;        ///< Seconds from the catch.
    static constexpr float kSwing = 0.6f;     ///< Seconds that the lid takes to open or shut.
    static constexpr float kOpenAngle = 1.9f; ///< Radians.
    static constexpr std::array<float, 2> kRebounds = {0.7f, 0.35f};
    static constexpr u32 kMaxTriangles = 8;

    void Begin(u32)
    {
        mhEnv = gpAPIEnvironment->FindEnvironmentFromCRC("WishingWell"_crc);
        muiLid = gpAPIPhysic->ColMaterialFindIndexFromCRC(mhEnv, "WishingWellLid"_crc);
        mhLid = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "WishingWellLid"_crc);
        if (muiLid == kColMatIndexNone || mfLidHalf <= 0.0f)
            return;
        // The stage's floor is all that catches a fallen body, so the world ends not far below it.
        gpAPIPhysic->SetWorldLowestLimit(kLowestLimit);

        // The ball neither gives nor bounces itself, so that the lid's rebound is the bounce.
        PSPhysicParams params;
        gpAPIPhysic->GetPhysicParams(kGameObjHandleCurrent, nullptr, params);
        params.fRebound = 0.0f;
        params.fHardness = 1.0f;
        gpAPIPhysic->SetPhysicParams(kGameObjHandleCurrent, nullptr, params);
        // A ball at rest on the lid keeps its contacts unless it hears that the lid has changed.
        gpAPIPhysic->CollidableFlagsAdd(kGameObjHandleCurrent, nullptr,
                                        kEntityFlag_FollowMapChanges);

        char szLine[160];
        std::snprintf(szLine, sizeof(szLine),
                      "The wishing well's lid is collision material %u of its environment; the "
                      "world ends %.1f m below the floor.",
                      muiLid, -kLowestLimit);
        Say(szLine);
        Drop();
    }

    void Play(float fDeltaT)
    {
        if (muiLid == kColMatIndexNone || mfLidHalf <= 0.0f)
            return;
        mfTime += fDeltaT;
        SwingLid(fDeltaT);
        if (mePhase == kPhase_Bouncing) {
            WatchBounce();
            if (mfTime >= kOpenAfter)
                Open();
        } else if (mePhase == kPhase_Idle && mfTime >= kNextRoundAfter) {
            Drop();
        }
    }

    /// A new round: the lid's bounce is set for it and the ball let go above the lid.
    void Drop()
    {
        PSColMaterialParams lid{};
        gpAPIPhysic->ColMaterialGetParams(mhEnv, muiLid, lid);
        lid.fRebound = kRebounds[muiRound % kRebounds.size()];
        gpAPIPhysic->ColMaterialSetParams(mhEnv, muiLid, lid);
        gpAPIPhysic->ColMaterialGetParams(mhEnv, muiLid, lid);

        gpAPIGameObj->SetPos(kGameObjHandleCurrent, nullptr, nullptr, nullptr, &mvTop);
        gpAPIPhysic->ResetPhysicGOTransform(kGameObjHandleCurrent, nullptr);
        gpAPIPhysic->SetLinearVelocity(kGameObjHandleCurrent, nullptr, kvZero);
        gpAPIPhysic->SetAngularVelocity(kGameObjHandleCurrent, nullptr, kvZero);
        gpAPIPhysic->SetActivationState(kGameObjHandleCurrent, nullptr, kPSActivationState_Active);
        mePhase = kPhase_Bouncing;
        mfTime = 0.0f;
        mbLanded = false;
        mfPeak = mfLastY = mvTop.y;
        mfLowest = mvTop.y;

        const auto [uiForBall, uiForWorld] = LookDownTheShaft();
        char szLine[200];
        std::snprintf(szLine, sizeof(szLine),
                      "Round %u at the wishing well: the lid has a rebound of %.2f and a hardness "
                      "of %.2f; a view down the shaft finds %u of its triangles of the ball's type "
                      "and %u of the world's.",
                      muiRound + 1, lid.fRebound, lid.fHardness, uiForBall, uiForWorld);
        Say(szLine);
    }

    /// The height of the first bounce, from the lowest point of the fall to the top of the rise.
    void WatchBounce()
    {
        BUVector3 vBall{};
        gpAPIGameObj->GetPos(kGameObjHandleCurrent, nullptr, nullptr, nullptr, nullptr, &vBall);
        if (!mbLanded) {
            mfLowest = std::min(mfLowest, vBall.y);
            mbLanded = vBall.y > mfLastY + 1e-4f;
            mfPeak = vBall.y;
        } else if (!mbPeaked) {
            mfPeak = std::max(mfPeak, vBall.y);
            if (vBall.y < mfPeak - 1e-3f) {
                mbPeaked = true;
                char szLine[160];
                std::snprintf(szLine, sizeof(szLine),
                              "The ball falls %.2f m onto the well's lid and bounces %.2f m back "
                              "up.",
                              mvTop.y - mfLowest, mfPeak - mfLowest);
                Say(szLine);
            }
        }
        mfLastY = vBall.y;
    }

    /// Odd rounds open the lid for the ball alone, even ones for everything.
    void Open()
    {
        const bool bForAll = muiRound % 2 == 1;
        if (bForAll)
            gpAPIPhysic->ColMaterialAddFlags(mhEnv, muiLid, kEnvColFlag_Disabled);
        else
            gpAPIPhysic->ColMaterialRemoveCollisionType(mhEnv, muiLid, kType_Well);
        // The resting ball is to notice that its floor has gone.
        gpAPIPhysic->SetActivationState(kGameObjHandleCurrent, nullptr, kPSActivationState_Active);
        mePhase = kPhase_Falling;
        mfTime = 0.0f;
        mfLidTarget = kOpenAngle;

        const auto [uiForBall, uiForWorld] = LookDownTheShaft();
        char szLine[200];
        std::snprintf(szLine, sizeof(szLine),
                      "The wishing well's lid opens %s: its collision types are 0x%llx; a view "
                      "down the shaft finds %u of its triangles of the ball's type and %u of the "
                      "world's.",
                      bForAll ? "for everything" : "for the ball alone",
                      static_cast<unsigned long long>(
                          gpAPIPhysic->ColMaterialGetCollisionType(mhEnv, muiLid)),
                      uiForBall, uiForWorld);
        Say(szLine);
    }

    /// The ball has fallen past the end of the world: it waits out of the way, and the lid shuts.
    void Catch()
    {
        const float fFell = mfTime;
        gpAPIPhysic->SetActivationState(kGameObjHandleCurrent, nullptr,
                                        kPSActivationState_Disabled);
        if (muiRound % 2 == 1)
            gpAPIPhysic->ColMaterialRemoveFlags(mhEnv, muiLid, kEnvColFlag_Disabled);
        else
            gpAPIPhysic->ColMaterialAddCollisionType(mhEnv, muiLid, kType_Well);
        mePhase = kPhase_Idle;
        mfTime = 0.0f;
        mfLidTarget = 0.0f;
        mbPeaked = false;

        char szLine[160];
        std::snprintf(szLine, sizeof(szLine),
                      "The ball drops down the wishing well and passes the end of the world "
                      "%.2f s after the lid opened; the lid shuts.",
                      fFell);
        Say(szLine);
        ++muiRound;
    }

    /// How many of the lid's triangles a camera straight above the shaft sees of the ball's
    /// collision type and how many of the world's. The view gathers by type alone, so a lid that is
    /// switched off is still seen. It sees from a little above the lid to a little below it, and no
    /// further than the ring's inside.
    [[nodiscard]] std::pair<u32, u32> LookDownTheShaft() const
    {
        constexpr float kAbove = 0.5f, kBelow = 0.3f;
        const BUVector3 vEye(mvTop.x, mfLidY + kAbove, mvTop.z);
        // Looking down -y with +z up the picture: camera x = x, y = z, depth = down.
        const BUMatrix view({1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {-vEye.x, -vEye.z, vEye.y});
        const float fHalf = mfLidHalf;
        const BUMatrix projection(1.0f / fHalf, 0, 0, 0, 0, 1.0f / fHalf, 0, 0, 0, 0,
                                  1.0f / (kAbove + kBelow), 0, 0, 0, 0, 1);
        const auto count = [&](u64 uiTypes) {
            std::array<GLEnvColTriangle, kMaxTriangles> triangles{};
            u32 uiCount = 0;
            gpAPIPhysic->GetEnvPrimitiveFromView(ToBXMatrix(view), ToBXMatrix(projection), uiTypes,
                                                 kMaxTriangles, triangles.data(), nullptr, uiCount);
            return uiCount;
        };
        return {count(kType_Well), count(kType_World)};
    }

    /// The drawn lid turns about its edge towards -x, towards the angle that it is to reach.
    void SwingLid(float fDeltaT)
    {
        if (mhLid == kGameObjHandleInvalid || mfLidAngle == mfLidTarget)
            return;
        const float fStep = kOpenAngle * fDeltaT / kSwing;
        mfLidAngle = mfLidTarget > mfLidAngle ? std::min(mfLidAngle + fStep, mfLidTarget)
                                              : std::max(mfLidAngle - fStep, mfLidTarget);
        const BUVector3 vHinge(mvTop.x - mfLidHalf, mfLidY, mvTop.z);
        const float fCos = std::cos(mfLidAngle), fSin = std::sin(mfLidAngle);
        const BUVector3 vMiddle = vHinge + mfLidHalf * BUVector3(fCos, fSin, 0.0f);
        const BUVector3 vUp(-fSin, fCos, 0.0f);
        gpAPIGameObj->SetPos(mhLid, nullptr, &vUp, &kvAxisZ, &vMiddle);
    }

    BUVector3 mvTop{};
    float mfLidHalf = 0.0f;
    float mfLidY = 0.0f;
    EnvironmentHandle mhEnv = kEnvironmentHandleInvalid;
    u32 muiLid = kColMatIndexNone;
    GameObjHandle mhLid = kGameObjHandleInvalid;
    Phase_e mePhase = kPhase_Idle;
    u32 muiRound = 0;
    float mfTime = 0.0f;
    bool mbLanded = false;
    bool mbPeaked = false;
    float mfLowest = 0.0f, mfPeak = 0.0f, mfLastY = 0.0f;
    float mfLidAngle = 0.0f, mfLidTarget = 0.0f;
};

} // namespace

LOGIC_CLASS(WishingWell);
