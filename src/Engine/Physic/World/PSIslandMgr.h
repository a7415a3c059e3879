#pragma once

#include "BaseUtils/Math/BUDisjointSet.h"

class PSCollidable;
class PSCollisionWorldBC;
class PSManifold;

struct PSSortedManifold {
    PSManifold* pManifold;
    u32 uiIslandTag;
};

struct PSManifoldCompareFunc {
    bool operator()(const PSSortedManifold& a, const PSSortedManifold& b) const
    {
        return a.uiIslandTag < b.uiIslandTag;
    }
};

/// Groups the bodies of a step into islands: those that overlap, or that joints or anchors tie
/// together. An island sleeps, wakes and is solved as one; static bodies join none.
///
/// Owned by the physics manager. Its elements are the frame's collidables, then its soft bodies;
/// an island's tag is the number of one of its members, and holds for one step.
class PSIslandMgr {
public:
    /// Finds the islands, and gives each member its island's tag.
    void BuildIslandsStart(PSCollisionWorldBC& world);

    /// Wakes them or puts them to sleep, and sorts the manifolds and the world's joints by them.
    void BuildIslandsEnd(PSCollisionWorldBC& world);

    BUDisjointSet mIslandSets;
    BUArray<PSSortedManifold> mSortedManifolds{1024, 256}; ///< Those that hold points.

private:
    void Unite(u16 uiTag0, u16 uiTag1);
    void FindUnionInPairs(const PSCollisionWorldBC& world);
    void FindUnionInConstraints(const PSCollisionWorldBC& world);
    void FindUnionInSoftBodiesConstraints(const PSCollisionWorldBC& world);
    void UpdatePhysicsObjects(const PSCollisionWorldBC& world);
    void UpdatePhysicsObjectActivationState(PSCollisionWorldBC& world);

    void FetchSortedManifold(const PSCollisionWorldBC& world);
    void FetchPairManifolds(PSCollidable& collidable);
    void AddManifolds(std::span<PSManifold* const> manifolds, u16 uiTag);
};
