/*
 * Builds the graph of points along which sound goes round obstacles, and finds the shortest way
 * from each listener to them. Init lays loaded nodes and listener nodes out in one array, and
 * their connections in another, then joins them by pointers into that storage. For each listener,
 * UpdateNodeDistanceToListener must run before SortNodesByDistanceToListener, which orders nodes
 * by the distances it left. Results are kept per listener index, so one listener's search does not
 * disturb another's.
 */
#include "Engine/Audio2/ADPropagationGraph.h"

#include <cfloat>

namespace {

constexpr u32 kSortedCapacity = 64;
constexpr u32 kSortedGrowth = 32;
constexpr BUVector3 kNoListenerYet{-10000.0f, -10000.0f, -10000.0f};

} // namespace

ADPropagationGraph::ADPropagationGraph()
{
    for (BUArray<ADPropagationNode*>& sorted : mpNodesSorted)
        sorted.Init(kSortedCapacity, kSortedGrowth, true);
}

// Connections are chained through their single mpNext, so linking one from a second node would
// redirect the first node's list.
void ADPropagationGraph::Link(ADPropagationNode& from, ADPropagationConnection& connection)
{
    connection.mpNext = from.mpConnections;
    from.mpConnections = &connection;
}

void ADPropagationGraph::Init(std::span<const ADProgNodeChunk> nodes,
                              std::span<const ADConnectionChunk> links)
{
    const u32 n = static_cast<u32>(std::min<size_t>(nodes.size(), kMaxNodes));
    const u32 c = static_cast<u32>(std::min<size_t>(links.size(), kMaxConnections));
    muiNbConnections = c;
    muiNbPropagationNodes = n;
    // Each listener gets a connection to every loaded node, after the c stored ones. With 10 nodes
    // and 24 links that is 64 connections and 14 nodes. Without loaded nodes there are no listener
    // nodes either, so GetListenerNode needs a graph that is not empty.
    mpConnections.Allocate(c + kADNbListeners * n, kMemoryHeap_Custom);
    mpNodes.Allocate(n ? n + kADNbListeners : 0, kMemoryHeap_Custom);

    for (u32 i = 0; i < n; ++i) {
        ADPropagationNode& node = mpNodes[i];
        node.mPosition = nodes[i].position;
        node.mfVolume = nodes[i].fVolume;
        for (BUVector3& last : node.mpLastPositionOfClosestListener)
            last = kNoListenerYet;
        // Each goes in at the head, so the list runs in reverse order of the records.
        const u32 uiFirst = nodes[i].uiNodeOffset;
        if (uiFirst >= kMaxConnections)
            continue;
        // The sum is taken in 64 bits so that a large count cannot wrap. A first link of 20 and a
        // count of 10 in a table of 24 give links 20 to 23.
        const u32 uiEnd =
            static_cast<u32>(std::min<u64>(u64{uiFirst} + nodes[i].uiNbConnections, c));
        for (u32 k = uiFirst; k < uiEnd; ++k) {
            if (links[k].uiNodeIndex < n)
                Link(node, mpConnections[k]);
        }
    }
    for (u32 j = 0; j < kADNbListeners && n > 0; ++j) {
        ADPropagationNode& listener = mpNodes[n + j];
        for (u8& uiFlags : listener.mpuiFlags)
            uiFlags = kPropagationNodeFlag_Listener;
        for (BUVector3& last : listener.mpLastPositionOfClosestListener)
            last = kNoListenerYet;
        for (u32 m = 0; m < n; ++m) {
            // For c = 24 and n = 10, listener 2 reaches node 3 through connection 24 + 20 + 3 =
            // 47. No connection targets a listener node, so no way runs through another listener.
            ADPropagationConnection& connection = mpConnections[c + j * n + m];
            connection.mpNode = &mpNodes[m];
            Link(listener, connection);
        }
    }
    for (u32 k = 0; k < c; ++k) {
        if (links[k].uiNodeIndex >= n)
            continue;
        ADPropagationConnection& connection = mpConnections[k];
        for (u8& uiFlags : connection.mpuiFlags)
            uiFlags = static_cast<u8>(links[k].uiFlags);
        connection.mpNode = &mpNodes[links[k].uiNodeIndex];
    }
    // Waits until every position and target is set. Links with a bad target were never put in a
    // list, so mpNode is not null here.
    for (u32 i = 0; i < n; ++i) {
        for (ADPropagationConnection* p = mpNodes[i].mpConnections; p; p = p->mpNext)
            p->mfDistance = (mpNodes[i].mPosition - p->mpNode->mPosition).Length();
    }
}

