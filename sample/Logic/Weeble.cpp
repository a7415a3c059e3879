/*
 * Makes a round-bellied toy right itself by lowering its centre of mass, then knocks it over on a
 * timer and reports in text lines what happens. Weigh finds the belly and hat primitives and sets
 * up the body, collisions and modules; until it finishes, Wobble does nothing. Wobble then runs
 * the clock, strikes the knocks, takes one look around and hands the latest knock to Watch.
 * Answers from the physics come back through HandleMessage, which fills the counters and flags
 * that the timed steps read. Most reports are guarded by a flag, so that each is told once.
 */
#include "API/APIGameObj.h"
#include "API/APIMessages.h"
#include "API/APIParamBlock.h"
#include "API/APIPhysic.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "BaseUtils/Math/BXMatrix.h"
#include "Logic/LogicClass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

/// A toy whose centre of mass it moves down into the bottom of its belly, so that it always rights
/// itself, and which it knocks over every few seconds: once at full speed, once in slow motion.
/// It tells how far over it went and how long it took to stand up again, what its body rests on,
/// and when it has come to rest for good.
class Weeble final : public BaseObject {
public:
    // Only the belly's size and the state functions are settled here; whatever touches the physics
    // body waits for Weigh.
    explicit Weeble(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader in = ReadParams(pArgs, "Weeble"_crc);
        mfBelly = in.F32();
        // A parameter block that cannot be read in full gives a belly of 0.4 m instead of whatever
        // F32 returned.
        if (!in.Ok())
            mfBelly = 0.4f;
        SetStateFn(kState_Wobbling, StateFn(&Weeble::Wobble), StateFn(&Weeble::Weigh));
        SetNextState(kState_Wobbling);
    }

    ~Weeble() override
    {
        // A handle of 0 means that no module was made. That is the case when Weigh turned back
        // early because a primitive was missing, so there is nothing to kill then.
        for (const u32 hModule : {muiListener, muiGrip}) {
            if (hModule)
                gpAPIPhysic->ModuleKill(hModule);
        }
    }

    // Returns 1 for a message that it has used and 0 for one that it leaves alone. The two Tell
    // and Count helpers decide that for themselves, as they may turn down a message of the right
    // kind.
    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if (uiMessage == kMessage_SphereCastHit && pData) {
            const auto& hit = *static_cast<const SphereCastHit_MsgData*>(pData);
            // The comparison adds 0 or 1. The tag keeps out the hits of casts other than the one
            // in LookAround, and a hit without a game object is not counted as a body.
            muiFelt += hit.uiTag == kLookTag && hit.hGameObjectHit != kGameObjHandleInvalid;
            return 1;
        }
        if (uiMessage == kMessage_RaycastResult && pData)
            return TellFloorBelow(static_cast<const PSRaycastResult_MsgData*>(pData)->result);
        if (uiMessage == kMessage_RedirectorUpdate && pData)
            return CountContacts(*static_cast<const PSRedirector_Update_MsgData*>(pData));
        if (uiMessage == kMessage_PrimCollisionWithEnv && pData) {
            const auto& touch = *static_cast<const PhysicPrimCollisionWithEnv_MsgData*>(pData);
            // Once set, this stays set, even when the toy tips or bounces later. A normal with y
            // above 0.9 leans less than about 26 degrees from the vertical, so walls and steep
            // slopes do not count as floor.
            mbBellyOnFloor |= touch.uiMyPrim == muiBelly && touch.collNormal.y > 0.9f;
            return 1;
        }
        return 0;
    }

