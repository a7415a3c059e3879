/*
 * Works out where a sound blocked by walls is heard from and how loud, using ray casts and
 * shortest paths over the maps' propagation graphs. UpdateListenerNodes refreshes, per listener,
 * which nodes it sees, then the graph distances and their sorted order. ResetVisibleNodes reads
 * that order to gather the nodes a sound sees, so it gives current results only after that
 * refresh. Calculate3DPositionning then picks the nearest listener, tries the straight line, and
 * otherwise takes the way through the gathered nodes and blends the two. The ray tests all go
 * through TestOcclusionMapsRayIntersection, which numbers them from one global counter.
 */
#include "Engine/Audio2/ADAudioOcclusionMgr.h"

#include "Engine/Audio2/AD2Listener.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr float kAudibleVolume = 0.02f;
/// Volumes are shaped as v^(log2(10) / 2) for the ear.
constexpr float kVolumeExponent = 1.660964f;
constexpr float kNearNodeSqr = 7.5f * 7.5f;
constexpr float kMovedFraction = 10.0f;
constexpr float kTinyLength = 1e-4f;

// Volumes under the audible threshold become exactly zero, which lets callers test for silence
// with a plain comparison. Above it the curve lowers partial volumes and keeps 1 at 1: 0.5 becomes
// about 0.316.
float ShapeVolume(float fVolume)
{
    return fVolume < kAudibleVolume ? 0.0f : std::pow(fVolume, kVolumeExponent);
}

float Distance(const ADPropagationNode& node, u32 uiListener)
{
    return node.mpfShortestDistance[uiListener];
}

} // namespace

// Rays are the costly part, so an unchanged listener returns at once and a moved one recasts only
// the nodes whose visibility may have altered. A map change recasts every node, as any wall may
// differ.
void ADAudioOcclusionMgr::UpdateListenerNodes(u32 l, bool bMoved, const BUVector3& position)
{
    const bool bChanged = mbChangesInOcclusionMap;
    if (!bMoved && !bChanged)
        return;

    for (ADOcclusionMap* pMap = mOcclusionMapsList.GetHead(); pMap; pMap = pMap->GetNext()) {
        ADPropagationGraph& graph = pMap->mNodeGraph;
        for (u32 i = 0; i < graph.GetNbNodes(); ++i) {
            ADPropagationNode& node = graph.GetNode(i);
            bool bCast = bChanged;
            // The request is cleared as it is honoured, for this listener only, so it forces a
            // single ray and leaves the other listeners' flags as they are.
            if (!bCast && (node.mpuiFlags[l] & kPropagationNodeFlag_RayDue)) {
                node.mpuiFlags[l] &= ~kPropagationNodeFlag_RayDue;
                bCast = true;
            }
            if (!bCast) {
                // Near the node, or moved by more than a tenth of the way to it since its last ray.
                const float fSqrToNode = (position - node.mPosition).SqrLength();
                const float fMovedSqr =
                    (position - node.mpLastPositionOfClosestListener[l]).SqrLength();
                // Far nodes tolerate more movement. For a node 20 units away the squared distance
                // is 400 and the tenth is 2, so the listener must have moved more than 2 units
                // since that node's last ray. Within 7.5 units the ray is cast whatever the
                // movement.
                const float fTenth = std::sqrt(fSqrToNode) / kMovedFraction;
                bCast = fSqrToNode < kNearNodeSqr || fMovedSqr > fTenth * fTenth;
            }
            if (!bCast)
                continue;
            // Stored only when a ray is cast. Writing it each frame would measure one frame's step
            // instead of the total drift, and a slow listener would never trigger a new ray.
            node.mpLastPositionOfClosestListener[l] = position;
            const ADRayIntersectionIn ray{position, node.mPosition - position,
                                          ADRayIntersectionIn::kFlag_FirstHit};
            ADRayIntersectionOut hits[kADMaxRayHits];
            BUVector3 contact;
            if (TestOcclusionMapsRayIntersection(ray, hits, contact))
                node.mpuiFlags[l] &= ~kPropagationNodeFlag_VisibleFromListener;
            else
                node.mpuiFlags[l] |= kPropagationNodeFlag_VisibleFromListener;
        }
        // The distances come after the loop because they should start from the finished visibility
        // flags, and the sort comes after the distances it orders by.
        if (graph.GetNbNodes() > 0)
            graph.UpdateNodeDistanceToListener(position, l);
        graph.SortNodesByDistanceToListener(l);
    }
}

