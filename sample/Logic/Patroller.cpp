#include "API/APICurve.h"
#include "API/APIGameObj.h"
#include "API/APIGraph.h"
#include "API/APIParamBlock.h"
#include "API/APIResource.h"
#include "API/APIUtil.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "Logic/LogicClass.h"

#include <cstdio>

namespace {

/// Walks a round of posts along the paths of a graph, choosing at each post one of the paths that
/// leave it by chance, and preferring a post not yet seen in this round. A leg's pace comes from a
/// curve of the fraction of the way gone against the seconds spent, and it leans into its stride
/// as the curve steepens; the curve's last node says how long it rests at a post, timed by a timer
/// of its own, where it turns to look the way that the post faces. It says each post that it
/// reaches. Its arguments: the graph's and the curve's name CRCs, and the name CRC of the post
/// where it starts.
class Patroller final : public BaseObject {
public:
    explicit Patroller(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader patrol = ReadParams(pArgs, "Patrol"_crc);
        muiGraph = patrol.U32();
        muiPace = patrol.U32();
        muiFirstPost = patrol.U32();
        SetStateFn(kState_Resting, StateFn(&Patroller::Rest), StateFn(&Patroller::Find));
        SetStateFn(kState_Walking, StateFn(&Patroller::Walk));
        SetNextState(kState_Resting);
    }

    ~Patroller() override
    {
        if (muiRestTimer)
            gpAPIGameObj->TimerKill(muiRestTimer);
    }

private:
    enum States_e : u32 { kState_Resting, kState_Walking, kState_Count };

    static constexpr u32 kMaxPosts = 32;
    static constexpr u32 kRestTag = 1;
    static constexpr float kLeanPerSpeed = 0.12f; ///< Of up towards ahead, per metre a second.

    void Find(u32)
    {
        if (mhGraph != kGameObjHandleInvalid)
            return; // Back from a leg.
        mhGraph = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Graph, muiGraph);
        mhPace = gpAPIResource->GetResourceHandleByCRC(kCMResourceType_Curve, muiPace);
        mpPosts = gpAPIGraph->GetNodes(mhGraph, nullptr);
        muiPosts = BUMin(gpAPIGraph->GetNodeCount(mhGraph, nullptr), kMaxPosts);
        muiAt = gpAPIGraph->FindNodeIndexFromCRC(mhGraph, nullptr, muiFirstPost);
        if (!mpPosts || muiAt >= muiPosts || gpAPICurve->GetSamplesCount(mhPace) < 2)
            return;

        gpAPICurve->GetRange(mhPace, mfFirstX, mfLastX);
        BUVector2 vEnd{};
        gpAPICurve->GetSample(mhPace, gpAPICurve->GetSamplesCount(mhPace) - 1, vEnd);
        mfWhole = vEnd.y;
        const u32 uiNodes = gpAPICurve->GetNodesCount(mhPace);
        if (const BaseArgs* pRest =
                uiNodes ? gpAPICurve->GetNodeData(mhPace, uiNodes - 1) : nullptr)
            mfRest = ReadParams(pRest, "Rest"_crc).F32();
        if (mfWhole <= 0.0f || mfLastX <= mfFirstX)
            return;

        // Every path leaves some post: count those that the round can take.
        const GOGraphLink* pPaths = gpAPIGraph->GetLinks(mhGraph, nullptr);
        const u32 uiPaths = gpAPIGraph->GetLinkCount(mhGraph, nullptr);
        u32 uiUsable = 0;
        for (u32 i = 0; pPaths && i < uiPaths; ++i)
            uiUsable += Index(pPaths[i].pToNode) < muiPosts ? 1 : 0;
        Tell("The patroller keeps a round of %u posts and %u paths; a leg takes %.1f s, "
             "half its way gone at %.0f%% of the time, and it rests %.1f s at each post.\n",
             muiPosts, uiUsable, mfLastX - mfFirstX, HalfwayTime() * 100.0f, mfRest);

        gpAPIUtil->MemSet(mVisited, 0, sizeof(mVisited));
        mVisited[muiAt] = 1;
        muiRestTimer = gpAPIGameObj->TimerCreate(kGameObjHandleCurrent, nullptr, kRestTag);
        gpAPIGameObj->TimerStart(muiRestTimer);
        gpAPIGraph->GetNodePos(mhGraph, nullptr, muiAt, nullptr, nullptr, nullptr, &mvFrom);
        gpAPIGameObj->SetPosAt(kGameObjHandleCurrent, nullptr, &kvAxisY, &kvAxisZ, &mvFrom);
        mbReady = true;
    }

    /// The fraction of a leg's time by which half the way is gone, found by halving.
    float HalfwayTime() const
    {
        float fLow = 0.0f, fHigh = 1.0f;
        for (u32 i = 0; i < 20; ++i) {
            const float fMid = 0.5f * (fLow + fHigh);
            (gpAPICurve->GetYFromXPercent(mhPace, fMid) < 0.5f * mfWhole ? fLow : fHigh) = fMid;
        }
        return 0.5f * (fLow + fHigh);
    }

