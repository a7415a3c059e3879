#include "API/APIEngine.h"
#include "API/APIGameObj.h"
#include "API/APIMessages.h"
#include "API/APIParamBlock.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "Logic/LogicClass.h"

#include <cmath>
#include <cstdio>

namespace {

/// The pavilion's lamp, which walks from post to post along its package's route, a parameter
/// graph whose nodes say where the posts are and whose links how fast to go, in metres a second.
/// At each post it rests as long as the package's tree says for that post's name, and it swells
/// when the package's sequence says, in its own time, which its package's time scale sets. It
/// counts its visits to each post in the graph's nodes, which start from nothing with each load.
class PavilionLamp final : public BaseObject {
public:
    explicit PavilionLamp(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Walking, StateFn(&PavilionLamp::Walk), StateFn(&PavilionLamp::Start));
        SetStateFn(kState_Lost, StateFn(&PavilionLamp::Idle));
        SetNextState(kState_Walking);
    }

    ~PavilionLamp() override
    {
        if (mhGlow != kResourceHandleInvalid)
            gpAPIResource->UnloadDiscardableData(mhGlow);
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if (uiMessage != kMessage_ResourceLoadFailed || !pData ||
            *static_cast<ResourceHandle*>(pData) != mhGlow)
            return 0;
        Say("The pavilion's lamp has no sequence to swell by.");
        gpAPIResource->UnloadDiscardableData(mhGlow);
        mhGlow = kResourceHandleInvalid;
        return 1;
    }

private:
    enum States_e : u32 { kState_Walking, kState_Lost, kState_Count };
    static constexpr float kHeight = 0.6f; ///< Of its middle above the floor, in metres.