void ADAudioOcclusionMgr::GetDistanceFromClosestListener(const AD2Listener* pListeners,
                                                         const BUVector3& vPos, u32& uiListener,
                                                         float& fDistanceSqr,
                                                         BUVector3& vListenerPos) const
{
    // These defaults are the answer when no listener has an object. FLT_MAX also lets the first
    // valid listener win the comparison below.
    uiListener = kNoListener;
    fDistanceSqr = FLT_MAX;
    for (u32 l = 0; l < kADNbListeners; ++l) {
        if (pListeners[l].muiGOHandle == kGameObjHandleInvalid)
            continue;
        const float fSqr = (vPos - pListeners[l].mVecListenerTrans).SqrLength();
        if (fSqr < fDistanceSqr) {
            uiListener = l;
            fDistanceSqr = fSqr;
            vListenerPos = pListeners[l].mVecListenerTrans;
        }
    }
}

u32 ADAudioOcclusionMgr::TestOcclusionMapsRayIntersection(const ADRayIntersectionIn& in,
                                                          ADRayIntersectionOut* pOut,
                                                          BUVector3& firstContactPoint) const
{
    // One number serves the whole ray across all maps; a fresh number per map would make them
    // count as separate rays.
    const u32 uiRayNumber = ++guiRayIntersectionCount;
    const u32 uiMax = (in.uiFlags & ADRayIntersectionIn::kFlag_FirstHit) ? 1 : kADMaxRayHits;
    float fContactK = 1.0f;
    // The count lives outside the loop, so the maps share one hit limit and the walk stops once it
    // is reached.
    u32 uiCount = 0;
    for (const ADOcclusionMap* pMap = mOcclusionMapsList.GetHead(); pMap && uiCount < uiMax;
         pMap = pMap->GetNext())
        pMap->CheckRayIntersection(in, pOut, uiCount, uiMax, uiRayNumber, firstContactPoint,
                                   fContactK);
    return uiCount;
}

bool ADAudioOcclusionMgr::CheckDirectConnection(const BUVector3& listenerPos,
                                                const BUVector3& cuePos, float& fWallsVolume,
                                                BUVector3& firstContactPoint) const
{
    // Set before the early returns, so an unobstructed cue reports full volume.
    fWallsVolume = 1.0f;
    if (mOcclusionMapsList.IsEmpty())
        return true;
    ADRayIntersectionOut hits[kADMaxRayHits];
    // The segment starts at the cue and asks for all hits, since each wall takes its share:
    // volumes of 0.5 and 0.4 leave 0.2. Walls beyond kADMaxRayHits do not count.
    const u32 uiHits = TestOcclusionMapsRayIntersection({cuePos, listenerPos - cuePos, 0}, hits,
                                                        firstContactPoint);
    if (uiHits == 0)
        return true;
    for (const ADRayIntersectionOut& hit : std::span(hits, uiHits))
        fWallsVolume *= hit.fVolume;
    return false;
}

bool ADAudioOcclusionMgr::HitsWall(const BUVector3& from, const BUVector3& to) const
{
    ADRayIntersectionOut hits[kADMaxRayHits];
    BUVector3 contact;
    return TestOcclusionMapsRayIntersection({from, to - from, ADRayIntersectionIn::kFlag_FirstHit},
                                            hits, contact) != 0;
}