    u32 Index(const GOGraphNode* pPost) const
    {
        return pPost >= mpPosts && pPost < mpPosts + muiPosts ? static_cast<u32>(pPost - mpPosts)
                                                              : kMaxPosts;
    }

    /// Faces the way the post looks out until its rest is over, then sets off.
    void Rest(float)
    {
        if (!mbReady)
            return;
        BUVector3 vLook{};
        gpAPIGraph->GetNodePos(mhGraph, nullptr, muiAt, nullptr, nullptr, &vLook, nullptr);
        gpAPIGameObj->SetPosAt(kGameObjHandleCurrent, nullptr, &kvAxisY, &vLook, &mvFrom);
        if (gpAPIGameObj->TimerGetTime(muiRestTimer) < mfRest || !ChooseNext())
            return;
        gpAPIGameObj->TimerReset(muiRestTimer);
        SetNextState(kState_Walking);
    }

    /// One of the paths that leave this post, by chance: among those to posts not yet seen in
    /// this round, if there are any.
    bool ChooseNext()
    {
        const GOGraphNode* pPost = gpAPIGraph->GetNode(mhGraph, nullptr, muiAt);
        if (!pPost || pPost->uiLinkCount == 0)
            return false;
        u32 uiChoices[kMaxPosts];
        u32 uiCount = 0;
        for (const bool bFreshOnly : {true, false}) {
            for (u32 i = 0; i < pPost->uiLinkCount && uiCount < kMaxPosts; ++i) {
                const u32 uiTo = Index(pPost->pLinks[i].pToNode);
                if (uiTo < muiPosts && (!bFreshOnly || !mVisited[uiTo]))
                    uiChoices[uiCount++] = uiTo;
            }
            if (uiCount)
                break;
        }
        if (uiCount == 0)
            return false;
        muiTo = uiChoices[static_cast<u32>(gpAPIUtil->Rand()) % uiCount];
        gpAPIGraph->GetNodePos(mhGraph, nullptr, muiTo, nullptr, nullptr, nullptr, &mvTo);
        mfTime = 0.0f;
        return true;
    }

    void Walk(float fDeltaT)
    {
        mfTime = BUMin(mfTime + fDeltaT, mfLastX - mfFirstX);
        const float fX = mfFirstX + mfTime;
        const float fGone = gpAPICurve->GetYFromXAbs(mhPace, fX) / mfWhole;
        const BUVector3 vLeg = mvTo - mvFrom;
        const float fLength = Length(vLeg);
        const BUVector3 vAhead = fLength > 1e-4f ? vLeg * (1.0f / fLength) : kvAxisZ;
        BUVector2 vSlope{};
        gpAPICurve->GetTangentFromXAbs(mhPace, fX, vSlope);
        const float fSpeed = vSlope.x > 1e-6f ? vSlope.y / vSlope.x * fLength / mfWhole : 0.0f;
        const BUVector3 vUp = kvAxisY + vAhead * (kLeanPerSpeed * fSpeed);
        const BUVector3 vPlace = mvFrom + vLeg * fGone;
        gpAPIGameObj->SetPosAt(kGameObjHandleCurrent, nullptr, &vUp, &vAhead, &vPlace);
        if (mfTime < mfLastX - mfFirstX)
            return;
        Arrive();
        SetNextState(kState_Resting);
    }

    void Arrive()
    {
        muiAt = muiTo;
        mvFrom = mvTo;
        gpAPIGameObj->TimerStart(muiRestTimer);
        const GOGraphNode* pPost = gpAPIGraph->GetNode(mhGraph, nullptr, muiAt);
        Tell("The patroller has reached post %u at (%.2f, %.2f).\n",
             pPost ? pPost->uiCustomValue : 0, mvFrom.x, mvFrom.z);
        mVisited[muiAt] = 1;
        bool bAll = true;
        for (u32 i = 0; i < muiPosts; ++i)
            bAll = bAll && mVisited[i];
        if (bAll) {
            gpAPIUtil->MemSet(mVisited, 0, sizeof(mVisited));
            mVisited[muiAt] = 1;
            Tell("The patroller has seen every post and begins a new round.\n");
        }
    }

    u32 muiGraph = 0, muiPace = 0, muiFirstPost = 0;
    GameObjHandle mhGraph = kGameObjHandleInvalid;
    ResourceHandle mhPace{};
    GOGraphNode* mpPosts = nullptr;
    u32 muiPosts = 0;
    u32 muiAt = 0, muiTo = 0;
    bool mbReady = false;
    u32 muiRestTimer = 0;
    float mfFirstX = 0.0f, mfLastX = 0.0f, mfWhole = 0.0f, mfRest = 0.0f, mfTime = 0.0f;
    BUVector3 mvFrom{}, mvTo{};
    u8 mVisited[kMaxPosts] = {};
};

} // namespace

LOGIC_CLASS(Patroller);
