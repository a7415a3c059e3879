/*
 * Runs a timed show of soft bodies from one state: entering it builds the cloth, ties the ball to
 * its middle and hangs the towel, and each update then advances a clock and calls the steps whose
 * moments have come. The cloth's handle gates the whole show, for while it is invalid the clock
 * stands still and no step runs. The towel and the pebbles are guarded by handles of their own, so
 * the rest goes on without them. Later steps build on earlier ones: the pebbles start from where
 * the cloth's middle then is, and the end of the pause is measured against a particle stored at
 * its start.
 */
#include "API/APIGameObj.h"
#include "API/APIParamBlock.h"
#include "API/APIPhysic.h"
#include "API/APIResource.h"
#include "API/APISoftBody.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

/// Slings a cloth between the two posts that its arguments give, ties the ball into it and rocks
/// it; later unties the ball, tosses three pebbles out onto the board, and once makes everything
/// soft hold still for a second. A towel on the second post flaps in gusts of a wind of its own,
/// which grow a little with each gust.
class Hammock final : public BaseObject {
public:
    explicit Hammock(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        // The reads must follow the order in which the parameters are laid out: first end, second
        // end, half width. Ok() is asked after the last of them, so that mbPlaced speaks for all
        // three.
        BUByteReader in = ReadParams(pArgs, "Hammock"_crc);
        mvEnd0 = ReadVector3(in);
        mvEnd1 = ReadVector3(in);
        mfHalfWidth = in.F32();
        mbPlaced = in.Ok();
        // Sway runs on each update of the state and Sling once as the state is entered, so the
        // scene's objects are looked up there and not in the constructor.
        SetStateFn(kState_Swaying, StateFn(&Hammock::Sway), StateFn(&Hammock::Sling));
        SetNextState(kState_Swaying);
    }

    ~Hammock() override
    {
        // Each handle stays invalid until its system has been made, so this also holds when the
        // show ended early or never began. The towel goes before the wind that it uses.
        for (const SoftBodyHandle hSystem : {mhCloth, mhPebbles, mhTowel}) {
            if (hSystem != kSoftBodyHandleInvalid)
                gpAPISoftBody->SpringSysDestroy(hSystem);
        }
        if (muiGust != kWindIDNone)
            gpAPIPhysic->WindRemove(muiGust);
    }

private:
    enum States_e : u32 { kState_Swaying, kState_Count };

    // Columns and rows count particles, not gaps. Particle i lies in column i % kColumns and row i
    // / kColumns, 45 in all, and MakeCloth, Push and kMiddle all rely on that layout.
    static constexpr u32 kColumns = 9; ///< Along the hammock, from post to post.
    static constexpr u32 kRows = 5;
    // With 9 columns and 5 rows this is 2 * 9 + 4 = 22, row 2 and column 4. Both counts must stay
    // odd for a particle to lie exactly at the centre.
    static constexpr u32 kMiddle = (kRows / 2) * kColumns + kColumns / 2;
    static constexpr float kSag = 0.25f; ///< That the cloth is hung with, at its middle.
    static constexpr u64 kType_World = 0x1;
    static constexpr u64 kType_Ghost = 0x20; ///< As the weeble has it: nothing soft meets it.
    static constexpr float kMargin = 0.03f;
    // Also serves as the pebbles' collision margin, which keeps their particles, mere points, one
    // radius away from what they touch.
    static constexpr float kPebble = 0.07f; ///< The pebbles' radius.
    static constexpr float kPebbleMass = 0.05f;
    static constexpr float kBall = 0.22f;
    static constexpr float kBoardMass = 400.0f;

    // When things happen, in seconds.
    static constexpr float kFirstPush = 1.0f;
    static constexpr float kPushEvery = 1.2f;
    static constexpr float kUntie = 3.0f;
    static constexpr float kToss = 3.6f;
    static constexpr float kHoldStill = 5.0f;
    static constexpr float kHoldFor = 1.0f;
    static constexpr float kGustEvery = 1.5f;