// Rebuilds the list from nothing. A listener index out of range, such as kNoListener, skips the
// loop and leaves the list empty, though the index is still recorded.
void ADAudioOcclusionMgr::ResetVisibleNodes(const BUVector3& soundPos, ADVisibleNodes& visible,
                                            float fSilentDistance, u32 l) const
{
    visible.mNodes.Clear();
    visible.muiClosestListener = l;
    u32 uiMap = 0;
    for (ADOcclusionMap* pMap = mOcclusionMapsList.GetHead(); pMap && l < kADNbListeners;
         pMap = pMap->GetNext(), ++uiMap) {
        for (ADPropagationNode* pNode : pMap->mNodeGraph.GetSortedNodes(l)) {
            // This one and all after it cannot reach the listener.
            if (Distance(*pNode, l) == FLT_MAX)
                break;
            // The cheap distance test runs before the ray. It skips one node rather than ending
            // the loop, because the order is by distance to the listener and not to the sound.
            if (fSilentDistance > 0.0f &&
                (pNode->mPosition - soundPos).SqrLength() > fSilentDistance * fSilentDistance)
                continue;
            if (!HitsWall(soundPos, pNode->mPosition))
                visible.mNodes.Append({uiMap, pNode});
        }
    }
    // Each map's nodes arrive sorted, but the maps are appended one after another, so the joined
    // list needs its own sort.
    UpdateVisibleNodes(visible);
}

void ADAudioOcclusionMgr::UpdateVisibleNodes(ADVisibleNodes& visible) const
{
    const u32 l = visible.muiClosestListener;
    // The index check must come before the sort, whose comparison uses it to read the per-listener
    // distance arrays.
    if (visible.mNodes.GetCount() < 2 || l >= kADNbListeners)
        return;
    visible.mNodes.QuickSort(
        [l](const ADVisiblePropagationNodes& a, const ADVisiblePropagationNodes& b) {
            return Distance(*a.mpPropagationNode, l) < Distance(*b.mpPropagationNode, l);
        });
}

// Needs the entries sorted for this same listener, or the early exit may miss the best node.
// Suppose the nodes lie 5, 8 and 12 from the listener, and 10 and 3 from the cue for the first
// two. The totals are 15, then 11, and the third is not tried because 12 already exceeds 11. An
// unreachable node, at FLT_MAX, ends the search too.
bool ADAudioOcclusionMgr::FindPathFromCueToListener(const BUVector3& cuePos, u32 l,
                                                    const BUArray<ADVisiblePropagationNodes>& nodes,
                                                    float& fShortestPath, BUVector3& bestNodePos,
                                                    float& fTotalVolume)
{
    if (l >= kADNbListeners)
        return false;
    fShortestPath = FLT_MAX;
    const ADPropagationNode* pBest = nullptr;
    for (const ADVisiblePropagationNodes& entry : nodes) {
        const float d = Distance(*entry.mpPropagationNode, l);
        // The entries are sorted by d, so none after can do better.
        if (d >= fShortestPath)
            break;
        const float fTotal = (cuePos - entry.mpPropagationNode->mPosition).Length() + d;
        if (fTotal < fShortestPath) {
            fShortestPath = fTotal;
            pBest = entry.mpPropagationNode;
        }
    }
    if (!pBest)
        return false;

    fTotalVolume = 1.0f;
    const ADPropagationNode* pCurrent = pBest;
    // The walk ends at the node with no predecessor, whose own volume is not multiplied in. If the
    // best node is itself that one, the loop does not run and bestNodePos keeps the caller's
    // value.
    while (const ADPropagationNode* pNext = pCurrent->mppPreviousNodeInOptimalPath[l]) {
        fTotalVolume *= pCurrent->mfVolume;
        bestNodePos = pCurrent->mPosition; // The last one before the listener is the one it sees.
        pCurrent = pNext;
    }
    return true;
}

