#pragma once

#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Math/BUVector3.h"

#include <cfloat>
#include <span>

inline constexpr u32 kADNbListeners = 4;

enum ADPropagationNodeFlags_e : u8 {
    kPropagationNodeFlag_Settled = 0x01,             ///< In the current path search.
    kPropagationNodeFlag_RayDue = 0x02,              ///< A visibility ray from the listener is due.
    kPropagationNodeFlag_Listener = 0x10,            ///< The node stands for a listener.
    kPropagationNodeFlag_VisibleFromListener = 0x20, ///< The last ray between them hit nothing.
};

struct ADPropagationNode;

/// A way from one node to another, `mfDistance` units long.
struct ADPropagationConnection {
    ADPropagationNode* mpNode = nullptr;
    float mfDistance = 0.0f;
    u8 mpuiFlags[kADNbListeners] = {};
    ADPropagationConnection* mpNext = nullptr;
};

/// A point that sound passes on its way round walls, and what each listener knows of it.
struct ADPropagationNode {
    BUVector3 mPosition;
    float mfVolume = 1.0f; ///< Of the sound that passes through it.
    ADPropagationConnection* mpConnections = nullptr;
    BUVector3 mpLastPositionOfClosestListener[kADNbListeners] = {};
    u8 mpuiFlags[kADNbListeners] = {kPropagationNodeFlag_RayDue, kPropagationNodeFlag_RayDue,
                                    kPropagationNodeFlag_RayDue, kPropagationNodeFlag_RayDue};
    float mpfShortestDistance[kADNbListeners] = {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
    /// The next node towards each listener on the shortest way; null at the listener's own node
    /// and where it cannot be reached.
    ADPropagationNode* mppPreviousNodeInOptimalPath[kADNbListeners] = {};
};

/// A node as stored: its first connection and how many it has.
struct ADProgNodeChunk {
    static constexpr u32 kStoredSize = 24;
    BUVector3 position;
    float fVolume;
    u32 uiNodeOffset;
    u32 uiNbConnections;
};

struct ADConnectionChunk {
    static constexpr u32 kStoredSize = 8;
    u32 uiNodeIndex;
    u32 uiFlags;
};

/// The nodes of an occlusion map along which sound travels round obstacles, with one extra node
/// for each listener, joined to every loaded node. Owned by its map; main thread only.
class ADPropagationGraph {
public:
    static constexpr u32 kMaxNodes = 160;
    static constexpr u32 kMaxConnections = 256;

    ADPropagationGraph();

    /// Builds the graph from stored records: at most kMaxNodes and kMaxConnections of them.
    /// Connection ranges and targets outside the tables are left out.
    void Init(std::span<const ADProgNodeChunk> nodes, std::span<const ADConnectionChunk> links);

    /// Shortest ways from the listener at `listenerPos` to every node, through the nodes that it
    /// sees:  d(target) = min(d(target), d(current) + |connection|),  settling the nearest node
    /// each round, as Dijkstra's method does.
    void UpdateNodeDistanceToListener(const BUVector3& listenerPos, u32 uiListener);

    /// Orders the loaded nodes by their way's length to the listener, nearest first.
    void SortNodesByDistanceToListener(u32 uiListener);

    [[nodiscard]] u32 GetNbNodes() const { return muiNbPropagationNodes; }
    [[nodiscard]] ADPropagationNode& GetNode(u32 uiIndex) { return mpNodes[uiIndex]; }
    [[nodiscard]] const ADPropagationNode& GetNode(u32 uiIndex) const { return mpNodes[uiIndex]; }
    [[nodiscard]] ADPropagationNode& GetListenerNode(u32 uiListener)
    {
        return mpNodes[muiNbPropagationNodes + uiListener];
    }
    [[nodiscard]] const BUArray<ADPropagationNode*>& GetSortedNodes(u32 uiListener) const
    {
        return mpNodesSorted[uiListener];
    }

private:
    static void Link(ADPropagationNode& from, ADPropagationConnection& connection);

    BUArray<ADPropagationNode*> mpNodesSorted[kADNbListeners];
    BUHeapArray<ADPropagationNode> mpNodes;             ///< The loaded ones, then the listeners'.
    BUHeapArray<ADPropagationConnection> mpConnections; ///< The loaded ones, then the listeners'.
    u32 muiNbConnections = 0;
    u32 muiNbPropagationNodes = 0;
};
