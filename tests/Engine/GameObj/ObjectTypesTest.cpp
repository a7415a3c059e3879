/*
 * Checks splines, zones, graphs and lights through their API tables, on objects that are scaled,
 * turned or moved, so that an answer in the wrong space shows up as a wrong number. Each test adds
 * or creates its objects, starts the rig and compares the answers with values worked out by hand.
 * Splines are also created and edited at run time, and a graph is copied, to see that indices,
 * node data and links stay consistent.
 */
#include "API/APIGraph.h"
#include "API/APIParamBlock.h"
#include "API/APIZone.h"
#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GOCamera.h"
#include "Engine/GameObj/GOLight.h"
#include "ObjRig.h"

namespace {

using ObjectTypes = ObjRig;

// With both handles on the node itself, the segment between two such nodes is a straight line, so
// lengths and nearest points can be worked out by hand.
BSplinePoint Corner(const BUVector3& v)
{
    return {v, v, v};
}

TEST_F(ObjectTypes, ASplineFollowsItsBezierCircle)
{
    constexpr float kfRadius = 10.0f;
    // The usual handle length for a quarter of a unit circle drawn as a cubic Bezier, 4/3 *
    // tan(pi/8). The curve strays slightly from a true circle, hence the tolerances below.
    constexpr float kfHandle = 0.5523f;
    DWSpline circle{.nodes = {}, .uiLOD = 31, .bCircular = true};
    for (const BUVector3& vOut : {kvAxisX, kvAxisZ, -kvAxisX, -kvAxisZ}) {
        // The tangent at the node: for vOut = (1, 0, 0) it is +z, so the handles lie before and
        // after the node in the direction of growing angle.
        const BUVector3 vAlong = BUVector3(-vOut.z, 0, vOut.x) * kfHandle;
        circle.nodes.push_back({{vOut, vOut - vAlong, vOut + vAlong}});
    }
    // The nodes lie on a unit circle and the object's scale brings the radius to 10, so the length
    // of about 62.83 is right only if the scale is applied.
    Add({.name = "s", .local = BUMatrix::Scaling(BUVector3(kfRadius))}, circle);
    Start();
    const APIBSpline& api = *gpAPIBSpline;
    const GameObjHandle h = H("s");
    MoveTo(h, {0, 2, 0});
    EXPECT_NEAR(api.GetLength(h, nullptr), 2 * kfPi * kfRadius, 0.02f);
    EXPECT_NEAR(api.GetNodePosInSpline(h, nullptr, 3), 0.75f, 1e-4f);

    BSplineCursor along, nearest;
    // Runs from before the start to beyond one turn, so distances from -10 to about 80 must wrap
    // on a length of about 62.83.
    for (float fAngle = -1.0f; fAngle < 8.0f; fAngle += 0.03f) {
        const BUVector3 vOut(std::cos(fAngle), 0, std::sin(fAngle));
        const BUVector3 vExpected = vOut * kfRadius + BUVector3(0, 2, 0);
        BUVector3 vPosition, vTangent;
        api.GetPosAtDistance(h, nullptr, fAngle * kfRadius, &vPosition, &vTangent, &along);
        EXPECT_THAT(vPosition, IsNear(vExpected, 0.03f)) << fAngle;
        EXPECT_THAT(vTangent, IsNear({-vOut.z, 0, vOut.x}, 0.04f)) << fAngle;
        // The point lies outside the circle and 2 below its plane, which leaves the nearest point
        // at the same angle. The cursor is kept from one step to the next.
        api.GetNextNearestPoint(h, nullptr, kBSplineNearest_None, vOut * 10.5f, &vPosition, nullptr,
                                &nearest);
        EXPECT_THAT(vPosition, IsNear(vExpected, 0.05f)) << fAngle;
    }
    // The centre is 1 away from the circle, within 0.6 + 0.6, and touches it a quarter of the way
    // round. In the next call the circle is 10 away, more than 5 + 4, which gives -1.
    EXPECT_NEAR(api.ContactWithSphere(h, nullptr, {0, 2, 11}, 0.6f, 0.6f), 0.25f, 0.001f);
    EXPECT_EQ(api.ContactWithSphere(h, nullptr, {0, 2, 0}, 5, 4), -1.0f);
}

TEST_F(ObjectTypes, TheLogicMakesAndEditsSplines)
{
    Add({.name = "data", .paramBlocks = {{.uiCRC = 5, .body = DWBytes().U32(77)}}});
    Start();
    const APIBSpline& api = *gpAPIBSpline;
    const BSplinePoint points[] = {Corner(kvZero), Corner({4, 4, 0})};
    const BSplineDefinition line{.pPoints = points, .uiPointsCount = 2, .vPosition = {0, 0, 1}};
    // Creation is refused here, outside the logic's run, while the same definition succeeds inside
    // it. A single point is refused even there.
    EXPECT_EQ(api.Create(line), kGameObjHandleInvalid);
    GameObjHandle h = 0;
    logic.Run([&] {
        EXPECT_EQ(api.Create({.pPoints = points, .uiPointsCount = 1}), kGameObjHandleInvalid);
        h = api.Create(line);
    });
    // Relative to the spline the point is (1, 3, -1). Projected on (4, 4, 0) that is 16 / 32 =
    // 0.5; without y just x counts, 1 / 4 = 0.25.
    EXPECT_FLOAT_EQ(
        api.GetNearestPoint(h, nullptr, kBSplineNearest_None, {1, 3, 0}, nullptr, nullptr), 0.5f);
    EXPECT_FLOAT_EQ(
        api.GetNearestPoint(h, nullptr, kBSplineNearest_IgnoreY, {1, 3, 0}, nullptr, nullptr),
        0.25f);

    // The last argument marks the point as world space: less the spline's z of 1 it becomes (4, 0,
    // 0), and the two legs of 4 add up to 8.
    api.AddNode(h, nullptr, 1, Corner({4, 0, 1}), true);
    EXPECT_FLOAT_EQ(api.GetLength(h, nullptr), 8.0f);
    BUVector3 vPosition;
    // A position beyond 1 is held at the end of an open spline.
    api.GetPos(h, nullptr, 1.5f, &vPosition, nullptr, nullptr);
    EXPECT_THAT(vPosition, IsNear({4, 4, 1}));
    EXPECT_FALSE(api.GetNodePosition(h, nullptr, 3, vPosition, nullptr, nullptr));
    EXPECT_EQ(api.GetNodePosInSpline(h, nullptr, 3), 0.0f);

    // The data is put on the last of three nodes and must move with it to index 1 when node 0
    // goes. A second removal is refused, as it would leave one node.
    api.SetNodeData(h, nullptr, 2, *API().GetParamBlock(H("data"), nullptr, 0));
    EXPECT_TRUE(api.RemoveNode(h, nullptr, 0));
    EXPECT_FALSE(api.RemoveNode(h, nullptr, 0));
    EXPECT_EQ(ReadParams(api.GetNodeData(h, nullptr, 1), 5).U32(), 77u);

    // Without length.
    const BUVector3 vEnd(4, 4, 0);
    // Both nodes now share one local point, so the length is 0. A node's share of the length must
    // then be 0 rather than a division by zero, and a position must still be that point.
    api.SetNodePosition(h, nullptr, 0, vEnd, vEnd, vEnd, false, true);
    EXPECT_EQ(api.GetNodePosInSpline(h, nullptr, 1), 0.0f);
    api.GetPos(h, nullptr, 0.5f, &vPosition, nullptr, nullptr);
    EXPECT_THAT(vPosition, IsNear({4, 4, 1}));
}

// The logic may name any index; one past the end appends, as the table says.
TEST_F(ObjectTypes, ANodeAddedPastTheEndOfASplineGoesLast)
{
    Add({.name = "s"}, DWSpline{.nodes = {{Corner(kvZero)}, {Corner({4, 0, 0})}}});
    Start();
    const APIBSpline& api = *gpAPIBSpline;
    const GameObjHandle h = H("s");
    // The spline has two nodes at first, so 3 already skips an index, and adding one to the
    // largest value would wrap to 0.
    for (const u32 uiIndex : {3u, 1000u, 0xFFFFFFFFu})
        api.AddNode(h, nullptr, uiIndex, Corner({4, 0, 4}), false);
    ASSERT_EQ(api.GetNodeCount(h, nullptr), 5u);
    BUVector3 vPosition;
    ASSERT_TRUE(api.GetNodePosition(h, nullptr, 1, vPosition, nullptr, nullptr));
    EXPECT_THAT(vPosition, IsNear({4, 0, 0}));
    // One leg from the old nodes, one to the first new node, and nothing between the three that
    // coincide: 4 + 4 + 0 + 0.
    EXPECT_FLOAT_EQ(api.GetLength(h, nullptr), 8.0f);
}

TEST_F(ObjectTypes, AZoneAnswersInWorldSpace)
{
    // It covers x from 10 to 12, y from 0 to 3 and z from -4 to 0.
    Add({.name = "z", .local = kQuarterTurn * At(10)}, DWZone{{{0, 0}, {4, 0}, {4, 2}, {0, 2}}, 3});
    Start();
    // A point inside, one above and one beyond a corner. Inside, the nearest point is the point
    // itself, while the nearest edge is the wall at x = 10, half a unit away.
    const struct {
        BUVector3 vPoint, vNearest, vOnEdge;
    } cases[] = {
        {{10.5f, 1, -2}, {10.5f, 1, -2}, {10, 1, -2}},
        {{10.5f, 5, -2}, {10.5f, 3, -2}, {10, 3, -2}},
        {{20, -1, 5}, {12, 0, 0}, {12, 0, 0}},
    };
    for (const auto& [vPoint, vNearest, vOnEdge] : cases) {
        BUVector3 vFound;
        EXPECT_EQ(gpAPIZone->GetNearestPoint(H("z"), nullptr, vPoint, vFound), vPoint == vNearest);
        EXPECT_THAT(vFound, IsNear(vNearest));
        gpAPIZone->GetNearestPointOnEdge(H("z"), nullptr, vPoint, vFound);
        EXPECT_THAT(vFound, IsNear(vOnEdge));

        MoveTo(H("Tester"), vPoint);
        // Restricting the type to plain objects picks out the tester, which has just been moved to
        // the point, and leaves out the zone itself.
        GetObjParams zones, plain{.uiFlags = GetObjTypeFlag(kGameObjectType_Base)};
        EXPECT_EQ(
            gpAPIZone->IsObjInZone(kGameObjHandleGetAll, &zones, kGameObjHandleGetAll, &plain),
            vPoint == vNearest);
        // Drawn a thousandth of the way towards the zone's centre, so that rounding can't put a
        // corner just outside the sphere.
        EXPECT_EQ(gpAPIZone->GetDistanceToBoundingSphere(
                      H("z"), nullptr, vNearest * 0.999f + BUVector3(11, 1.5f, -2) * 0.001f),
                  0.0f);
    }
}

TEST_F(ObjectTypes, ACopyOfAGraphHasLinksOfItsOwn)
{
    const DWParamBlock cost{.uiCRC = 5, .body = DWBytes().U32(12)};
    // The links lie in one array, node after node: gate has one, to well; well has two, to itself
    // and, with a cost, to gate.
    Add({.name = "g", .local = kQuarterTurn},
        DWGraph{{{.name = "gate", .links = {{1}}},
                 {.name = "well", .local = At(0, 0, 3), .links = {{1}, {0, cost}}}}});
    Start();
    const GameObjHandle h = API().Copy(H("g"), nullptr, nullptr, kCopyFlag_None);
    // The original is gone before the copy is read, so a pointer still aimed at the original's
    // nodes or links would show.
    API().Kill(H("g"), nullptr);
    engine->RunFrames(2);

    ASSERT_EQ(gpAPIGraph->FindNodeIndexFromCRC(h, nullptr, DWNameCRC("well")), 1u);
    const GOGraphNode* pWell = gpAPIGraph->GetNode(h, nullptr, 1);
    ASSERT_EQ(pWell->uiLinkCount, 2u);
    // The offset is 1 because gate's single link comes first.
    EXPECT_EQ(pWell->pLinks, gpAPIGraph->GetLinks(h, nullptr) + 1);
    EXPECT_EQ(pWell->pLinks[1].pFromNode, pWell);
    EXPECT_EQ(pWell->pLinks[1].pToNode, gpAPIGraph->GetNodes(h, nullptr));
    EXPECT_EQ(ReadParams(pWell->pLinks[1].pData, 5).U32(), 12u);
    EXPECT_EQ(gpAPIGraph->GetNode(h, nullptr, 2), nullptr);

    BUVector3 vPosition;
    // The node's local (0, 0, 3) goes through the quarter turn, which takes z to x.
    gpAPIGraph->GetNodePos(h, nullptr, 1, nullptr, nullptr, nullptr, &vPosition);
    EXPECT_THAT(vPosition, IsNear({3, 0, 0}));
}

TEST_F(ObjectTypes, ASpotLightsSphereHoldsItsConeAndFollowsIt)
{
    Add({.name = "l", .local = kQuarterTurn}, DWLight{.uiFlags = kLightFlag_Spot, .fAttEnd = 8});
    Start();
    MoveTo(H("l"), {0, 5, 0});
    const GOLight& light = *GLAPIResolveObj<GOLight>(H("l"), nullptr);
    const BUSphere sphere = light.GetBoundingVolume();
    // A sphere about the light itself would need the full range of 8. One through the tip and a
    // rim half a radian off the axis needs just 4 / cos(0.5), about 4.56.
    EXPECT_LT(sphere.mfRadius, 5.0f);
    for (const BUVector3& vLit :
         {BUVector3(0, 5, 0), {8, 5, 0}, {8 * std::cos(0.5f), 5, 8 * std::sin(0.5f)}})
        EXPECT_LE(Distance(vLit, sphere.mOrigin), sphere.mfRadius + 1e-4f);

    API().Activate(H("l"), nullptr, kActivateRequest_Deactivate);
    EXPECT_FALSE(light.IsRegisteredToClippingMgr());
}

} // namespace