    // Without valid parameters nothing is made, and the invalid cloth handle then keeps Sway idle.
    // MakeCloth has to come before TieBall, which needs a particle to tie the ball to.
    void Sling(u32)
    {
        if (!mbPlaced)
            return;
        mhBall = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "HammockBall"_crc);
        // The order matters: entry i is the object that FollowPebbles moves to particle i.
        constexpr std::array<u32, 3> kPebbleNames = {"Pebble1"_crc, "Pebble2"_crc, "Pebble3"_crc};
        for (u32 i = 0; i < mhPebbleObjs.size(); ++i)
            mhPebbleObjs[i] =
                gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, kPebbleNames[i]);
        // The board under the hammock is made heavy enough that nothing landing on it moves it.
        gpAPIPhysic->SetMass(
            gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "HammockBoard"_crc), nullptr,
            kBoardMass);
        MakeCloth();
        TieBall();
        HangTowel();
    }

    void MakeCloth()
    {
        // A level direction at right angles to the line between the posts: for posts apart along
        // x, (1,0,0) x (0,1,0) gives (0,0,1). The corners lie this far to either side, so the
        // cloth is twice mfHalfWidth wide. The ends must be apart horizontally, since the cross
        // product is zero for one straight above the other.
        const BUVector3 vAcross = Normalized(Cross(mvEnd1 - mvEnd0, kvAxisY)) * mfHalfWidth;
        // Only the four corners are pinned; the rest of each short edge is free to move. The
        // subdivisions are the particles between two corners, hence two fewer than the columns and
        // rows: 7 and 3.
        SBClothParams cloth{.vCorner00 = mvEnd0 - vAcross,
                            .vCorner01 = mvEnd0 + vAcross,
                            .vCorner10 = mvEnd1 - vAcross,
                            .vCorner11 = mvEnd1 + vAcross,
                            .uiFlags = kSBClothFlag_Pin00 | kSBClothFlag_Pin01 |
                                       kSBClothFlag_Pin10 | kSBClothFlag_Pin11 | kSBClothFlag_Shear,
                            .uiNbSubdivisionsX = kColumns - 2,
                            .uiNbSubdivisionsY = kRows - 2,
                            .uiBendingConstraintDistance = 2};
        mhCloth =
            gpAPISoftBody->SpringSysCreate(kSBSpringSystemType_Cloth, &cloth, kSBCreationFlag_None);
        if (mhCloth == kSoftBodyHandleInvalid)
            return;

        // A heavier weave than the engine's own, a little stretchy, that settles quickly.
        SBSpringSystemParams params;
        // The parameters are read first and written back whole, so that those not named here keep
        // the values they had.
        gpAPISoftBody->SpringSysGetParams(mhCloth, params);
        params.fDamping = 0.02f;
        params.fLinearStiffness = 0.9f;
        gpAPISoftBody->SpringSysSetParams(mhCloth, params);

        // Hung already sagging, as a hammock hangs, rather than pulled flat and let go.
        std::vector<SBSpringParticleInfo> particles(
            gpAPISoftBody->SpringSysGetNbParticles(mhCloth));
        gpAPISoftBody->SpringSysGetParticlesInfo(mhCloth, particles.data());
        for (u32 i = 0; i < particles.size(); ++i) {
            // fU and fV run from -1 to 1 along and across the cloth. The drop is zero where fU is
            // -1 or 1, so the pinned corners stay at the posts. Particle 22 has fU = fV = 0 and
            // drops the full 0.25 m; halfway along a long edge, where fV is -1 or 1, the drop is
            // 0.25 * 0.7 = 0.175 m.
            const float fU = 2.0f * static_cast<float>(i % kColumns) / (kColumns - 1) - 1.0f;
            const float fV = 2.0f * static_cast<float>(i / kColumns) / (kRows - 1) - 1.0f;
            const float fDrop = kSag * (1.0f - fU * fU) * (1.0f - 0.3f * fV * fV);
            particles[i].vPosition.y -= fDrop;
            // The previous position moves along with the new one and the velocity is zeroed, so
            // that the shift down does not count as motion and the cloth starts at rest.
            particles[i].vPreviousPosition = particles[i].vPosition;
            particles[i].vVelocity = kvZero;
        }
        gpAPISoftBody->SpringSysSetParticlesInfo(mhCloth, particles.data());

        // Bodies push it aside, it gathers the ground about it, it never meets ghosts, and it keeps
        // a little off what it meets.
        gpAPISoftBody->SpringSysAddCollisionObjFlags(mhCloth, kType_World);
        gpAPISoftBody->SpringSysAddCollisionEnvFlags(mhCloth, kType_World);
        gpAPISoftBody->SpringSysAddDisableCollisionFlags(mhCloth, kType_Ghost);
        gpAPISoftBody->SpringSysSetCollisionMargin(mhCloth, kMargin);
        // A cloth that has come to rest could otherwise fall asleep between the steps that act on
        // it.
        gpAPISoftBody->SetActivationState(mhCloth, kPSActivationState_AlwaysActive);

        gpAPISoftBody->DrawSoftBody(mhCloth, gpAPIResource->GetResourceHandleByCRC(
                                                 kCMResourceType_Texture, "HammockWeave"_crc));
        char szLine[240];
        std::snprintf(
            szLine, sizeof(szLine),
            "The hammock has %u particles of %.2f kg; it gives way to bodies of types %#llx, "
            "gathers the ground of types %#llx about it, never meets %#llx, keeps %.2f m off "
            "them, and is %s.",
            gpAPISoftBody->SpringSysGetNbParticles(mhCloth),
            gpAPISoftBody->ParticleGetMass(mhCloth, kMiddle),
            static_cast<unsigned long long>(gpAPISoftBody->SpringSysGetCollisionObjFlags(mhCloth)),
            static_cast<unsigned long long>(gpAPISoftBody->SpringSysGetCollisionEnvFlags(mhCloth)),
            static_cast<unsigned long long>(
                gpAPISoftBody->SpringSysGetDisableCollisionFlags(mhCloth)),
            gpAPISoftBody->SpringSysGetCollisionMargin(mhCloth),
            gpAPISoftBody->GetActivationState(mhCloth) == kPSActivationState_AlwaysActive
                ? "always awake"
                : "let sleep");
        Say(szLine);
    }

    // TieBall and UntieBall both take their description of the tie from here, so that what is
    // removed matches what was added. The local point is the bottom of the ball, one radius below
    // its centre, which sets the ball on top of the particle.
    [[nodiscard]] SBParticleChildParams BallTie() const
    {
        return {.uiObjUID = mhBall, .uiParticleIdx = kMiddle, .vLocalPos = {0.0f, -kBall, 0.0f}};
    }

    void TieBall()
    {
        // If either is missing, mbTied stays false and UntieBall later does nothing at all, so the
        // cloth then goes on colliding with bodies.
        if (mhCloth == kSoftBodyHandleInvalid || mhBall == kGameObjHandleInvalid)
            return;
        gpAPIPhysic->SetActivationState(mhBall, nullptr, kPSActivationState_Active);
        gpAPISoftBody->ParticleAddChild(mhCloth, BallTie());
        mbTied = true;
    }

    /// The towel's wind blows the way the global one does, in gusts of its own.
    void HangTowel()
    {
        const GameObjHandle hTowel =
            gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "Towel"_crc);
        mhTowel =
            gpAPISoftBody->CreateDynamicMeshByGeom(hTowel, nullptr, 0, 0, kSBCreationFlag_None);
        // No wind is made without a towel, and muiGust then stays kWindIDNone, by which Gust knows
        // to do nothing.
        if (mhTowel == kSoftBodyHandleInvalid)
            return;
        PSWindParams global;
        // The direction is copied once, here. If the global wind turns later, the towel's wind
        // does not turn with it.
        gpAPIPhysic->GetGlobalWindParams(global);
        const PSWindParams gust{.ForceMin = 0.5f,
                                .ForceMax = 1.5f,
                                .ForceNoiseFreq = 1.5f,
                                .Orientation3D = global.Orientation3D,
                                .OrientationXZAmplitude = 0.4f,
                                .OrientationElevationAmplitude = 0.2f,
                                .OrientationNoiseFreq = 0.7f};
        muiGust = gpAPIPhysic->WindCreate(gust);
        gpAPISoftBody->SpringSysUseWind(mhTowel, muiGust);
    }

    // The steps are tested in the order of their times, so a long frame that crosses several marks
    // still unties the ball before it tosses the pebbles, and pauses everything before it lets go.
    void Sway(float fDeltaT)
    {
        if (mhCloth == kSoftBodyHandleInvalid)
            return;
        const float fBefore = mfTime;
        mfTime += fDeltaT;
        // True only in the frame in which the clock reaches or crosses the mark. As the clock only
        // moves forward, each step tested this way runs once.
        const auto passes = [&](float fAt) { return fBefore < fAt && mfTime >= fAt; };

        if (mfTime >= kFirstPush && mfTime < kUntie &&
            std::fmod(mfTime - kFirstPush, kPushEvery) <
                std::fmod(fBefore - kFirstPush, kPushEvery))
            Push();
        if (passes(kFirstPush + 0.5f))
            TellSwing();
        if (passes(kUntie))
            UntieBall();
        if (passes(kUntie + 0.5f))
            TellBall();
        if (passes(kToss))
            TossPebbles();
        if (passes(kHoldStill))
            HoldStill();
        if (passes(kHoldStill + kHoldFor))
            LetGo();
        // The remainder falls only when the clock crosses a multiple of kGustEvery: from 1.49 to
        // 1.51 s it goes from 1.49 to 0.01. Gust is thus called at about 1.5, 3.0, 4.5 s and so
        // on.
        if (std::fmod(mfTime, kGustEvery) < std::fmod(fBefore, kGustEvery))
            Gust();
        // Comes after the toss, so the pebbles' objects are placed in the very frame in which
        // their particles are made.
        if (mhPebbles != kSoftBodyHandleInvalid)
            FollowPebbles();
    }

    /// Lifts one long edge and then the other, so that the hammock rocks from side to side.
    void Push()
    {
        // The side flips before it is used, so from its initial 1 the first call takes the last
        // row, particles 37 to 43. The first and last columns are left out, since the pinned
        // corners are there.
        mfPushSide = -mfPushSide;
        const u32 uiRow = mfPushSide > 0.0f ? 0 : kRows - 1;
        for (u32 uiColumn = 1; uiColumn + 1 < kColumns; ++uiColumn) {
            const u32 uiParticle = uiRow * kColumns + uiColumn;
            // A change of velocity of 0.6 m/s upwards, whatever the particle weighs.
            const float fMass = gpAPISoftBody->ParticleGetMass(mhCloth, uiParticle);
            // An impulse is mass times change of velocity, so multiplying by the particle's own
            // mass gives each the same speed, even if the weave is made heavier or lighter.
            gpAPISoftBody->ParticleApplyImpulse(mhCloth, uiParticle, kvAxisY * (0.6f * fMass));
        }
    }

    // Looks at every particle, not just the middle, since a rocking cloth may hang lowest
    // elsewhere.
    [[nodiscard]] float LowestPoint() const
    {
        std::vector<BUVector3> positions(gpAPISoftBody->SpringSysGetNbParticles(mhCloth));
        gpAPISoftBody->GetParticlePositions(mhCloth, positions.data());
        float fLowest = kfFloatMax;
        for (const BUVector3& vPosition : positions)
            fLowest = std::min(fLowest, vPosition.y);
        return fLowest;
    }

    void TellSwing()
    {
        // The depth told below is measured from the first end alone, so it holds for both posts
        // when they are level.
        SBSpringParticleInfo middle{};
        gpAPISoftBody->SpringSysGetParticleInfo(mhCloth, kMiddle, &middle);
        char szLine[160];
        std::snprintf(szLine, sizeof(szLine),
                      "The hammock rocks with the ball tied into it, %.2f m below its posts at "
                      "the lowest, its middle at %.2f m/s.",
                      mvEnd0.y - LowestPoint(), middle.vVelocity.Length());
        Say(szLine);
    }

    /// The particle that held the ball is left at rest, so that the cloth does not spring away.
    void UntieBall()
    {
        if (!mbTied)
            return;
        gpAPISoftBody->ParticleRemoveChild(mhCloth, BallTie());
        mbTied = false;
        // Let go, the ball drops through the weave, which no longer makes way for it.
        gpAPISoftBody->SpringSysRemoveCollisionObjFlags(mhCloth, kType_World);
        SBSpringParticleInfo middle{};
        gpAPISoftBody->SpringSysGetParticleInfo(mhCloth, kMiddle, &middle);
        // Velocity and previous position are reset together, so that neither carries the motion
        // the particle had with the ball. The particle stays where it is.
        middle.vPreviousPosition = middle.vPosition;
        middle.vVelocity = kvZero;
        gpAPISoftBody->SpringSysSetParticleInfo(mhCloth, kMiddle, &middle);
    }

    void TellBall()
    {
        // The height is that of the ball's bottom, with the floor taken to be at y = 0. The ball
        // counts as lying in the hammock while its centre is more than 0.22 + 0.3 = 0.52 m up.
        BUVector3 vBall{};
        gpAPIGameObj->GetPos(mhBall, nullptr, nullptr, nullptr, nullptr, &vBall);
        char szLine[160];
        std::snprintf(
            szLine, sizeof(szLine),
            "Untied, the ball %s, %.2f m above the floor; the weave meets bodies of "
            "types %#llx.",
            vBall.y - kBall > 0.3f ? "lies in the hammock" : "has rolled out of the hammock",
            vBall.y - kBall,
            static_cast<unsigned long long>(gpAPISoftBody->SpringSysGetCollisionObjFlags(mhCloth)));
        Say(szLine);
    }

    /// Three pebbles of a system of free particles, flung from under the ball.
    void TossPebbles()
    {
        mhPebbles = gpAPISoftBody->SpringSysCreate(kSBSpringSystemType_Generic, nullptr,
                                                   kSBCreationFlag_None);
        if (mhPebbles == kSoftBodyHandleInvalid)
            return;
        // A generic system is created without a description of its particles, so their number has
        // to be set before their positions, masses and impulses can be.
        gpAPISoftBody->SpringSysSetNbParticles(mhPebbles, mhPebbleObjs.size());
        std::array<SBSpringParticleInfo, 3> start{};
        std::vector<BUVector3> cloth(gpAPISoftBody->SpringSysGetNbParticles(mhCloth));
        gpAPISoftBody->GetParticlePositions(mhCloth, cloth.data());
        // Starts 0.07 + 0.03 = 0.1 m above the cloth's middle, a pebble's radius and the cloth's
        // margin, so that the pebbles do not begin inside the weave. All three share this point,
        // and only their throws part them.
        const BUVector3 vFrom = cloth[kMiddle] + kvAxisY * (kPebble + kMargin);
        for (u32 i = 0; i < start.size(); ++i)
            start[i] = {vFrom, vFrom, kvZero};
        gpAPISoftBody->SpringSysSetParticlesInfo(mhPebbles, start.data());
        gpAPISoftBody->SpringSysAddCollisionEnvFlags(mhPebbles, kType_World);
        gpAPISoftBody->SpringSysAddCollisionObjFlags(mhPebbles, kType_World);
        gpAPISoftBody->SpringSysAddDisableCollisionFlags(mhPebbles, kType_Ghost);
        gpAPISoftBody->SpringSysSetCollisionMargin(mhPebbles, kPebble);
        SBSpringSystemParams params;
        gpAPISoftBody->SpringSysGetParams(mhPebbles, params);
        params.fDamping = 0.01f;
        gpAPISoftBody->SpringSysSetParams(mhPebbles, params);

        // Up and out, one each way: p = m·v.
        const BUVector3 vAlong = Normalized(mvEnd1 - mvEnd0);
        // Of unit length when the posts are level, so that the factors below are speeds in m/s.
        const BUVector3 vAcross = Cross(vAlong, kvAxisY);
        const std::array<BUVector3, 3> throws = {vAcross * 0.5f + kvAxisY * 2.0f,
                                                 vAcross * -0.4f + vAlong * 0.5f + kvAxisY * 2.2f,
                                                 vAcross * -0.3f - vAlong * 0.6f + kvAxisY * 2.1f};
        for (u32 i = 0; i < throws.size(); ++i) {
            // The mass is set before the impulse that is worked out from it: the first pebble's
            // upward part is 0.05 kg * 2.0 m/s = 0.1 kg m/s.
            gpAPISoftBody->ParticleSetMass(mhPebbles, i, kPebbleMass);
            gpAPISoftBody->ParticleApplyImpulse(
                mhPebbles, i, throws[i] * gpAPISoftBody->ParticleGetMass(mhPebbles, i));
        }
        Say("The hammock tosses three pebbles out onto the board.");
    }

    /// The pebbles' objects go where their particles are; once all three lie still, they sleep.
    void FollowPebbles()
    {
        std::array<BUVector3, 3> positions{};
        // Unless exactly three positions come back, the objects stay where they were rather than
        // jump to the zeros in the array.
        if (gpAPISoftBody->GetParticlePositions(mhPebbles, positions.data()) != positions.size())
            return;
        for (u32 i = 0; i < positions.size(); ++i)
            gpAPIGameObj->SetPos(mhPebbleObjs[i], nullptr, nullptr, nullptr, &positions[i]);
        // The objects are placed before this test, so they go on following their particles after
        // the report. The half second after the toss keeps pebbles that have yet to get going from
        // being taken for lying still.
        if (mbPebblesTold || mfTime < kToss + 0.5f)
            return;
        std::array<SBSpringParticleInfo, 3> pebbles{};
        gpAPISoftBody->SpringSysGetParticlesInfo(mhPebbles, pebbles.data());
        float fHighest = 0.0f;
        for (const SBSpringParticleInfo& pebble : pebbles) {
            // The squared length spares a root: 0.01 stands for a speed of 0.1 m/s. One pebble
            // that is faster puts the whole check off to the next frame.
            if (pebble.vVelocity.SqrLength() > 0.01f)
                return;
            fHighest = std::max(fHighest, pebble.vPosition.y);
        }
        // Asleep on the board, they need neither ghosts kept out nor the ground about them
        // gathered.
        gpAPISoftBody->SpringSysRemoveDisableCollisionFlags(mhPebbles, kType_Ghost);
        gpAPISoftBody->SpringSysRemoveCollisionEnvFlags(mhPebbles, kType_World);
        gpAPISoftBody->SetActivationState(mhPebbles, kPSActivationState_Sleeping);
        mbPebblesTold = true;
        char szLine[160];
        std::snprintf(szLine, sizeof(szLine),
                      "The pebbles lie still on the board, %.2f m up at the most, and %s.",
                      fHighest,
                      gpAPISoftBody->GetActivationState(mhPebbles) == kPSActivationState_Sleeping
                          ? "sleep"
                          : "stay awake");
        Say(szLine);
    }

    /// For a second every soft body and every wind stops; the towel is smoothed out meanwhile.
    void HoldStill()
    {
        gpAPISoftBody->PauseAllSoftBodies(true);
        gpAPIPhysic->PauseGlobalWind(true);
        // Kept for LetGo to compare with. The clock runs on in Sway meanwhile, which is how the
        // pause comes to its end.
        gpAPISoftBody->SpringSysGetParticleInfo(mhCloth, kMiddle, &mHeld);
        if (mhTowel != kSoftBodyHandleInvalid)
            gpAPISoftBody->ResetDynamicMesh(mhTowel);
    }

    void LetGo()
    {
        SBSpringParticleInfo now{};
        // Read before the pause is lifted, so that no movement after it gets into the distance
        // told.
        gpAPISoftBody->SpringSysGetParticleInfo(mhCloth, kMiddle, &now);
        gpAPISoftBody->PauseAllSoftBodies(false);
        gpAPIPhysic->PauseGlobalWind(false);
        char szLine[160];
        std::snprintf(szLine, sizeof(szLine),
                      "Everything soft held still for %.1f s: the hammock's middle moved %.3f m.",
                      kHoldFor, (now.vPosition - mHeld.vPosition).Length());
        Say(szLine);
    }

    /// Gusts come and go; each one that comes blows a little harder than the last.
    void Gust()
    {
        if (muiGust == kWindIDNone)
            return;
        // The wind blows from the start, so the first call, at 1.5 s, stills it and the second, at
        // 3.0 s, brings it back. ForceMax rises only on the calls that bring it back: 1.5, 2.0,
        // 2.5, then 3.0, where it stays.
        mbGusting = !mbGusting;
        if (mbGusting) {
            PSWindParams gust;
            gpAPIPhysic->WindParamsGet(muiGust, gust);
            gust.ForceMax = std::min(gust.ForceMax + 0.5f, 3.0f);
            gpAPIPhysic->WindParamsSet(muiGust, gust);
        }
        gpAPIPhysic->WindPause(muiGust, !mbGusting);
        // The fourth call is the second that starts a gust, so the force told is 2.5. The count
        // goes on rising, and the line is said once.
        if (++muiGusts == 4) {
            PSWindParams gust;
            gpAPIPhysic->WindParamsGet(muiGust, gust);
            char szLine[120];
            std::snprintf(szLine, sizeof(szLine),
                          "The towel flaps in gusts that now blow up to %.1f.", gust.ForceMax);
            Say(szLine);
        }
    }

    BUVector3 mvEnd0{}, mvEnd1{};
    float mfHalfWidth = 0.0f;
    bool mbPlaced = false;
    SoftBodyHandle mhCloth = kSoftBodyHandleInvalid;
    SoftBodyHandle mhPebbles = kSoftBodyHandleInvalid;
    SoftBodyHandle mhTowel = kSoftBodyHandleInvalid;
    u32 muiGust = kWindIDNone;
    GameObjHandle mhBall = kGameObjHandleInvalid;
    std::array<GameObjHandle, 3> mhPebbleObjs{};
    bool mbTied = false;
    bool mbPebblesTold = false;
    bool mbGusting = true;
    u32 muiGusts = 0;
    // Seconds of Sway's updates since the cloth was made; every time above is measured on this
    // clock.
    float mfTime = 0.0f;
    float mfPushSide = 1.0f;
    // The middle particle as HoldStill found it; it means something only from then on.
    SBSpringParticleInfo mHeld{};
};

} // namespace

LOGIC_CLASS(Hammock);