void ADPropagationGraph::UpdateNodeDistanceToListener(const BUVector3& listenerPos, u32 l)
{
    const u32 n = muiNbPropagationNodes;
    if (n == 0)
        return;
    ADPropagationNode& listener = GetListenerNode(l);
    listener.mPosition = listenerPos;
    listener.mfVolume = 1.0f;
    listener.mpfShortestDistance[l] = 0.0f;
    listener.mppPreviousNodeInOptimalPath[l] = nullptr;
    for (u32 i = 0; i < n; ++i) {
        ADPropagationNode& node = mpNodes[i];
        node.mpuiFlags[l] &= ~kPropagationNodeFlag_Settled;
        node.mpfShortestDistance[l] = FLT_MAX;
        node.mppPreviousNodeInOptimalPath[l] = nullptr;
    }
    // A node that the listener does not see gets FLT_MAX, which never beats its starting distance,
    // so it can only be reached through other nodes. The visibility flags must be current before
    // this call.
    for (ADPropagationConnection* p = listener.mpConnections; p; p = p->mpNext) {
        p->mfDistance = (p->mpNode->mpuiFlags[l] & kPropagationNodeFlag_VisibleFromListener)
                            ? (p->mpNode->mPosition - listenerPos).Length()
                            : FLT_MAX;
    }

    for (ADPropagationNode* pCurrent = &listener; pCurrent;) {
        for (ADPropagationConnection* p = pCurrent->mpConnections; p; p = p->mpNext) {
            ADPropagationNode& target = *p->mpNode;
            if (target.mpuiFlags[l] & kPropagationNodeFlag_Settled)
                continue;
            const float fAlt = p->mfDistance + pCurrent->mpfShortestDistance[l];
            // If the listener sees A at 5 and A leads to B over 3, B gets 8 with A as its previous
            // node. A direct view of B at 7 would win instead. On a tie the way found first stays.
            if (fAlt < target.mpfShortestDistance[l]) {
                target.mpfShortestDistance[l] = fAlt;
                target.mppPreviousNodeInOptimalPath[l] = pCurrent;
            }
        }
        pCurrent->mpuiFlags[l] |= kPropagationNodeFlag_Settled;

        pCurrent = nullptr;
        // Starting from FLT_MAX leaves out nodes that nothing has reached. The search ends when
        // only those remain, and they keep FLT_MAX and a null previous node.
        float fNearest = FLT_MAX;
        for (u32 i = 0; i < n; ++i) {
            ADPropagationNode& node = mpNodes[i];
            if (!(node.mpuiFlags[l] & kPropagationNodeFlag_Settled) &&
                node.mpfShortestDistance[l] < fNearest) {
                fNearest = node.mpfShortestDistance[l];
                pCurrent = &node;
            }
        }
    }
}

void ADPropagationGraph::SortNodesByDistanceToListener(u32 l)
{
    BUArray<ADPropagationNode*>& sorted = mpNodesSorted[l];
    // The list holds pointers into mpNodes and is rebuilt on each call. Unreached nodes, at
    // FLT_MAX, come last.
    sorted.Clear();
    for (u32 i = 0; i < muiNbPropagationNodes; ++i)
        sorted.Append(&mpNodes[i]);
    if (sorted.GetCount() >= 2) {
        sorted.QuickSort([l](const ADPropagationNode* a, const ADPropagationNode* b) {
            return a->mpfShortestDistance[l] < b->mpfShortestDistance[l];
        });
    }
}