private:
    enum States_e : u32 { kState_Wobbling, kState_Count };

    static constexpr u32 kContext_Toy = 0x1;
    static constexpr u64 kType_World = 0x1; ///< What the scene's bodies and floor are made of.
    static constexpr u64 kType_Toy = 0x10;
    static constexpr u64 kType_Ghost = 0x20;   ///< Never meets a toy.
    static constexpr u64 kType_Feather = 0x40; ///< Touches a toy without pushing it.
    // With a belly of 0.4 m this puts the centre of mass 0.75 * 0.4 = 0.3 m below the belly's
    // centre.
    static constexpr float kComDepth = 0.75f;  ///< Of the belly's radius, below its centre.
    static constexpr float kKnockSpin = 5.0f;  ///< Radians a second that a knock starts it with.
    static constexpr float kUpright = 8.0f; ///< Degrees from the vertical that count as standing.
    // Seconds on mfTime, in rising order, because a knock is tried only after the one before it.
    // The length of this list also sets the size of mKnocks and decides which knock is the slow
    // one: the last.
    static constexpr std::array<float, 2> kKnockTimes = {1.0f, 4.0f};
    // Seconds that the toy must stay upright without a break before it counts as standing, so that
    // swinging through the vertical is not taken for it.
    static constexpr float kSteady = 0.5f;
    static constexpr float kSlowMotion = 0.5f;
    static constexpr u32 kMaxTriangles = 64;
    // Seconds on mfTime; it lies between the two knocks, at 1 and 4 seconds.
    static constexpr float kLookTime = 3.5f;
    static constexpr float kReach = 3.5f; ///< Metres from its belly's centre.
    // Sent with the cast and the ray of LookAround; HandleMessage compares it to know the cast's
    // hits.
    static constexpr u32 kLookTag = 0x4C4F4F4B;

    // The course of one knock. Negative times are used as marks: fTime turns to -1 once the
    // recovery has been told, and fUprightSince is -1 while the toy is not counted as upright.
    struct Knock {
        float fTime = 0.0f;
        float fMaxTilt = 0.0f;
        // Set when the tilt has passed twice kUpright, 16 degrees, and never cleared; without it
        // the first moments after the blow, when the toy still stands, would pass for a recovery.
        bool bFallen = false;
        float fUprightSince = -1.0f;
    };

    // Runs as the second function of the state, before Wobble has any effect, since mbReady is set
    // only at its end.
    void Weigh(u32)
    {
        muiBelly =
            gpAPIPhysic->ColPrimFindIndexFromCRC(kGameObjHandleCurrent, nullptr, "Belly"_crc);
        muiHat = gpAPIPhysic->ColPrimFindIndexFromCRC(kGameObjHandleCurrent, nullptr, "Hat"_crc);
        // Without both primitives there is no tilt to measure and nothing to strike, so the toy is
        // left as it is and mbReady stays false.
        if (muiBelly == kPrimIdNone || muiHat == kPrimIdNone)
            return;
        // The belly gets its size first, as the heights told by LowerCentreOfMass are measured
        // from the body's bounding box. The modules come last, when the collisions that they act
        // on are set.
        DescribeBody();
        LowerCentreOfMass();
        SetUpBody();
        SetUpCollisions();
        SetUpModules();
        mbReady = true;
    }

    /// Its primitives and their sizes, from the body itself, and its key for tunnelling tests.
    void DescribeBody()
    {
        if (gpAPIPhysic->GetKeyColPrimID(kGameObjHandleCurrent, nullptr) != muiBelly)
            gpAPIPhysic->SetKeyColPrimID(kGameObjHandleCurrent, nullptr, muiBelly);
        // The drawn belly decides the size of the one that collides.
        BUVector3 vDim{};
        gpAPIPhysic->ColPrimGetDim(kGameObjHandleCurrent, nullptr, muiBelly, vDim);
        // Sizes within a millimetre are taken as equal, so the shape is not set again for a
        // rounding difference.
        if (std::abs(vDim.x - mfBelly) > 1e-3f)
            gpAPIPhysic->ColPrimSetDim(kGameObjHandleCurrent, nullptr, muiBelly,
                                       BUVector3(mfBelly));
        // Read again, so that the line tells the size that the body now has and not the one that
        // was asked for.
        gpAPIPhysic->ColPrimGetDim(kGameObjHandleCurrent, nullptr, muiBelly, vDim);

        const bool bSphere = gpAPIPhysic->ColPrimGetShape(kGameObjHandleCurrent, nullptr,
                                                          muiBelly) == kPSPrimitiveShape_Sphere;
        const bool bHull =
            gpAPIPhysic->ColPrimGetShape(kGameObjHandleCurrent, nullptr, muiHat) ==
                kPSPrimitiveShape_ConvexHull &&
            gpAPIPhysic->ColPrimGetConvexHullDef(kGameObjHandleCurrent, nullptr, muiHat) != nullptr;
        const bool bKey = gpAPIPhysic->GetKeyColPrimID(kGameObjHandleCurrent, nullptr) == muiBelly;
        const bool bBoneless = gpAPIPhysic->ColPrimGetParentBoneID(kGameObjHandleCurrent, nullptr,
                                                                   muiHat) == kBoneIDNone;
        // This position is in the body's own space. Its y is the height above the belly's centre
        // only as long as the belly sits at the origin of that space; LowerCentreOfMass counts on
        // the same.
        BUVector3 vHat{};
        gpAPIPhysic->ColPrimGetLocalPosWithParentBone(kGameObjHandleCurrent, nullptr, muiHat,
                                                      nullptr, nullptr, nullptr, &vHat);
        char szLine[200];
        std::snprintf(szLine, sizeof(szLine),
                      "The weeble has %u primitives: a belly that is %s of %.2f m%s, and a hat "
                      "that is %s%s, %.2f m above the belly's centre.",
                      gpAPIPhysic->ColPrimGetNb(kGameObjHandleCurrent, nullptr),
                      bSphere ? "a sphere" : "no sphere", vDim.x, bKey ? " and its key" : "",
                      bHull ? "a hull" : "no hull", bBoneless ? " on no bone" : "", vHat.y);
        Say(szLine);
    }

    /// Moves the centre of mass down into the belly, where it always pulls the toy upright.
    void LowerCentreOfMass()
    {
        // The old place has to be read before SetCenterOfMassLocal and the new one after
        // ForcePrecalc, or the line would tell the same height twice. For a belly of 0.4 m resting
        // upright on the floor, the new height is 0.4 - 0.3 = 0.1 m.
        BUVector3 vWorkedOut{}, vBefore{}, vAfter{};
        gpAPIPhysic->GetCenterOfMassLocal(kGameObjHandleCurrent, nullptr, vWorkedOut);
        gpAPIPhysic->GetCenterOfMassWorld(kGameObjHandleCurrent, nullptr, vBefore);
        // Straight below the one that the shapes give, in the bottom of the belly.
        const BUVector3 vLow(vWorkedOut.x, -kComDepth * mfBelly, vWorkedOut.z);
        // x and z are kept from the worked-out centre, so that the toy's upright pose stays its
        // balanced one and does not lean to a side.
        gpAPIPhysic->SetCenterOfMassLocal(kGameObjHandleCurrent, nullptr, &vLow);
        gpAPIPhysic->ForcePrecalc(kGameObjHandleCurrent, nullptr);
        gpAPIPhysic->GetCenterOfMassWorld(kGameObjHandleCurrent, nullptr, vAfter);
        BUBox bounds{};
        const bool bBounds =
            gpAPIPhysic->CalculateBoundingBox(kGameObjHandleCurrent, nullptr, bounds);
        char szLine[200];
        std::snprintf(szLine, sizeof(szLine),
                      "The weeble weighs %.1f kg and stands %.2f m tall; its centre of mass goes "
                      "down from %.2f m to %.2f m above the floor.",
                      gpAPIPhysic->GetMass(kGameObjHandleCurrent, nullptr),
                      bBounds ? bounds.GetMax().y - bounds.GetMin().y : 0.0f,
                      vBefore.y - bounds.GetMin().y, vAfter.y - bounds.GetMin().y);
        Say(szLine);
    }

    void SetUpBody()
    {
        // A toy of painted wood: a little bounce, and a wobble that dies away.
        PSPhysicParams params;
        // The present values are read first, so that the fields not named below keep what they
        // had.
        gpAPIPhysic->GetPhysicParams(kGameObjHandleCurrent, nullptr, params);
        params.fRebound = 0.2f;
        params.fAngularDamping = 0.9f;
        // Watch tells of rest only when the body is asleep, so a change to the deactivation time
        // or the two thresholds can bring that line sooner or later.
        params.fDeactivationTime = 1.0f;
        params.fLinearThreshold = 0.05f;
        params.fAngularThreshold = 0.1f;
        gpAPIPhysic->SetPhysicParams(kGameObjHandleCurrent, nullptr, params);

        // It starts a little turned, and the turn shows at once rather than in between steps.
        gpAPIPhysic->AddFlags(kGameObjHandleCurrent, nullptr,
                              kPhysicFlag_NoInterpolation | kPhysicFlag_AlwaysTestKey);
        // 0.6 radians is about 34 degrees. The turn is about the vertical, so Tilt still gives 0
        // afterwards.
        const BUQuaternion qTurn = BUQuaternion::FromAxisAngle(kvAxisY, 0.6f);
        gpAPIPhysic->SetPhysicOri(kGameObjHandleCurrent, nullptr,
                                  ToBXMatrix(BUMatrix3::Rotation(qTurn)));
        // Only the flag needed for the sudden turn is taken off again; kPhysicFlag_AlwaysTestKey
        // stays and is told in the line below.
        gpAPIPhysic->RemoveFlags(kGameObjHandleCurrent, nullptr, kPhysicFlag_NoInterpolation);

        // Awake while anyone could see it within the yard.
        gpAPIPhysic->SetPSUpdateFrequency(kGameObjHandleCurrent, nullptr, {40.0f, 20.0f});
        gpAPIPhysic->CollidableFlagsAdd(kGameObjHandleCurrent, nullptr,
                                        kEntityFlag_FollowMapChanges | kEntityFlag_FilterCache);
        gpAPIPhysic->CollidableFlagsRemove(kGameObjHandleCurrent, nullptr, kEntityFlag_NeverPair);
        gpAPIPhysic->ColPrimCacheSetParams(
            kGameObjHandleCurrent, nullptr,
            {.fExtraRadius = 0.2f, .fFramesToCache = 4.0f, .fMaxCacheRadius = 3.0f});
        gpAPIPhysic->ColPrimAddExtraRadiusToCacheBSphere_Deprecated(kGameObjHandleCurrent, nullptr,
                                                                    0.1f);
        gpAPIPhysic->SetAngularFactor(kGameObjHandleCurrent, nullptr, 1.0f);

        // The line is made from values read back from the body, so it shows what took hold and not
        // what was asked for.
        PSUpdateFrequencyParams awake;
        gpAPIPhysic->GetPSUpdateFrequency(kGameObjHandleCurrent, nullptr, awake);
        const u32 uiFlags = gpAPIPhysic->GetFlags(kGameObjHandleCurrent, nullptr);
        const u32 uiEntity = gpAPIPhysic->CollidableFlagsGet(kGameObjHandleCurrent, nullptr);
        char szLine[200];
        std::snprintf(szLine, sizeof(szLine),
                      "The weeble %s, turns %s, %s for tunnelling, wakes when its floor changes: "
                      "%s; it sleeps %.0f m from a camera that sees it, %.0f m from one that does "
                      "not.",
                      uiFlags & kPhysicFlag_Static ? "is static" : "moves",
                      gpAPIPhysic->GetAngularFactor(kGameObjHandleCurrent, nullptr) == 1.0f
                          ? "freely"
                          : "stiffly",
                      uiFlags & kPhysicFlag_AlwaysTestKey ? "is always tested" : "is not tested",
                      uiEntity & kEntityFlag_FollowMapChanges ? "yes" : "no",
                      awake.fVisibleDistanceToPause, awake.fHiddenDistanceToPause);
        Say(szLine);
    }

    /// A toy of its own collision type, which ghosts pass and feathers brush; its belly tells it of
    /// the floor, and its hat sits on its belly and is no key.
    void SetUpCollisions()
    {
        // Belly and hat get the same masks. They meet 0x10 | 0x40 = 0x50, toys and feathers; the
        // feather bit is also in the no-response mask, so such a contact is found but does not
        // push. Ghosts are taken out of the types met and put into the disabled ones as well.
        // Nothing here changes the kType_World bit.
        for (const u32 uiPrim : {muiBelly, muiHat}) {
            gpAPIPhysic->ColPrimCollisionTypeAdd(kGameObjHandleCurrent, nullptr, uiPrim, kType_Toy);
            gpAPIPhysic->ColPrimCollisionTypeRemove(kGameObjHandleCurrent, nullptr, uiPrim,
                                                    kType_Ghost | kType_Feather);
            gpAPIPhysic->ColPrimCollisionWithTypeAdd(kGameObjHandleCurrent, nullptr, uiPrim,
                                                     kType_Toy | kType_Feather);
            gpAPIPhysic->ColPrimCollisionWithTypeRemove(kGameObjHandleCurrent, nullptr, uiPrim,
                                                        kType_Ghost);
            gpAPIPhysic->ColPrimCollisionDisableAdd(kGameObjHandleCurrent, nullptr, uiPrim,
                                                    kType_Ghost);
            gpAPIPhysic->ColPrimCollisionDisableRemove(kGameObjHandleCurrent, nullptr, uiPrim,
                                                       kType_Toy);
            gpAPIPhysic->ColPrimCollisionNoCRAdd(kGameObjHandleCurrent, nullptr, uiPrim,
                                                 kType_Feather);
            gpAPIPhysic->ColPrimCollisionNoCRRemove(kGameObjHandleCurrent, nullptr, uiPrim,
                                                    kType_Toy);
        }
        // This must come before the hat's flag is removed further down, since it would put the
        // flag back on every primitive.
        gpAPIPhysic->ColPrimFlagsAddToAllPrimitives(kGameObjHandleCurrent, nullptr,
                                                    kPrimFlag_KeySkipsNoResponse);
        gpAPIPhysic->ColPrimFlagsRemoveFromAllPrimitives(kGameObjHandleCurrent, nullptr,
                                                         kPrimFlag_NotifyOther);
        // Brings the messages from which HandleMessage sets mbBellyOnFloor. Without them TellFloor
        // would wait for ever.
        gpAPIPhysic->ColPrimFlagsAdd(kGameObjHandleCurrent, nullptr, muiBelly, kPrimFlag_NotifyEnv);
        gpAPIPhysic->ColPrimFlagsRemove(kGameObjHandleCurrent, nullptr, muiHat,
                                        kPrimFlag_KeySkipsNoResponse);

        char szLine[200];
        std::snprintf(
            szLine, sizeof(szLine),
            "The weeble's belly is of types %#llx, meets %#llx, never %#llx, and lets %#llx "
            "through; it %s of the floor.",
            static_cast<unsigned long long>(
                gpAPIPhysic->ColPrimCollisionTypeGet(kGameObjHandleCurrent, nullptr, muiBelly)),
            static_cast<unsigned long long>(
                gpAPIPhysic->ColPrimCollisionWithTypeGet(kGameObjHandleCurrent, nullptr, muiBelly)),
            static_cast<unsigned long long>(
                gpAPIPhysic->ColPrimCollisionDisableGet(kGameObjHandleCurrent, nullptr, muiBelly)),
            static_cast<unsigned long long>(
                gpAPIPhysic->ColPrimCollisionNoCRGet(kGameObjHandleCurrent, nullptr, muiBelly)),
            (gpAPIPhysic->ColPrimGetFlags(kGameObjHandleCurrent, nullptr, muiBelly) &
             kPrimFlag_NotifyEnv)
                ? "hears"
                : "hears nothing");
        Say(szLine);
    }

    /// One module listens to its contacts, another keeps it from sliding; both run in the toy's
    /// context only.
    void SetUpModules()
    {
        // Both handles are kept in members because the destructor has to kill the modules.
        muiListener =
            gpAPIPhysic->ModuleCreate(kGameObjHandleCurrent, nullptr, kPSModuleType_Redirector);
        muiGrip =
            gpAPIPhysic->ModuleCreate(kGameObjHandleCurrent, nullptr, kPSModuleType_GroundGrip);
        // The update phase is the one that CountContacts listens for, through
        // kMessage_RedirectorUpdate.
        const PSRedirectorParams listen{.uiFlags = kModulePhaseFlag_Update};
        gpAPIPhysic->ModuleSetParams(muiListener, &listen);
        const PSGroundGripParams grip{.fGripFactor = 1.0f, .fRotGripFactor = 0.0f};
        gpAPIPhysic->ModuleSetParams(muiGrip, &grip);
        // The grip acts first, so that the listener hears the contacts after it.
        gpAPIPhysic->ModuleSetPriority(muiGrip, 0);
        for (const u32 hModule : {muiListener, muiGrip})
            gpAPIPhysic->ModuleSetContext(hModule, kContext_Toy);
        // The toy's bit is added to the contexts that the body already has, so it does not drop
        // out of any of them.
        gpAPIPhysic->SetContext(kGameObjHandleCurrent, nullptr,
                                gpAPIPhysic->GetContext(kGameObjHandleCurrent, nullptr) |
                                    kContext_Toy);
    }

    // Tells once what the toy rests on. Each early return leaves mbContactsTold unset, so the next
    // update gets another try.
    u32 CountContacts(const PSRedirector_Update_MsgData& update)
    {
        // An invalid second handle marks a contact with something that is no game object; here
        // that is taken as the floor.
        if (mbContactsTold || update.hBody1Handle != kGameObjHandleInvalid)
            return 0;
        std::array<PSContactPoint_Info, 4> points{};
        const u32 uiCount = gpAPIPhysic->ManifoldGetNbContactPoints(update.pManifold);
        // The call below is given a bare pointer and no size, so the count must be checked against
        // the four places first; a fifth point would be written past the end.
        if (uiCount == 0 || uiCount > points.size())
            return 0;
        gpAPIPhysic->ManifoldGetContactPointInfo(update.pManifold, points.data());
        u32 uiBelly = 0;
        // The belly may be on either side of a contact, so both primitive ids are compared; each
        // point adds at most 1.
        for (u32 i = 0; i < uiCount; ++i)
            uiBelly += points[i].uiBody0PrimId == muiBelly || points[i].uiBody1PrimId == muiBelly;
        mbContactsTold = true;
        // What the floor under it is made of, as its collision material says.
        PSColMaterialParams floor{};
        // The first point speaks for the whole floor, even if other points lie on another
        // material.
        gpAPIPhysic->ColMaterialGetParams(points[0].hEnvHandle, points[0].uiEnvColMatIndex, floor);
        const u64 uiFloorTypes = gpAPIPhysic->ColMaterialGetCollisionType(
            points[0].hEnvHandle, points[0].uiEnvColMatIndex);
        char szLine[200];
        std::snprintf(szLine, sizeof(szLine),
                      "The weeble stands on the floor at %u point%s, %u of them its belly's; the "
                      "floor is of types %#llx, with friction %.2f and rebound %.2f.",
                      uiCount, uiCount == 1 ? "" : "s", uiBelly,
                      static_cast<unsigned long long>(uiFloorTypes), floor.fFriction,
                      floor.fRebound);
        Say(szLine);
        return 1;
    }

    /// Degrees from the vertical of the line from its belly to its hat.
    [[nodiscard]] float Tilt() const
    {
        BUVector3 vBelly{}, vHat{};
        gpAPIPhysic->ColPrimGetWorldPos(kGameObjHandleCurrent, nullptr, muiBelly, vBelly);
        gpAPIPhysic->ColPrimGetWorldPos(kGameObjHandleCurrent, nullptr, muiHat, vHat);
        // Straight up gives 0 degrees, a line whose y is half its length gives 60, and a level one
        // 90.
        const BUVector3 vUp = vHat - vBelly;
        const float fLength = vUp.Length();
        // Rounding can push the quotient just past 1, where acos gives no number, hence the clamp.
        // If the two centres coincide there is no direction, and the tilt counts as 0.
        return fLength > 0.0f ? BURadToDeg(std::acos(std::clamp(vUp.y / fLength, -1.0f, 1.0f)))
                              : 0.0f;
    }

    // The order matters: the clock moves first, then a knock may start, and Watch comes last, so a
    // new knock is watched from the very step that strikes it.
    void Wobble(float fDeltaT)
    {
        if (!mbReady)
            return;
        mfTime += fDeltaT;
        if (!mbFloorTold)
            TellFloor();
        // The size is tested before the index is used, so that nothing is read past the list after
        // the last knock. At most one knock starts in a step.
        if (muiKnock < kKnockTimes.size() && mfTime >= kKnockTimes[muiKnock])
            KnockOver();
        if (!mbLooked && mfTime >= kLookTime) {
            mbLooked = true;
            LookAround();
        }
        // muiKnock counts the knocks struck, so the latest is at muiKnock - 1; at 0 the unsigned
        // subtraction would wrap. Only the latest is watched: one that has not been told when the
        // next begins is never told.
        if (muiKnock > 0)
            Watch(mKnocks[muiKnock - 1]);
    }

    /// The triangles of the floor that its body has gathered about it.
    void TellFloor()
    {
        const u32 uiCached =
            gpAPIPhysic->GetEnvironmentPrimitiveCacheTriangleCount(kGameObjHandleCurrent, nullptr);
        // Both are needed, gathered triangles and a touch by the belly; until then it tries again
        // at every step.
        if (uiCached == 0 || !mbBellyOnFloor)
            return;
        std::array<GLEnvColTriangle, kMaxTriangles> triangles{};
        u32 uiPrimTriangles = 0;
        // The result is cut to the array's length, so the loop below stays inside it. The line
        // tells uiCached as the total, while the level ones are counted among the first 64 at
        // most.
        const u32 uiCount = std::min<u32>(gpAPIPhysic->GetEnvironmentPrimitiveCache(
                                              kGameObjHandleCurrent, nullptr, triangles.data(),
                                              kMaxTriangles, nullptr, 0, &uiPrimTriangles),
                                          kMaxTriangles);
        u32 uiLevel = 0;
        // A normal with y above 0.999 leans less than about 2.6 degrees.
        for (u32 i = 0; i < uiCount; ++i)
            uiLevel += triangles[i].mPrim.Plane.mNormal.y > 0.999f;
        mbFloorTold = true;
        char szLine[160];
        std::snprintf(szLine, sizeof(szLine),
                      "The weeble's belly has touched the floor; it keeps %u triangles of it about "
                      "it, %u of them level, surface type %u.",
                      uiCached, uiLevel,
                      gpAPIPhysic->ColPrimSurfaceTypeGet(kGameObjHandleCurrent, nullptr, muiBelly));
        Say(szLine);
    }

    /// Between the knocks, it takes stock of what is about it: the bodies within reach, the
    /// hammock's ball, the ground in an arc before it, a patch of floor, and the floor below.
    void LookAround()
    {
        BUVector3 vHat{}, vBelly{}, vBall{};
        gpAPIPhysic->ColPrimGetWorldPos(kGameObjHandleCurrent, nullptr, muiHat, vHat);
        gpAPIPhysic->ColPrimGetWorldPos(kGameObjHandleCurrent, nullptr, muiBelly, vBelly);

        // Each body within reach answers in kMessage_SphereCastHit, before the call returns.
        muiFelt = 0;
        // uiNear is the call's own count, while muiFelt is what HandleMessage counted during the
        // call; the line tells both. That is why muiFelt has to be cleared before the cast and not
        // after it.
        const u32 uiNear = gpAPIPhysic->SphereCast({.hOwner = kGameObjHandleCurrent,
                                                    .origin = vBelly,
                                                    .fRadius = kReach,
                                                    .uiObjCollisionWithType = kType_World,
                                                    .hExcludeObjHandle = kGameObjHandleCurrent,
                                                    .uiTag = kLookTag});

        // A ray that sees the hammock's ball only, whatever stands between.
        const GameObjHandle hBall =
            gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "HammockBall"_crc);
        gpAPIGameObj->GetPos(hBall, nullptr, nullptr, nullptr, nullptr, &vBall);
        // The ray goes half as far again as the ball's centre, so that it does not end short of
        // it. With the ball 4 m off the ray is 6 m long, and a hit at fK = 0.6 is told as 0.6 * 6
        // = 3.6 m.
        const PSRayIntersectionVsGOIn toBall{
            .start = vHat, .ray = (vBall - vHat) * 1.5f, .uiObjCollisionWithType = kType_World};
        PSRayIntersectionVsGOOut seen;
        const bool bSeen = gpAPIPhysic->RayIntersectVsGameObject(hBall, nullptr, toBall, seen) ==
                           kRayIntersectResult_CollisionWithObj;

        // The quarter of a circle a metre round before it, the level floor left out.
        const TestArcCircleCollisionInputData arc{.vCenter = vBelly,
                                                  .vBoundPts = {vBelly + kvAxisX, vBelly - kvAxisZ},
                                                  .fCircleRadius = 1.0f,
                                                  .fNormalYIgnoreMin = 0.9f,
                                                  .fNormalYIgnoreMax = 1.1f,
                                                  .uiEnvCollisionWithType = kType_World};
        TestArcCircleCollisionOutputData blocked;
        const bool bBlocked = gpAPIPhysic->TestArcCircleCollision(arc, blocked);

        // A patch of floor of its own, gathered once about where it stands.
        const u32 hPatch = gpAPIPhysic->PersistentPrimitiveCacheCreateHandle();
        gpAPIPhysic->PersistentPrimitiveCacheRefreshPosition(hPatch, vBelly, 2.0f);
        std::array<GLEnvColTriangle, 16> patch{};
        // Passed by address, it tells the call how many triangles the array has room for.
        const u32 uiRoom = patch.size();
        u32 uiTriangles = 0, uiPrimTriangles = 0;
        gpAPIPhysic->PersistentPrimitiveCacheGetTriangles(hPatch, uiTriangles, uiPrimTriangles,
                                                          patch.data(), &uiRoom, nullptr, nullptr);
        // The triangles are already in the local array, and the handle is kept nowhere else, so it
        // has to be given back here.
        gpAPIPhysic->PersistentPrimitiveCacheDestroyHandle(hPatch);

        // The floor below answers in kMessage_RaycastResult, in a later step.
        muiDownRay = gpAPIPhysic->RayIntersectRequest({.start = vHat,
                                                       .ray = -kvAxisY * 3.0f,
                                                       .uiEnvCollisionWithType = kType_World,
                                                       .hPhysicOwner = kGameObjHandleCurrent,
                                                       .uiTag = kLookTag});

        char szLine[240];
        std::snprintf(
            szLine, sizeof(szLine),
            "Looking about, the weeble feels %u bodies within %.1f m (%u told), %s the "
            "hammock's ball %.2f m off, finds %s in the arc before it, and %u triangles of "
            "floor in a patch of its own.",
            uiNear, kReach, muiFelt, bSeen ? "sees" : "cannot see",
            bSeen ? seen.fK * Length(toBall.ray) : 0.0f, bBlocked ? "something" : "nothing",
            uiTriangles);
        Say(szLine);
    }

    // Takes the answer to the ray that LookAround asked for; the hat's height is measured afresh,
    // as the toy may have moved since.
    u32 TellFloorBelow(const PSRayIntersectionOut& result)
    {
        // 0 means that no ray is awaited; any other handle must match, so that the answer to a
        // different ray is left alone.
        if (muiDownRay == 0 || result.hRayIntersectHandle != muiDownRay)
            return 0;
        // Cleared so that the answer is used only once.
        muiDownRay = 0;
        BUVector3 vHat{};
        gpAPIPhysic->ColPrimGetWorldPos(kGameObjHandleCurrent, nullptr, muiHat, vHat);
        char szLine[120];
        std::snprintf(szLine, sizeof(szLine), "The weeble's hat is %.2f m above the %s.",
                      vHat.y - result.colPos.y,
                      result.iResult == kRayIntersectResult_CollisionWithEnv ? "floor" : "void");
        Say(szLine);
        return 1;
    }

    /// Strikes the top of its hat sideways, hard enough to start it turning at kKnockSpin.
    void KnockOver()
    {
        // The index moves on here, so from this line muiKnock is the number of knocks struck, this
        // one included.
        Knock& knock = mKnocks[muiKnock++];
        knock.fTime = mfTime;
        // With two knock times, the first call has muiKnock = 1 and runs at full speed; the second
        // has 2 and is slow.
        const bool bSlow = muiKnock == kKnockTimes.size();
        gpAPIPhysic->SetPhysicTimeScale(kGameObjHandleCurrent, nullptr, bSlow ? kSlowMotion : 1.0f);
        // The toy may have fallen asleep since the last knock, so it is woken before it is struck.
        gpAPIPhysic->SetActivationState(kGameObjHandleCurrent, nullptr, kPSActivationState_Active);

        // Turning about the centre of mass: the impulse J at height h gives ω = J·h / I.
        BXMatrix3 inertia{}, worldInverse{};
        gpAPIPhysic->GetInertiaTensor(kGameObjHandleCurrent, nullptr, &inertia, &worldInverse);
        BXMatrix4 hat{};
        BXMatrix4 com{};
        gpAPIPhysic->ColPrimGetTransform(kGameObjHandleCurrent, nullptr, muiHat, hat);
        gpAPIPhysic->GetPhysicTransform(kGameObjHandleCurrent, nullptr, com);
        const BUVector3 vHatTop = ToBUMatrix(hat).Trans() + kvAxisY * 0.16f;
        const BUVector3 vOffset = vHatTop - ToBUMatrix(com).Trans();
        // The floor of 0.1 m keeps the division below from zero or a change of sign. When it takes
        // hold the toy turns slower than kKnockSpin: at a true height of 0.05 m, half as fast.
        const float fArm = std::max(vOffset.y, 0.1f);
        // The formula above solved for J. An inertia of 0.5 kg·m² and an arm of 1 m, for example,
        // need 5 * 0.5 / 1 = 2.5 N·s.
        const float fImpulse = kKnockSpin * inertia.mfMatrix[0] / fArm;
        // Across the view, one way and then the other.
        const BUVector3 vAcross =
            Normalized(BUVector3(0.88f, 0.0f, 0.48f)) * (muiKnock % 2 ? 1.0f : -1.0f);
        // The offset is measured from the centre of mass, as the arm was. The sign follows the
        // count: the first knock goes along the direction, the second against it.
        gpAPIPhysic->ApplyImpulse(kGameObjHandleCurrent, nullptr, vAcross * fImpulse,
                                  kImpulseFlag_None, &vOffset, kImpulseFlag_None);
        // Lets Watch tell of rest once more, after this knock.
        mbResting = false;
        muiStepsAtKnock = gpAPIPhysic->GetPhysicFrameCount();
    }

    /// It stands again once it has stayed within kUpright of the vertical for kSteady seconds.
    void Watch(Knock& knock)
    {
        const float fTilt = Tilt();
        knock.fMaxTilt = std::max(knock.fMaxTilt, fTilt);
        knock.bFallen |= fTilt > 2.0f * kUpright;
        // Each step outside kUpright starts the wait afresh, while the first step back inside
        // notes the time and later ones leave it alone.
        if (fTilt >= kUpright || !knock.bFallen)
            knock.fUprightSince = -1.0f;
        else if (knock.fUprightSince < 0.0f)
            knock.fUprightSince = mfTime;
        // The time told leaves out the wait. Struck at 1.0 s and upright from 3.2 s on, the toy is
        // reported at 3.7 s as having taken 2.2 s.
        if (knock.fTime >= 0.0f && knock.fUprightSince >= 0.0f &&
            mfTime - knock.fUprightSince >= kSteady) {
            BXMatrix4 calculated{};
            gpAPIPhysic->ColPrimCalculateTransform(kGameObjHandleCurrent, nullptr, muiHat,
                                                   calculated);
            // Read before the scale is put back below, as both the line's wording and the reset
            // depend on it.
            const float fScale = gpAPIPhysic->GetPhysicTimeScale(kGameObjHandleCurrent, nullptr);
            const u32 uiSteps = gpAPIPhysic->GetPhysicFrameCount() - muiStepsAtKnock;
            char szLine[200];
            std::snprintf(
                szLine, sizeof(szLine),
                "Knocked over by %.0f degrees%s, the weeble is upright again after %.1f s "
                "(%u steps), its hat %.2f m up.",
                knock.fMaxTilt, fScale < 1.0f ? " in slow motion" : "",
                knock.fUprightSince - knock.fTime, uiSteps, ToBUMatrix(calculated).Trans().y);
            Say(szLine);
            // Marks this knock as told, which closes this block to it and opens the one for rest
            // below.
            knock.fTime = -1.0f;
            if (fScale < 1.0f)
                gpAPIPhysic->SetPhysicTimeScale(kGameObjHandleCurrent, nullptr, 1.0f);
        }
        // Rest is told only after the recovery has been, and once for each knock at most. If the
        // next knock comes before the body sleeps, the rest after the earlier one goes untold.
        if (!mbResting && knock.fTime < 0.0f &&
            gpAPIPhysic->GetActivationState(kGameObjHandleCurrent, nullptr) ==
                kPSActivationState_Sleeping) {
            mbResting = true;
            // The first time, the grip is asked; then whichever of its modules can tell.
            BUVector3 vDrift{};
            if (muiKnock == 1)
                gpAPIPhysic->ModuleDoAction(muiGrip, kGroundGripAction_GetPlatformVelocity,
                                            &vDrift);
            else
                gpAPIPhysic->ModuleDoActionOnAll(kGameObjHandleCurrent, nullptr,
                                                 kGroundGripAction_GetPlatformVelocity, &vDrift);
            // vDrift starts at zero, so an action that writes nothing also reads as still ground.
            Say(vDrift.SqrLength() == 0.0f ? "The weeble has come to rest on still ground."
                                           : "The weeble has come to rest on moving ground.");
        }
    }

    // The belly's radius in metres, from the parameters or the fallback.
    float mfBelly = 0.0f;
    u32 muiBelly = kPrimIdNone;
    u32 muiHat = kPrimIdNone;
    u32 muiListener = 0;
    u32 muiGrip = 0;
    // Set at the end of Weigh; Wobble does nothing without it.
    bool mbReady = false;
    bool mbLooked = false;
    u32 muiFelt = 0;
    // The handle of the ray that has not been answered yet, or 0.
    u32 muiDownRay = 0;
    bool mbContactsTold = false;
    bool mbFloorTold = false;
    bool mbBellyOnFloor = false;
    // Starts true, so that a toy that sleeps before the first knock is not reported as come to
    // rest.
    bool mbResting = true;
    // Seconds that Wobble has run since the toy was ready; the knock times, kLookTime and the
    // times in Knock are all on this clock.
    float mfTime = 0.0f;
    u32 muiKnock = 0;
    u32 muiStepsAtKnock = 0;
    std::array<Knock, kKnockTimes.size()> mKnocks{};
};

} // namespace

LOGIC_CLASS(Weeble);
