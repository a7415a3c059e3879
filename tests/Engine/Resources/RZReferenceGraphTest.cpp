/*
 * Checks the engine's reference counting against a plain graph search: whatever can be reached
 * from the held resources must be loaded, and everything else must go, including cycles. Graph
 * keeps a model of blobs and their references, passes acquires and releases on to the engine, and
 * records what is held so that both sides can be compared at any moment. Counts are compared right
 * after immediate requests, data only after the engine has settled. The later tests use fixed
 * shapes: a long ring, two objects that use each other, and an array whose owner goes early.
 */
#include "DiscWriter/DWGameObj.h"
#include "ResourceFixtures.h"
#include "Support/TestRandom.h"

#include <set>

namespace {

constexpr u32 kPackage = 2;

/// Blobs that name each other, and what a plain search says must be loaded.
class Graph {
public:
    // Entry i of the edges lists the nodes that node i refers to.
    Graph(std::string prefix, std::vector<std::vector<u32>> edges)
        : mPrefix(std::move(prefix)), mEdges(std::move(edges))
    {
    }

    static Graph Random(TestRandom& random, u32 uiIndex)
    {
        // Gives 2 to 9 nodes with at most 2 to 4 edges each. Targets are drawn freely, so a node
        // may name itself or the same target twice, and the counts must cope with both.
        std::vector<std::vector<u32>> edges(2 + random.Index(8));
        const u32 uiMaxEdges = 2 + random.Index(3);
        for (std::vector<u32>& targets : edges) {
            for (u32 i = random.Index(uiMaxEdges + 1); i > 0; --i)
                targets.push_back(random.Index(edges.size()));
        }
        return {"g" + std::to_string(uiIndex) + "n", edges};
    }

    void AddTo(DWPackage& package) const
    {
        for (u32 uiNode = 0; uiNode < Size(); ++uiNode) {
            DWResource blob = Blob(Name(uiNode));
            for (const u32 uiTarget : mEdges[uiNode])
                blob.references.push_back({kCMResourceType_BinaryData, Name(uiTarget)});
            package.Add(blob);
        }
    }

    /// Acquires a node, or releases one that is held.
    void Toggle(u32 uiNode, bool bImmediate)
    {
        // erase returns 1 if the node was held. A node is therefore held at most once, and mHeld
        // stays in step with the requests sent to the engine.
        if (mHeld.erase(uiNode) != 0) {
            gpResourceMgrPtr->ReleaseDiscardableData(Node(uiNode), bImmediate);
        } else {
            mHeld.insert(uiNode);
            gpResourceMgrPtr->AcquireDiscardableData(Node(uiNode), kResDiscardablePriority_Low,
                                                     bImmediate);
        }
    }

    void ReleaseAll()
    {
        // Toggle erases from mHeld, which would invalidate a running iterator, so the loop takes
        // the first element anew each time.
        while (!mHeld.empty())
            Toggle(*mHeld.begin(), false);
    }

    [[nodiscard]] std::set<u32> Reachable() const
    {
        std::set<u32> seen;
        for (std::vector<u32> open(mHeld.begin(), mHeld.end()); !open.empty();) {
            const u32 uiNode = open.back();
            open.pop_back();
            // Only a node seen for the first time adds its targets; this ends the search on
            // cycles.
            if (seen.insert(uiNode).second)
                open.insert(open.end(), mEdges[uiNode].begin(), mEdges[uiNode].end());
        }
        return seen;
    }

    [[nodiscard]] std::set<u32> Wanted() const
    {
        // The load count shows what has been asked for, whether or not the data has arrived.
        return Where([&](u32 i) { return Node(i)->GetResRefArray()->GetLoadCount() > 0; });
    }
    [[nodiscard]] std::set<u32> InMemory() const
    {
        // A blob's text is its own name, so this also notices data that went to the wrong node.
        return Where([&](u32 i) { return TextOf(Node(i)) == Name(i); });
    }
    [[nodiscard]] std::set<u32> Ready() const
    {
        return Where([&](u32 i) { return Node(i)->IsResLoaded(true); });
    }

