/*
 * Loads small data resources, from logic code to curves, trees and graphs, and checks that the
 * indices in their data come back as the right pointers. Sequences, parameter trees and parameter
 * graphs are given twice, by hand and by the DW writers, and both run through the same
 * expectations, so the two must agree. Blocks carry a number as their type, which TypeOf reads
 * back from a pointer. The last test bends counts and indices and expects a reason with each
 * refusal.
 */
#include "Engine/GameLogic/GLParamBlock.h"
#include "Engine/Resources/RZCurve.h"
#include "Engine/Resources/RZLogicCode.h"
#include "Engine/Resources/RZParamBlock.h"
#include "Engine/Resources/RZParamGraph.h"
#include "Engine/Resources/RZParamTree.h"
#include "Engine/Resources/RZResourcesList.h"
#include "Engine/Resources/RZSequence.h"
#include "ResourceFixtures.h"
#include "Support/TestRandom.h"

#include <cmath>

namespace {

constexpr u32 kNone = 0xFFFFFFFF;

/// A parameter block that is told from others by its type.
DWParamBlock Block(u32 uiType)
{
    return {.uiCRC = uiType};
}

// A missing block gives kNone, so an expectation fails on it instead of reading through null.
u32 TypeOf(const BaseArgs* pArgs)
{
    return pArgs ? pArgs->uiCRC : kNone;
}

class DataResources : public testing::Test {
    // Google Test makes a new fixture for each test, so the engine is there before the first
    // resource and outlives those in the test's body.
    TestEngine mEngine;
};

TEST_F(DataResources, LogicCodeNamesItsClassAndMakesItsStateTableOnce)
{
    TestResource<RZLogicCode> code(Fields(DWBytes().Text("Door", 60)));
    ASSERT_TRUE(code.Ok());
    EXPECT_STREQ(code->mszClassName, "Door");
    EXPECT_STREQ(TestResource<RZLogicCode>(DWLogicCode("Lift"))->mszClassName, "Lift");

    // Entries start with parent 255 and no function. The second call asks for more states and
    // still has to get the first table.
    const LogicState* pStates = code->GetStatePointers(3);
    EXPECT_EQ(pStates[2].uiParentState, 255);
    EXPECT_EQ(pStates[2].pStateFn, nullptr);
    EXPECT_EQ(code->GetStatePointers(5), pStates);

    // Sixty letters fill the field and leave no room for the terminating zero.
    EXPECT_TRUE(TestResource<RZLogicCode>(Fields(DWBytes().Array(std::string(60, 'x'))))
                    .FailedWith("not terminated"));
}

TEST_F(DataResources, TheSmallestTypesKeepBlocksSizesAndNoList)
{
    TestResource<RZParamBlock> blocks(DWParamBlockResource("p", {Block(5), Block(6)}));
    ASSERT_TRUE(blocks.Ok());
    EXPECT_EQ(blocks->mpParamBlocks->FindParamBlockIndexFromCRC(6), 1u);
    // An empty resource loads, but its block pointer stays null and users have to check it.
    TestResource<RZParamBlock> noBlocks(Group({}));
    EXPECT_TRUE(noBlocks.Ok() && !noBlocks->mpParamBlocks);

    EXPECT_EQ(TestResource<RZBinaryData>(Group({Words({100})}))->GetRezDataSize(), 100u);
    TestResource<RZResourcesList> list(Group({Words({4, 1234})}));
    EXPECT_TRUE(list.Ok() && list->mpResourceListInfo.IsEmpty());
}

TEST_F(DataResources, ACurveReadsItsNodesAndBlendsTangents)
{
    // Two nodes on four samples: (0, 1), (3, 5), (6, 1) and (10, 3). The first node points at
    // sample 0 and has no block, the second at sample 3 with block 9.
    TestResource<RZCurve> curve(
        Group({Words({2}), Floats({0, 1, 3, 5, 6, 1, 10, 3}), Group({Words({0})}),
               Group({Words({3}), Block(9).Chunk()})}));
    ASSERT_TRUE(curve.Ok());
    EXPECT_EQ(curve->mpNodes[0].pParamBlock, nullptr);
    EXPECT_EQ(curve->mpNodes[1].uiSampleIndex, 3u);
    EXPECT_EQ(TypeOf(curve->mpNodes[1].pParamBlock->GetData()), 9u);
    // 80% of the range 0 to 10 is x = 8, half-way from (6, 1) to (10, 3), so y is 2. The
    // percentage of y runs from the first sample to the last, not from the lowest to the highest:
    // (2 - 1) / (3 - 1) = 0.5.
    EXPECT_FLOAT_EQ(curve->GetYFromXPercent(0.8f), 2.0f);
    EXPECT_FLOAT_EQ(curve->GetYPercentFromXPercent(0.8f), 0.5f);

    // (3, 4) / 5 at the first sample and level at the second: half-way, their bisector.
    const std::pair<float, float> slopes[] = {{-1, 4 / 3.0f}, {3, 0}, {1.5f, 0.5f}, {11, 0.5f}};
    // Outside the samples the tangent of the nearest segment holds: 4 / 3 at -1, and 2 / 4 at 11.
    for (const auto& [fX, fSlope] : slopes) {
        BUVector2 vTangent = {};
        curve->GetTangentFromXAbs(fX, vTangent);
        EXPECT_NEAR(vTangent.y / vTangent.x, fSlope, 1e-4f) << fX;
        EXPECT_NEAR(vTangent.Length(), 1.0f, 1e-3f) << fX;
    }
}

TEST_F(DataResources, CurveLookUpsEqualALinearScanOnUnevenSamples)
{
    TestRandom random;
    // Two samples are the fewest that the node on sample 1 allows. Gaps run from about 0.02 to
    // 7.4, so a place cannot be guessed from an even spacing.
    for (const u32 uiCount : {2, 3, 17, 500}) {
        std::vector<BUVector2> samples = {{-5.0f, 0.0f}};
        while (samples.size() < uiCount)
            samples.push_back(
                {samples.back().x + std::exp(random.Float(-4, 2)), random.Float(-9, 9)});
        TestResource<RZCurve> curve(DWCurve("c", samples, {{1, Block(1)}}));
        ASSERT_TRUE(curve.Ok());

        for (size_t i = 0; i + 1 < samples.size(); ++i) {
            const BUVector2 a = samples[i];
            const BUVector2 b = samples[i + 1];
            const float fX = random.Float(a.x, b.x);
            // On a sample the value must be exact; between samples a small error is allowed, and
            // outside the range the end's value stays.
            EXPECT_EQ(curve->GetYFromXAbs(a.x), a.y);
            EXPECT_NEAR(curve->GetYFromXAbs(fX), a.y + (b.y - a.y) * (fX - a.x) / (b.x - a.x),
                        1e-4);
        }
        EXPECT_EQ(curve->GetYFromXAbs(-1e9f), samples.front().y);
        EXPECT_EQ(curve->GetYFromXAbs(1e9f), samples.back().y);
    }
}

TEST_F(DataResources, CurvesWithoutARangeGiveNumbers)
{
    // Without samples, with one, without width or without height, dividing by the range could give
    // NaN or infinity. NaN as x must not come out again either.
    const std::vector<BUVector2> cases[] = {{}, {{1, 2}}, {{1, 2}, {1, 2}}, {{0, 2}, {1, 2}}};
    for (const std::vector<BUVector2>& samples : cases) {
        TestResource<RZCurve> curve(DWCurve("c", samples));
        for (const float fX : {0.5f, 1.0f, NAN}) {
            EXPECT_EQ(curve->GetYFromXAbs(fX), samples.empty() ? 0.0f : 2.0f);
            EXPECT_EQ(curve->GetYPercentFromXPercent(fX), 0.0f);
            BUVector2 vTangent = {};
            curve->GetTangentFromXAbs(fX, vTangent);
            EXPECT_EQ(vTangent.y, 0.0f);
        }
    }
}

DWChunk SequenceChunk(u32 uiNodeCount, u32 uiSecondNodeBlock)
{
    // Tracks and nodes name their blocks by index: track 0 has block 1 and track 1 block 0.
    // uiNodeCount is the announced total, too small at 1 for the two nodes here, and
    // uiSecondNodeBlock may be 0 or 1.
    const DWChunk nodes =
        Fields(DWBytes().F32(1).F32(2).U32(1).F32(3).F32(4).U32(uiSecondNodeBlock));
    return Group({Words({2, uiNodeCount, 2, 0}), Group({Block(10).Chunk(), Block(11).Chunk()}),
                  Group({Group({Words({1, 0}), Words({})}), Group({Words({0, 0}), nodes})})});
}

TEST_F(DataResources, ASequenceGivesTracksAndNodesTheirBlocks)
{
    const DWResource written =
        DWSequence("s", {{Block(11)}, {Block(10), {{1, 2, Block(11)}, {3, 4, Block(11)}}}});
    for (const DWChunk& data : {SequenceChunk(2, 1), written.data[0]}) {
        TestResource<RZSequence> sequence(data);
        ASSERT_EQ(sequence->mSequence.uiTrackCount, 2u);
        const SequenceTrack* pTracks = sequence->mSequence.pTracks;
        EXPECT_EQ(pTracks[0].pNodes, nullptr);
        EXPECT_EQ(TypeOf(pTracks[0].pData), 11u);
        EXPECT_EQ(TypeOf(pTracks[1].pData), 10u);
        ASSERT_EQ(pTracks[1].uiNodeCount, 2u);
        EXPECT_EQ(pTracks[1].pNodes[1].fStartTime, 3.0f);
        EXPECT_EQ(pTracks[1].pNodes[1].fEndTime, 4.0f);
        EXPECT_EQ(TypeOf(pTracks[1].pNodes[1].pData), 11u);
    }
}

TEST_F(DataResources, AParamTreeCountsChildrenAndFindsTheFirstOfAName)
{
    const u32 r = DWNameCRC("r"), a = DWNameCRC("a"), b = DWNameCRC("b");
    // Each row is parent, first child, next and previous sibling, block, a zero and the name. With
    // five nodes 9 names none, and with one block index 1 does the same. The children of node 0
    // are reached as 1, 2, 3.
    const DWChunk byHand = Group({Words({9, 1, 9, 9, 1, 0, r, //
                                         0, 9, 2, 9, 1, 0, a, //
                                         0, 4, 3, 1, 0, 0, b, //
                                         0, 9, 9, 2, 1, 0, b, //
                                         2, 9, 9, 9, 1, 0, a}),
                                  Group({Words({1}), Block(7).Chunk()})});
    const DWResource written =
        DWParamTree("t", {"r", {}, {{"a"}, {"b", Block(7), {{"a"}}}, {"b"}}});
    for (const DWChunk& data : {byHand, written.data[0]}) {
        TestResource<RZParamTree> tree(data);
        ASSERT_EQ(tree->mpNodes.GetCount(), 5u);
        const ParamTreeNode* pNodes = tree->mpNodes.data();
        EXPECT_EQ(pNodes[0].pParent, nullptr);
        EXPECT_EQ(pNodes[0].uiChildCount, 3u);
        EXPECT_EQ(pNodes[0].pChildren, &pNodes[1]);
        EXPECT_EQ(pNodes[0].pData, nullptr);
        EXPECT_EQ(TypeOf(pNodes[2].pData), 7u);
        EXPECT_EQ(pNodes[2].uiChildCount, 1u);
        EXPECT_EQ(pNodes[4].pParent, &pNodes[2]);
        // Nodes 2 and 3 are both called b, and the lower index wins.
        EXPECT_EQ(tree->FindNodeIndexFromCRC(b), 2u);
        EXPECT_EQ(tree->FindNodeIndexFromCRC(0), kNone);
    }
}

TEST_F(DataResources, AParamGraphJoinsNodesByLinks)
{
    // A node is name, block, template block, link count, first link and a zero; a link is block,
    // target, source and a zero. Index 9 is past the end of each table and reads as null.
    const DWChunk byHand =
        Group({Words({DWNameCRC("a"), 0, 1, 0, 9, 0, DWNameCRC("b"), 9, 9, 2, 0, 0}),
               Words({2, 0, 1, 0, 9, 9, 1, 0}),
               Group({Words({3}), Block(20).Chunk(), Block(21).Chunk(), Block(22).Chunk()})});
    const DWResource written =
        DWParamGraph("g", {{"a", Block(20), Block(21)}, {"b", {}, {}, {{0, Block(22)}, {9}}}});
    for (const DWChunk& data : {byHand, written.data[0]}) {
        TestResource<RZParamGraph> graph(data);
        ASSERT_EQ(graph->FindNodeIndexFromCRC(DWNameCRC("b")), 1u);
        const ParamGraphNode* pNodes = graph->mpNodes.data();
        EXPECT_EQ(TypeOf(pNodes[0].pData), 20u);
        EXPECT_EQ(TypeOf(pNodes[0].pTemplateData), 21u);
        EXPECT_EQ(pNodes[0].pLinks, nullptr);
        ASSERT_EQ(pNodes[1].uiLinkCount, 2u);
        EXPECT_EQ(TypeOf(pNodes[1].pLinks[0].pData), 22u);
        EXPECT_EQ(pNodes[1].pLinks[0].pToNode, &pNodes[0]);
        EXPECT_EQ(pNodes[1].pLinks[0].pFromNode, &pNodes[1]);
        EXPECT_EQ(pNodes[1].pLinks[1].pToNode, nullptr);
    }
}

TEST_F(DataResources, CountsAndIndicesOutOfRangeFailWithAReason)
{
    using Curve = TestResource<RZCurve>;
    EXPECT_TRUE(Curve(Group({Words({kNone}), Floats({})})).FailedWith("no room"));
    // The node sits on sample 1, but the curve has just sample 0.
    EXPECT_TRUE(Curve(DWCurve("c", {{0, 0}}, {{1}})).FailedWith("no sample"));
    EXPECT_TRUE(Curve(DWCurve("c", {{1, 0}, {0, 0}})).FailedWith("order"));

    using Sequence = TestResource<RZSequence>;
    EXPECT_TRUE(Sequence(SequenceChunk(1, 1)).FailedWith("more nodes"));
    EXPECT_TRUE(Sequence(SequenceChunk(kNone, 1)).FailedWith("out of range"));
    EXPECT_TRUE(Sequence(SequenceChunk(2, 2)).FailedWith("not there"));

    using Tree = TestResource<RZParamTree>;
    const DWChunk noBlocks = Group({Words({0})});
    EXPECT_TRUE(Tree(Group({Words({}), Group({Words({kNone})})})).FailedWith("no room"));
    EXPECT_TRUE(Tree(Group({Words({}), Group({Words({0}), Block(1).Chunk()})})).FailedWith("more"));
    // Node 1 names node 0, its own parent, as next sibling, so the walk over the children of node
    // 0 runs into a node that is not one of them.
    EXPECT_TRUE(Tree(Group({Words({9, 1, 9, 9, 0, 0, 0, 0, 9, 0, 9, 0, 0, 0}), noBlocks}))
                    .FailedWith("children"));
    // The node claims two links where the table holds one.
    EXPECT_TRUE(TestResource<RZParamGraph>(
                    Group({Words({0, 0, 0, 2, 0, 0}), Words({0, 0, 0, 0}), noBlocks}))
                    .FailedWith("links"));
}

} // namespace