    void Start(u32)
    {
        mhRoute =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_ParamGraph, "PavilionRoute"_crc);
        mhRests =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_ParamTree, "PavilionRests"_crc);
        mhGlow =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_Sequence, "PavilionGlow"_crc);
        const u32 uiFirst = gpAPIResource->ParamGraphFindNodeIndexFromCRC(mhRoute, "North"_crc);
        mpAt = gpAPIResource->ParamGraphGetNode(mhRoute, uiFirst);
        const u32 uiNodes = gpAPIResource->ParamGraphGetNodeCount(mhRoute);
        const u32 uiLinks = gpAPIResource->ParamGraphGetLinkCount(mhRoute);
        const ParamGraphNode* pNodes = gpAPIResource->ParamGraphGetNodes(mhRoute);
        const ParamGraphLink* pLinks = gpAPIResource->ParamGraphGetLinks(mhRoute);
        // The sequence is kept in memory only while someone asks for it. Should its data not
        // come, the lamp hears of it and stays its own size.
        gpAPIResource->SetLoadErrorHandler(kGameObjHandleCurrent, nullptr);
        if (!gpAPIResource->LoadDiscardableData(mhGlow, kResDiscardablePriority_Medium))
            mhGlow = kResourceHandleInvalid;
        if (!mpAt || !pNodes || !pLinks || mpAt->uiLinkCount == 0 ||
            !gpAPIResource->GetParamTree(mhRests)) {
            Say("The pavilion's lamp finds no route.");
            SetNextState(kState_Lost);
            return;
        }
        // Every link leaves a node, so each node's links lie within the graph's.
        u32 uiLeaving = 0;
        for (u32 i = 0; i < uiNodes; ++i)
            uiLeaving += pNodes[i].uiLinkCount;
        mpNodes = pNodes;
        Tell("The pavilion's lamp walks %u posts on %u links (%u leaving them) from post "
             "%u; the first link goes from post %u to post %u.\n",
             uiNodes, uiLinks, uiLeaving, uiFirst, Index(pLinks[0].pFromNode),
             Index(pLinks[0].pToNode));
        mvFrom = Spot(*mpAt);
        Arrive();
    }

    void Walk(float fDeltaT)
    {
        mfClock += fDeltaT;
        if (mfRest > 0.0f) {
            mfRest -= fDeltaT;
        } else {
            const ParamGraphLink& link = mpAt->pLinks[0];
            const BUVector3 vTo = Spot(*link.pToNode);
            BUByteReader pace = ReadParams(link.pData, "Pace"_crc);
            const float fPace = pace.F32();
            const float fLeft = (vTo - mvFrom).Length();
            const float fStep = fPace * fDeltaT;
            if (fStep >= fLeft) {
                mvFrom = vTo;
                mpAt = link.pToNode;
                Arrive();
            } else {
                mvFrom = mvFrom + (vTo - mvFrom) * (fStep / fLeft);
            }
        }
        Place(Swell());
    }

    void Idle(float) {}

    /// At a post: counts the visit and looks up the rest in the tree.
    void Arrive()
    {
        ++mpAt->uiCustomValue;
        const u32 uiNode = gpAPIResource->ParamTreeFindNodeIndexFromCRC(mhRests, mpAt->uiCRC);
        const ParamTreeNode* pTree = gpAPIResource->GetParamTree(mhRests);
        mfRest = 0.0f;
        if (uiNode != kParamNodeIndexInvalid)
            mfRest = ReadParams(pTree[uiNode].pData, "Rest"_crc).F32();
        Tell("The pavilion's lamp reaches post %u in frame %u (visit %u) and rests %.2f s.\n",
             Index(mpAt), gpAPIEngine->GetFrameCount(), mpAt->uiCustomValue,
             static_cast<double>(mfRest));
    }

    /// The scale that the sequence's first track gives now: its block says how long a cycle is,
    /// each node's how much the lamp swells within it.
    [[nodiscard]] float Swell()
    {
        if (!mpSequence)
            mpSequence = gpAPIResource->SequenceGetData(mhGlow);
        if (!mpSequence || mpSequence->uiTrackCount == 0)
            return 1.0f;
        const SequenceTrack& track = mpSequence->pTracks[0];
        const float fCycle = ReadParams(track.pData, "Cycle"_crc).F32();
        const float fAt = fCycle > 0.0f ? std::fmod(mfClock, fCycle) : mfClock;
        for (u32 i = 0; i < track.uiNodeCount; ++i) {
            const SequenceNode& node = track.pNodes[i];
            if (fAt >= node.fStartTime && fAt < node.fEndTime)
                return ReadParams(node.pData, "Glow"_crc).F32();
        }
        return 1.0f;
    }

    void Place(float fScale) const
    {
        const BUVector3 vUp = kvAxisY * fScale, vAt = kvAxisZ * fScale, vRight = kvAxisX * fScale;
        gpAPIGameObj->SafeSetScaledPos(kGameObjHandleCurrent, nullptr, &vUp, &vAt, &vRight,
                                       &mvFrom);
    }

    [[nodiscard]] u32 Index(const ParamGraphNode* pNode) const
    {
        return static_cast<u32>(pNode - mpNodes);
    }

    static BUVector3 Spot(const ParamGraphNode& node)
    {
        BUByteReader in = ReadParams(node.pData, "Spot"_crc);
        const float fX = in.F32();
        const float fZ = in.F32();
        return {fX, kHeight, fZ};
    }

    ResourceHandle mhRoute = kResourceHandleInvalid;
    ResourceHandle mhRests = kResourceHandleInvalid;
    ResourceHandle mhGlow = kResourceHandleInvalid;
    const Sequence* mpSequence = nullptr;
    const ParamGraphNode* mpNodes = nullptr;
    ParamGraphNode* mpAt = nullptr;
    BUVector3 mvFrom{};
    float mfRest = 0.0f;  ///< Seconds still to wait at this post.
    float mfClock = 0.0f; ///< Seconds of its own.
};

} // namespace

LOGIC_CLASS(PavilionLamp);
