#pragma once

#include "BaseUtils/Containers/BUArray.h"
#include "Engine/Physic/Solver/PSResolveQuad.h"
#include "Engine/Physic/Solver/PSSolverConstraint.h"

class PSConstraint;
class PSManifold;
class PSRigidBody;
struct PSManifoldPoint;
struct PSSortedManifold;

/// The changes that the solver has so far found for one body.
struct PSSolverBody {
    void WriteBackVelocity() const;

    /// Also moves the body out of what it overlaps.
    void WriteBackVelocity(float fDeltaT) const;

    PSSolverVelocity mDeltaVelocity{};
    PSSolverVelocity mPushVelocity{}; ///< Moves the body in this step only.
    float mfAngularFactor = 1.0f;
    float mfInverseMass = 0.0f;
    PSRigidBody* mpBody = nullptr; ///< Null for the one that stands for everything immovable.
    float mfUpperLimit = 0.0f;     ///< The largest impulse of one of its contacts.
};

/// Resolves the contacts and joints of an island by sequential impulses: it satisfies one row after
/// another, over and over, until nothing changes. Only the contacts' impulses outlast a call.
///
/// Islands share no body that may move, so several of them can be solved at once: four with row j
/// of each in one lane of the same vector sums, or two with their rows taken in turns. Each keeps
/// its own order, and so its own result to the bit, while the processor works on them all at once.
/// An island whose rows are made without outside code (no joint, no contact module) may therefore
/// wait for the next ones, up to four; Flush solves what waits.
///
/// Owned by the collision world; runs within the step. Contact modules may run logic from here.
class PSConstraintSolver {
public:
    /// Makes the island's rows, and solves it, or leaves it for the next call or Flush.
    void SolveGroup(std::span<const PSSortedManifold> manifolds,
                    std::span<PSConstraint* const> joints, float fDeltaT, bool bNoWarmStart);

    /// Solves the islands that wait, if any, and writes their results back. Call it before
    /// anything reads the bodies or the contacts' impulses.
    void Flush();

    /// Asks the processor to fetch what making the rows of the next manifolds reads: the
    /// manifolds, their points and their bodies; and the manifolds after those. Changes nothing.
    /// Called with the manifolds of the islands still to come while one island is solved, so
    /// that the next one's data is at hand when its turn comes.
    static void PrefetchAhead(std::span<const PSSortedManifold> toCome);

    u32 muiNbIterations = 10;

    /// Parts overlapping bodies in a pass of its own, so that they gain no speed from it.
    bool mbUseSplitImpulse = true;

    /// Solves four waiting groups with row j of each in the lanes of one vector; off, as two pairs
    /// side by side. The results are the same bits either way, which a test holds them to.
    bool mbFourWide = true;
    /// The four-wide rows in plain vector code, as on hosts without SSE2, for the same test.
    bool mbFourWidePlain = false;

    /// The rows and bodies of one island.
    struct Group {
        BUArray<PSSolverConstraint> mpNonContactConstraints{128, 128};
        BUArray<PSSolverBody> mpSolverBodies{512, 64};

        // Laid out for the passes: the joints' rows copied while the passes run, the contacts'
        // and friction's made so.
        BUArray<PSSolverLaneRow> mpLaneNonContacts{128, 128};
        BUArray<PSSolverLaneRow> mpLaneContacts{128, 128};
        BUArray<PSManifoldPoint*> mpContactPoints{128, 128}; ///< Of each contact row.
        BUArray<PSSolverLaneRow> mpLaneFrictions{128, 128};  ///< One for each contact.
        BUArray<PSSolverLaneVelocity> mpLaneDeltaVelocities{512, 64};
        BUArray<PSSolverLaneVelocity> mpLanePushVelocities{512, 64};

        /// Each point counts for all the points of its manifold.
        u32 muiNbContactPoints = 0;
        float mfDeltaT = 0.0f;
        bool mbChanged = false; ///< In the pass under way.
    };

    /// Solves one to four groups of rows made, each by its own passes, and leaves the bodies'
    /// changes in their PSSolverBody and the contacts' impulses in their rows.
    void IterateOnGroups(std::span<Group* const> groups);

private:
    struct Side;

    [[nodiscard]] static bool RunsOutsideCode(std::span<const PSSortedManifold> manifolds,
                                              std::span<PSConstraint* const> joints);
    [[nodiscard]] static bool SharesBodies(std::span<const PSSortedManifold> manifolds);

    s16 GetSolverBodyId(PSRigidBody& body);
    [[nodiscard]] Side MakeSide(const PSRigidBody& body, s16 iId, bool bImmovable) const;
    [[nodiscard]] Side MakeJointSide(const PSRigidBody& body, s16 iId) const;
    [[nodiscard]] float GetImpulseCap(s16 iId0, s16 iId1) const;

    // Making the rows, in the group that mpBuilding names.

    void InitConstraint(PSConstraint& joint, float fDeltaT);
    void InitManifold(PSManifold& manifold, float fDeltaT, float fWarmFactor);
    void AddContactConstraint(PSManifoldPoint& point, const Side& side0, const Side& side1,
                              float fCorrectionRate, float fWarmFactor);

    // Solving them: one group, two side by side, or four in lanes. The passes note in each group
    // whether they changed anything.

    [[nodiscard]] u32 GetIterationCap(const Group& group) const;
    static void ResolveVelocities(std::span<Group* const> groups);
    static void ResolvePenetrations(std::span<Group* const> groups);
    void LoadLanes(Group& group) const;
    static void StoreLanes(Group& group);
    void FinishGroup(Group& group);

    // Four groups in lanes: the first muiNbQuadRows contacts and friction rows of each, laid out
    // four-wide for as long as all four run; the rest of each group's rows take the paths above.

    [[nodiscard]] bool LoadQuad(std::span<Group* const, 4> groups);
    void StoreQuad(std::span<Group* const, 4> groups, bool bImpulses, bool bPushes);
    void ResolveQuadVelocities(std::span<Group* const, 4> groups);
    void ResolveQuadPenetrations(std::span<Group* const, 4> groups);

    static constexpr u32 kMaxWaiting = 3;

    Group mGroups[kMaxWaiting + 1];
    Group* mpBuilding = &mGroups[0];
    Group* mpWaiting[kMaxWaiting] = {}; ///< Made, not yet solved.
    u32 muiNbWaiting = 0;

    BUArray<PSSolverQuadRow> mpQuadContacts{64, 64};
    BUArray<PSSolverQuadRow> mpQuadFrictions{64, 64};
    u32 muiNbQuadRows = 0;
};
