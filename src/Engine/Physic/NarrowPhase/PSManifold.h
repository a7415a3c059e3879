#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Math/BUVector3.h"

#include <span>

class PSRigidBody;
struct PSEnvColMaterial;
struct PSEnvMapColTri;

/// One contact. It is kept in both bodies' own spaces, so that it moves with them.
struct PSManifoldPoint {
    BU_POOLED(PSManifoldPoint, 16, 256, 64, kMemoryHeap_Main);

    /// The id of the environment's side of a contact, and of both sides in a query.
    static constexpr u16 kNoPrim = 0xFFFF;

    BUVector3 mLocalPoint0{0.0f};
    BUVector3 mLocalPoint1{0.0f};
    BUVector3 mWorldPoint0{0.0f}; ///< mWorldPoint1 + mNormal * mfDistance
    BUVector3 mWorldPoint1{0.0f};
    BUVector3 mNormal{0.0f}; ///< From body 1 to body 0.
    float mfDistance = 0.0f; ///< Negative while the bodies overlap.
    float mfCombinedFriction = 0.0f;
    float mfCombinedRestitution = 0.0f;
    float mfAppliedImpulseOnPt = 0.0f; ///< Along the normal; the solver starts from it next step.
    u32 muiLifetime = 0;               ///< In refreshes.
    BUVector3 mLateralFrictionDir1{0.0f, 1.0f, 0.0f};
    BUVector3 mLateralFrictionDir2{0.0f, 1.0f, 0.0f};
    u16 mObj0PrimId = kNoPrim;
    u16 mObj1PrimId = kNoPrim;
    PSEnvMapColTri* mpEnvPrim = nullptr;       ///< Only for a contact with a triangle.
    PSEnvColMaterial* mpColMaterial = nullptr; ///< Only for a contact with the environment.
};

/// The contacts between two bodies, or a body and the environment, kept from step to step: at most
/// four, chosen to be deep and far apart. Owned by the manifold manager; main thread only.
///
/// A query keeps one without bodies on its stack, and names its primitives kPrimIdNone. Its points
/// are only collected: they are not merged or announced, and their local space is the world.
class PSManifold {
public:
    BU_POOLED(PSManifold, 16, 256, 128, kMemoryHeap_Main);

    static constexpr u32 kMaxPoints = 4;

    /// In `muiEnvSlot`: the manifold is not one of a body's environment manifolds.
    static constexpr u8 kNoEnvSlot = 0xFF;

    PSManifold() = default;
    PSManifold(const PSManifold&) = delete;
    PSManifold& operator=(const PSManifold&) = delete;
    virtual ~PSManifold();

    /// Offers a contact between two primitives, as a pair test found it. `bSwapped` says that the
    /// test's first shape was body 1's. Returns false if the contact is ignored.
    bool AddContactPoint(const BUVector3& vNormal, const BUVector3& vPointInWorld1, float fDepth,
                         bool bSwapped, u32 uiMyPrimId, u32 uiObjPrimId,
                         PSEnvMapColTri* pTriangle = nullptr);

    /// Announces a contact between primitives that do not push each other, and keeps nothing.
    void SendNoContactResponseNotification(const BUVector3& vNormal,
                                           const BUVector3& vPointInWorld1, float fDepth,
                                           bool bSwapped, u32 uiMyPrimId, u32 uiObjPrimId);

    /// The point into which the caller is to write a contact with the environment, or null if that
    /// contact adds nothing. `vLocalPoint` is in body 0's space.
    [[nodiscard]] PSManifoldPoint* GetNewEnvContactPoint(const BUVector3& vLocalPoint,
                                                         const BUVector3& vNormal, float fDepth);

    /// The nearest point within the threshold of a new one, or -1.
    [[nodiscard]] int GetNewContactPointIndex(const PSManifoldPoint& point) const;

    /// Appends a point, or overwrites the one that SortContactPoints gives up.
    void AddNewContactPoint(const PSManifoldPoint& point);

    /// Overwrites a point but keeps its age and its impulse.
    void ReplaceContactPoint(const PSManifoldPoint& point, int iIndex);

    /// Which of four points to give up for a new one: not the deepest, and leaving the most area.
    [[nodiscard]] int SortContactPoints(const PSManifoldPoint& point) const;

    /// Moves the last point into the gap.
    void RemoveContactPoint(int iIndex);

    template <class Predicate>
    void RemoveContactPointsIf(Predicate shouldRemove)
    {
        // Backwards, so that the point which fills a gap has had its turn.
        for (int i = static_cast<int>(muiNbPointContacts) - 1; i >= 0; --i) {
            if (shouldRemove(*mpContactPoints[i]))
                RemoveContactPoint(i);
        }
    }

    /// Moves the points with their bodies, and removes those that have parted or slid apart.
    void RefreshContactPoints();

    /// These remove the points of primitives that moved with their bones: body 0's, or either's.
    void RefreshEnvCacheFromMovedPrimitives();
    void RefreshCacheFromMovedPrimitives();

    /// Tells body 0 how deep it is in the environment.
    void RefreshEnvDepth();

    /// Tells a body how deep it is in the other, if that counts as environment.
    void RefreshEnvPriorityDepth();

    /// Between body 0 and a material, or without one body 1.
    [[nodiscard]] float CalculateCombinedFriction(const PSEnvColMaterial* pMaterial) const;
    [[nodiscard]] float CalculateCombinedRestitution(const PSEnvColMaterial* pMaterial) const;

    /// Removes the points of a primitive, on either side.
    void RefreshEnvCache(u32 uiPrimId);

    /// Removes the points whose material was changed.
    void RemoveOldContactPoints();

    /// The point whose normal opposes a direction most; 0 if there is none.
    [[nodiscard]] u32 GetBestContactPoint(const BUVector3& vUp) const;

    /// Only the contact that begins a touch is announced.
    [[nodiscard]] bool NeedNotifications() const { return muiNbPointContacts == 0; }

    [[nodiscard]] std::span<PSManifoldPoint* const> GetPoints() const
    {
        return {mpContactPoints, muiNbPointContacts};
    }

    [[nodiscard]] PSManifold* GetNext() const { return mpNext; }
    [[nodiscard]] PSManifold* GetPrev() const { return mpPrev; }
    void SetNext(PSManifold* pNext) { mpNext = pNext; }
    void SetPrev(PSManifold* pPrev) { mpPrev = pPrev; }

    PSRigidBody* mpBody0 = nullptr;
    PSRigidBody* mpBody1 = nullptr;
    PSManifold* mpNext = nullptr;
    PSManifold* mpPrev = nullptr;
    u32 muiNbPointContacts = 0;
    float mfContactThreshold = 0.0f;           ///< The largest gap at which a point is kept.
    float mfContactProcessingThreshold = 0.0f; ///< The largest gap that the solver looks at.

    /// Its index among body 0's environment manifolds, which keeps a bit for each that holds
    /// points; or kNoEnvSlot.
    u8 muiEnvSlot = kNoEnvSlot;
    PSManifoldPoint* mpContactPoints[kMaxPoints] = {};

private:
    PSManifoldPoint* AppendPoint();

    /// Tells body 0 whether this environment manifold now holds points.
    void NoteHoldsPoints(bool bHolds) const;

    // What depends on the bodies.

    /// Completes a point from its world points. Returns false if the two bodies ignore each other.
    bool AttachToBodies(PSManifoldPoint& point) const;
    void SendNotifications(const PSManifoldPoint& point);
    void FillAndSendMessage(const PSManifoldPoint& point, bool bToBody1, bool bSentByMyPrim) const;
};
