#include "API/APIGameObj.h"
#include "API/APINavMesh.h"
#include "API/APIParamBlock.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "Logic/LogicClass.h"

#include <algorithm>
#include <cstdio>
#include <queue>
#include <vector>

namespace {

/// Walks over the navigation mesh under it to a goal, by the shortest way over the mesh's
/// triangles, and then back to where it began, and so on; it says where it is each time it gets
/// there. Its arguments: the goal, and the speed in metres a second.
class Wanderer final : public BaseObject {
public:
    explicit Wanderer(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader walk = ReadParams(pArgs, "Walk"_crc);
        mvTo = ReadVector3(walk);
        mfSpeed = walk.F32();
        SetStateFn(kState_Walking, StateFn(&Wanderer::Walk), StateFn(&Wanderer::Plan));
        SetNextState(kState_Walking);
    }

private:
    enum States_e : u32 { kState_Walking, kState_Count };

    static constexpr float kReach = 1.0f; ///< Metres from the mesh that a place may lie.

    /// The way from where it stands to its goal: the middles of the edges that it crosses, and
    /// the goal itself.
    void Plan(u32)
    {
        mWay.clear();
        muiNext = 0;
        gpAPIGameObj->GetPos(kGameObjHandleCurrent, nullptr, nullptr, nullptr, nullptr, &mvFrom);
        u32 uiMesh = kNavIndexNone, uiGoalMesh = kNavIndexNone;
        EnvironmentHandle hEnv{}, hGoalEnv{};
        const u32 uiStart =
            gpAPINavMesh->FindNavMeshNearestTriIdxFromPoint(mvFrom, kReach, hEnv, uiMesh);
        const u32 uiGoal =
            gpAPINavMesh->FindNavMeshNearestTriIdxFromPoint(mvTo, kReach, hGoalEnv, uiGoalMesh);
        if (uiStart == kNavIndexNone || uiGoal == kNavIndexNone || hEnv != hGoalEnv ||
            uiMesh != uiGoalMesh)
            return;
        const NMNavMeshTriInfos* pTris = gpAPINavMesh->GetTriangles(hEnv, uiMesh);
        const u32 uiCount = gpAPINavMesh->GetTriCount(hEnv, uiMesh);
        if (!pTris || uiStart >= uiCount || uiGoal >= uiCount)
            return;

        // A* over the triangles, from centre to centre.
        constexpr u32 kNone = kNavIndexNone;
        std::vector<float> cost(uiCount, kfFloatMax);
        std::vector<u32> from(uiCount, kNone);
        using Open = std::pair<float, u32>;
        std::priority_queue<Open, std::vector<Open>, std::greater<>> open;
        const auto Guess = [&](u32 uiTri) { return Length(pTris[uiTri].vCenter - mvTo); };
        cost[uiStart] = 0.0f;
        open.emplace(Guess(uiStart), uiStart);
        while (!open.empty()) {
            const auto [fGuess, uiTri] = open.top();
            open.pop();
            if (uiTri == uiGoal)
                break;
            if (fGuess > cost[uiTri] + Guess(uiTri) + 1e-4f)
                continue; // Met again by a shorter way since.
            for (u32 e = 0; e < 3; ++e) {
                const u32 uiNext = pTris[uiTri].puiNeighbors[e];
                if (uiNext > kNavMaxLocalNeighbor || uiNext >= uiCount)
                    continue;
                const float fCost = cost[uiTri] + pTris[uiTri].pfNeighborsDistance[e];
                if (fCost < cost[uiNext]) {
                    cost[uiNext] = fCost;
                    from[uiNext] = uiTri;
                    open.emplace(fCost + Guess(uiNext), uiNext);
                }
            }
        }
        if (uiGoal != uiStart && from[uiGoal] == kNone)
            return;

        for (u32 uiTri = uiGoal; uiTri != uiStart; uiTri = from[uiTri]) {
            const NMNavMeshTriInfos& back = pTris[from[uiTri]];
            for (u32 e = 0; e < 3; ++e) {
                if (back.puiNeighbors[e] == uiTri)
                    mWay.push_back((back.pvPoints[e] + back.pvPoints[(e + 1) % 3]) * 0.5f);
            }
        }
        std::reverse(mWay.begin(), mWay.end());
        mWay.push_back(mvTo);
    }

    void Walk(float fDeltaT)
    {
        if (muiNext == mWay.size())
            return;
        BUVector3 vPlace{};
        gpAPIGameObj->GetPos(kGameObjHandleCurrent, nullptr, nullptr, nullptr, nullptr, &vPlace);
        float fStep = mfSpeed * fDeltaT;
        BUVector3 vAhead{};
        while (muiNext < mWay.size()) {
            vAhead = mWay[muiNext] - vPlace;
            const float fLeft = Length(vAhead);
            if (fLeft > fStep) {
                vPlace += vAhead * (fStep / fLeft);
                break;
            }
            vPlace = mWay[muiNext++];
            fStep -= fLeft;
        }
        if (vAhead.SqrLength() > 1e-8f)
            mvFacing = vAhead;
        gpAPIGameObj->SetPosAt(kGameObjHandleCurrent, nullptr, &kvAxisY, &mvFacing, &vPlace);
        if (muiNext == mWay.size()) {
            // There: the way back is the next walk.
            Tell("The wanderer has reached (%.2f, %.2f).\n", vPlace.x, vPlace.z);
            std::swap(mvFrom, mvTo);
            Plan(0);
        }
    }

    BUVector3 mvFrom{}, mvTo{};
    BUVector3 mvFacing = kvAxisZ;
    float mfSpeed = 0.0f;
    std::vector<BUVector3> mWay;
    size_t muiNext = 0;
};

} // namespace

LOGIC_CLASS(Wanderer);