    [[nodiscard]] u32 Size() const { return mEdges.size(); }
    [[nodiscard]] std::string Name(u32 uiNode) const { return mPrefix + std::to_string(uiNode); }
    [[nodiscard]] RZBinaryData* Node(u32 uiNode) const
    {
        return FindResource<RZBinaryData>(Name(uiNode));
    }

private:
    [[nodiscard]] std::set<u32> Where(const std::function<bool(u32)>& condition) const
    {
        std::set<u32> nodes;
        for (u32 uiNode = 0; uiNode < Size(); ++uiNode) {
            if (condition(uiNode))
                nodes.insert(uiNode);
        }
        return nodes;
    }

    std::string mPrefix;
    std::vector<std::vector<u32>> mEdges;
    std::set<u32> mHeld;
};

std::vector<Graph> RandomGraphs(TestRandom& random, u32 uiCount)
{
    std::vector<Graph> graphs;
    for (u32 i = 0; i < uiCount; ++i)
        graphs.push_back(Graph::Random(random, i));
    return graphs;
}

DWDisc DiscOf(const std::vector<Graph>& graphs)
{
    DWDisc disc;
    DWPackage& package = disc.AddPackage({kPackage, "Graphs"});
    for (const Graph& graph : graphs)
        graph.AddTo(package);
    return disc;
}

TEST(ReferenceGraph, WantsExactlyWhatTheHeldResourcesReach)
{
    TestRandom random;
    std::vector<Graph> graphs = RandomGraphs(random, 300);
    TestEngine engine(DiscOf(graphs));
    ASSERT_TRUE(engine.LoadPackage(kPackage));

    for (Graph& graph : graphs) {
        for (u32 uiStep = 0; uiStep < 40; ++uiStep) {
            // Toggling only the first three nodes makes them overlap often, while the others are
            // reached through references alone. A graph may have just two nodes, hence the min.
            graph.Toggle(random.Index(std::min(graph.Size(), 3u)), true);
            // No frame runs within the 40 steps, so the counts must already be right when the
            // immediate call returns.
            ASSERT_EQ(graph.Wanted(), graph.Reachable()) << graph.Name(0) << " step " << uiStep;
        }
        engine.RunFrames();
    }
}

TEST(ReferenceGraph, DataFollowsRequestsThatOvertakeEachOtherAndCyclesAreFreed)
{
    TestRandom random(7);
    std::vector<Graph> graphs = RandomGraphs(random, 24);
    TestEngine engine(DiscOf(graphs));
    ASSERT_TRUE(engine.LoadPackage(kPackage));

    for (u32 uiRound = 0; uiRound < 30; ++uiRound) {
        for (u32 uiStep = 0; uiStep < 100; ++uiStep) {
            const u32 uiGraph = random.Index(graphs.size());
            // Even graphs send immediate requests, odd ones queued requests. Each graph has at
            // least two nodes, so 0 and 1 exist everywhere.
            graphs[uiGraph].Toggle(random.Index(2), uiGraph % 2 == 0);
            // Running frames or sleeping at random lets new requests meet earlier ones at
            // different stages of their work.
            if (random.Index(8) == 0)
                engine.RunFrames();
            else if (random.Index(4) == 0)
                OSSleepTicks(1); // The other threads get part of the way.
        }
        // Data follows the requests with a delay, so model and memory can be compared only after
        // the engine has settled.
        engine.RunFrames(kSettleFrames);
        for (const Graph& graph : graphs) {
            ASSERT_EQ(graph.InMemory(), graph.Reachable()) << graph.Name(0) << " " << uiRound;
            ASSERT_EQ(graph.Ready(), graph.Reachable()) << graph.Name(0) << " " << uiRound;
        }
    }

    for (Graph& graph : graphs)
        graph.ReleaseAll();
    ASSERT_TRUE(engine.UnloadPackage(kPackage));
    engine.RunFrames(kSettleFrames);
    // A cycle whose members kept each other alive would leave blobs in the pool.
    EXPECT_EQ(RZBinaryData::sPool.GetNbUsed(), 0u);
}

TEST(ReferenceGraph, ACycleLongerThanThePreparedListsIsLoadedAndReleased)
{
    constexpr u32 kLength = 1100;
    std::vector<std::vector<u32>> ring;
    // The modulo sends the last node back to node 0 and closes the ring.
    for (u32 i = 0; i < kLength; ++i)
        ring.push_back({(i + 1) % kLength});
    Graph graph("ring", ring);
    TestEngine engine(DiscOf({graph}));
    ASSERT_TRUE(engine.LoadPackage(kPackage));

    graph.Toggle(0, true);
    EXPECT_EQ(graph.Wanted().size(), kLength);
    // Node 0 is counted once for the hold and once for the reference from the last node, which is
    // the circular one.
    EXPECT_EQ(graph.Node(0)->GetResRefArray()->GetLoadCount(), 2);
    EXPECT_EQ(graph.Node(0)->GetResRefArray()->GetCircularLoadCount(), 1);
    // This releases the hold. The count left over is the ring's own, and it must not keep the ring
    // loaded.
    graph.Toggle(0, true);
    EXPECT_TRUE(graph.Wanted().empty());
}

TEST(ReferenceGraph, ObjectsThatUseEachOtherGoWithTheirPackage)
{
    DWResource hen = DWGameObj{.name = "hen"}.Resource();
    DWResource egg = DWGameObj{.name = "egg"}.Resource();
    hen.references = {{kGameObjectType_Any, "egg"}};
    egg.references = {{kGameObjectType_Any, "hen"}, {kCMResourceType_BinaryData, "yolk"}};
    DWDisc disc;
    // The yolk lives in the main package, so it is still there to be inspected after the farm has
    // gone.
    disc.Main().Add(Blob("yolk"));
    disc.AddPackage({kPackage, "Farm"}).Add(hen).Add(egg);
    TestEngine engine(disc);
    const RZBinaryData* pYolk = FindResource<RZBinaryData>("yolk");
    // Taken before the package is loaded, so that a reference left behind by the two objects shows
    // at the end.
    const s32 iUsages = pYolk->miRefCount;

    ASSERT_TRUE(engine.LoadPackage(kPackage));
    // Nothing here acquires the yolk; the objects bring it in with their package.
    ASSERT_TRUE(engine.RunUntil([&] { return TextOf(pYolk) == "yolk"; }));
    ASSERT_TRUE(engine.UnloadPackage(kPackage));
    engine.RunFrames(kSettleFrames);
    EXPECT_EQ(TextOf(pYolk), "");
    EXPECT_EQ(pYolk->miRefCount, iUsages);
}

TEST(ReferenceGraph, AHolderKeepsWhatItUsesUntilItsLastLoadEnds)
{
    DWDisc disc;
    disc.Main().Add(Blob("used"));
    TestEngine engine(disc);
    RZBinaryData* pUsed = FindResource<RZBinaryData>("used");

    // Two of the three names lead nowhere. They must neither stop the load nor keep the array
    // waiting.
    const DWBytes bytes = DWReferenceArray({{kCMResourceType_BinaryData, "used"},
                                            {kCMResourceType_Texture, "missing"},
                                            {kGameObjectType_Any, "nobody"}})
                              .Bytes();
    BUMemStream stream(bytes.Span());
    LDChunk chunk;
    auto* pHolder = new RZRefResourceArrayRef;
    RZRefResourceArray& array = *pHolder->GetArray();
    ASSERT_TRUE(chunk.Read(stream) && array.Load(chunk, stream, kRZNoCRC, kRZNoCRC));
    array.ResolveCRC();

    RZRefResource ref(pHolder);
    // The request is accepted at once, but the data comes in later frames.
    EXPECT_TRUE(array.RequestLoad(ref, kResDiscardablePriority_Medium));
    EXPECT_FALSE(array.IsSubResourcesLoaded(ref));
    ASSERT_TRUE(engine.RunUntil([&] { return array.IsSubResourcesLoaded(ref); }));
    EXPECT_EQ(TextOf(pUsed), "used");

    // The owner goes before its request has been served.
    array.RequestUnload(ref);
    // The array belongs to the holder, so the reference to it is not used from here on.
    pHolder->ReleaseRef();
    engine.RunFrames(kSettleFrames);
    EXPECT_EQ(TextOf(pUsed), "");
    // The remaining reference is the one from the main package.
    EXPECT_EQ(pUsed->miRefCount, 1);
}

} // namespace