void ADAudioOcclusionMgr::InterpolateBetweenBestNodeAndSoundPos(const BUVector3& soundPos,
                                                                float fWallsVolume,
                                                                const BUVector3& bestNodePos,
                                                                float fPathVolume,
                                                                BUVector3& result)
{
    // Silent both ways, the sound stays where it is rather than go to a point divided by zero.
    const float fSum = fWallsVolume + fPathVolume;
    // The weight is the path's share of the total: walls at 0.25 and path at 0.75 give 0.75, three
    // quarters of the way to the node.
    const float k = fSum > 0.0f ? fPathVolume / fSum : 0.0f;
    result = soundPos * (1.0f - k) + bestNodePos * k;
}

bool ADAudioOcclusionMgr::Calculate3DPositionning(const AD2Listener* pListeners, float fMaxDistance,
                                                  const BUVector3& soundPos,
                                                  float fWallFadeNodeDistance,
                                                  u32& uiClosestListener, ADVisibleNodes& visible,
                                                  BUVector3& interpolatedPos, float& fPathVolume,
                                                  float& fWallsVolume, float& fPathObsRatio,
                                                  AD3DPosCalcFlags_e& uiPosCalcFlags)
{
    const ADAudioOcclusionMgr& mgr = *gpAudioOcclusionMgrPtr;
    // Set first, so that each way out without a path leaves the sound at its own place.
    interpolatedPos = soundPos;
    float fDistanceSqr = FLT_MAX;
    BUVector3 listenerPos;
    mgr.GetDistanceFromClosestListener(pListeners, soundPos, uiClosestListener, fDistanceSqr,
                                       listenerPos);
    // Returns before the moved flags are cleared, so the pending change is still there once a
    // listener exists.
    if (uiClosestListener == kNoListener)
        return false;

    if (fDistanceSqr > fMaxDistance * fMaxDistance) {
        fPathVolume = fWallsVolume = 0.0f;
    } else {
        BUVector3 contact = soundPos;
        fWallsVolume = 1.0f;
        if (mgr.CheckDirectConnection(listenerPos, soundPos, fWallsVolume, contact)) {
            uiPosCalcFlags |= kADPosCalc_NoOcclusion;
            fPathVolume = fWallsVolume = 1.0f;
        } else if (uiPosCalcFlags & (kADPosCalc_Moved | kADPosCalc_ListenersMoved)) {
            fWallsVolume = ShapeVolume(fWallsVolume);
            float fShortest = 0.0f;
            float fVolume = 1.0f;
            BUVector3 best = soundPos;
            // The visible nodes must already be gathered and sorted for uiClosestListener; that is
            // not checked here.
            if (!visible.mNodes.IsEmpty() &&
                FindPathFromCueToListener(soundPos, uiClosestListener, visible.mNodes, fShortest,
                                          best, fVolume)) {
                const float fContactToNode = (contact - best).Length();
                // The ratio rises as the wall contact nears the node: with a fade distance of 8
                // and a gap of 2 it is 0.75. The strict comparison also keeps a fade distance of
                // zero from reaching the division. Outside the range fPathObsRatio is not written.
                if (fContactToNode * fContactToNode < fWallFadeNodeDistance * fWallFadeNodeDistance)
                    fPathObsRatio =
                        (fWallFadeNodeDistance - fContactToNode) / fWallFadeNodeDistance;
                fPathVolume = fVolume;
                // The virtual source lies beyond the node the listener sees, as far as the way.
                const BUVector3 dir = best - listenerPos;
                const float fLength = dir.Length();
                // Scales the direction without normalising it: a node 4 units away and a path of
                // 12 give a factor of 4, so 16 units from the listener. A listener standing on the
                // node has no usable direction, and the node's position is kept.
                if (fLength > kTinyLength)
                    best = listenerPos + dir * ((fLength + fShortest) / fLength);
                InterpolateBetweenBestNodeAndSoundPos(soundPos, fWallsVolume, best, fPathVolume,
                                                      interpolatedPos);
                fPathVolume = ShapeVolume(fPathVolume);
            } else {
                fPathVolume = 0.0f;
            }
        }
    }
    uiPosCalcFlags &= ~(kADPosCalc_Moved | kADPosCalc_ListenersMoved);
    return fWallsVolume != 0.0f || fPathVolume != 0.0f;
}
