/*
 * Checks how objects move, turn and scale through the API, alone, under a parent and with a
 * physics body. Most tests place objects so that a wrong order of scale, turn and translation
 * gives a different position, then read the world position or the rows of the world matrix. The
 * later ones also look into the rigid body, whose own transform and flags must keep up with the
 * object.
 */
#include "DiscWriter/DWBody.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "ObjRig.h"

namespace {

class Transforms : public ObjRig {
protected:
    // Unlike PosOf this gives the axes too, whose lengths show the scale.
    static BUMatrix WorldOf(GameObjHandle hObj)
    {
        BUMatrix mat;
        API().GetWorldTransform(hObj, nullptr, mat);
        return mat;
    }
};

TEST_F(Transforms, AChildFollowsItsTurnedAndScaledParentAndStaysPutOnLeaving)
{
    // Scaled first, then turned, then moved: a child at (0, 1, 3) goes to (0, 2, 6), then (6, 2,
    // 0), then (16, 2, 0).
    Add({.name = "parent", .local = BUMatrix::Scaling(BUVector3(2.0f)) * kQuarterTurn * At(10)});
    for (const char* pszName : {"keeps", "resets", "orphan"})
        Add({.name = pszName, .local = At(0, 1, 3), .parent = "parent"});
    // Ignoring the parent's scale but not its turn or place, the same local position gives (3, 1,
    // 0) and then (13, 1, 0).
    Add({.name = "rigid",
         .local = At(0, 1, 3),
         .parent = "parent",
         .uiFlags = kGOFlag_IgnoreParentScale});
    Start();
    EXPECT_THAT(PosOf(H("keeps")), IsNear({16, 2, 0}));
    EXPECT_THAT(PosOf(H("rigid")), IsNear({13, 1, 0}));

    // The world position must come out exactly, though the object still hangs under a turned and
    // scaled parent.
    API().SetWorldTransform(H("rigid"), nullptr, At(-4, 5, 6), false, true);
    EXPECT_THAT(PosOf(H("rigid")), IsNear({-4, 5, 6}));

    // Both leave before the parent moves, so they must stay at x = 16, one with the scale of 2 in
    // its axes and one back at length 1.
    API().LeaveParent(H("keeps"), nullptr);
    API().LeaveParentResetScale(H("resets"), nullptr);
    MoveTo(H("parent"), kvZero);
    API().Kill(H("parent"), nullptr);
    engine->RunFrames(2);
    EXPECT_THAT(PosOf(H("keeps")), IsNear({16, 2, 0}));
    EXPECT_THAT(WorldOf(H("keeps")).At(), IsNear({2, 0, 0}));
    EXPECT_THAT(WorldOf(H("resets")).At(), IsNear({1, 0, 0}));
    // Still a child when the parent went to the origin, it moved along from x = 16 to 6, then
    // outlived the parent without one.
    EXPECT_THAT(PosOf(H("orphan")), IsNear({6, 2, 0}));
    EXPECT_EQ(API().GetParent(H("orphan"), nullptr), kGameObjHandleInvalid);
}

TEST_F(Transforms, NoObjectBecomesItsOwnAncestor)
{
    Add({.name = "a"});
    Add({.name = "b", .parent = "a"});
    Add({.name = "c", .parent = "b"});
    Start();
    // Without parameters this handle matches nothing. With them, as in the next call, it also
    // offers c itself and its ancestors a and b, which must be refused; the tester is the one to
    // become a child.
    API().AddChild(H("c"), nullptr, kGameObjHandleGetAll, nullptr);
    GetObjParams all;
    API().AddChild(H("c"), nullptr, kGameObjHandleGetAll, &all);
    EXPECT_EQ(API().GetParent(H("a"), nullptr), kGameObjHandleInvalid);
    EXPECT_EQ(API().GetParent(H("c"), nullptr), H("b"));
    EXPECT_EQ(API().GetChild(H("c"), nullptr), H("Tester"));

    // Allowed, since a is above c already: c leaves b and becomes a second child of a.
    API().AddChild(H("a"), nullptr, H("c"), nullptr);
    EXPECT_EQ(API().GetChild(H("b"), nullptr), kGameObjHandleInvalid);
    // No frame runs after this, so the killed child must leave the list at once.
    API().Kill(H("c"), nullptr);
    EXPECT_EQ(API().GetChild(H("a"), nullptr), H("b"));
}

TEST_F(Transforms, EveryWayToTurnKeepsTheScale)
{
    Add({.name = "a"});
    Start();
    const GameObjHandle h = H("a");
    // Deliberately not of unit length: the 5 and 3 must not end up in the scale.
    const BUVector3 vLongUp(0, 5, 0), vLongAt(3, 0, 0);
    // Four ways to the same quarter turn about y, taking z to x, so one set of expectations serves
    // them.
    const std::function<void()> turns[] = {
        [&] { API().SetPos(h, nullptr, &vLongUp, &vLongAt, nullptr); },
        [&] { API().SetPosAt(h, nullptr, &vLongUp, &vLongAt, nullptr); },
        [&] { API().SetYawPitchRoll(h, nullptr, kfPi / 2, 0, 0); },
        [&] { API().Rotate(h, nullptr, vLongUp, kfPi / 2); },
    };
    for (const auto& Turn : turns) {
        // Undoes the previous turn, so that each way starts from the same scale and place.
        API().SetLocalTransform(h, nullptr, BUMatrix::Scaling({2, 3, 4}) * At(7), false, true);
        Turn();
        // Giving just the up axis the object already has must leave the heading alone.
        API().SetPos(h, nullptr, &vLongUp, nullptr, nullptr);
        // Rows keep their own factor: right, scaled by 2, now points to -z, and at, scaled by 4,
        // to +x.
        EXPECT_THAT(WorldOf(h).Right(), IsNear({0, 0, -2}));
        EXPECT_THAT(WorldOf(h).Up(), IsNear({0, 3, 0}));
        EXPECT_THAT(WorldOf(h).At(), IsNear({4, 0, 0}));
        EXPECT_THAT(PosOf(h), IsNear({7, 0, 0}));
    }

    API().Scale(h, nullptr, BUVector3(1.0f));
    // Up and at are parallel here and span no frame, so up has to be chosen otherwise and comes
    // out as y.
    API().SetPosAt(h, nullptr, &kvAxisZ, &kvAxisZ, nullptr);
    EXPECT_THAT(WorldOf(h).Up(), IsNear(kvAxisY));
}

TEST_F(Transforms, TheScaleIsWhatTheLastScalingOrMatrixGave)
{
    Add({.name = "a"});
    Start();
    const GameObjHandle h = H("a");
    const auto ScaleOf = [&] {
        BUVector3 vScale{};
        API().GetScale(h, nullptr, vScale);
        return vScale;
    };
    const BUVector3 vRight(2, 0, 0), vUp(0, 3, 0), vAt(0, 0, 4), vTrans(1, 2, 3);
    // The translation is dropped along with the axes, so a call without the right axis is no way
    // to move an object.
    API().SetScaledPos(h, nullptr, &vUp, &vAt, nullptr, &vTrans);
    EXPECT_THAT(PosOf(h), IsNear(kvZero)) << "without a right axis nothing changes";
    // The scale is taken from the lengths of the three axes.
    API().SetScaledPos(h, nullptr, &vUp, &vAt, &vRight, &vTrans);
    EXPECT_THAT(ScaleOf(), IsNear({2, 3, 4}));
    EXPECT_THAT(PosOf(h), IsNear(vTrans));

    // A matrix forgets the cached scale, which is then read from its rows.
    API().SetWorldTransform(h, nullptr, BUMatrix::Scaling({5, 6, 7}) * kQuarterTurn, false, true);
    EXPECT_THAT(ScaleOf(), IsNear({5, 6, 7}));
    // Replaces the scale instead of multiplying it: 5 becomes 0.5, not 2.5. The rows are measured
    // as well, to see that the matrix itself changed.
    API().Scale(h, nullptr, {0.5f, 1, 2});
    EXPECT_THAT(ScaleOf(), IsNear({0.5f, 1, 2}));
    EXPECT_THAT(WorldOf(h).Right().Length(), testing::FloatNear(0.5f, 1e-5f));
    EXPECT_THAT(WorldOf(h).At().Length(), testing::FloatNear(2.0f, 1e-5f));
}

TEST_F(Transforms, OnlyAnUnsafeMoveMarksABodyWithAKeyPrimitiveAsPlaced)
{
    Add({.name = "ball", .chunks = {DWBody{.prims = {{DWShape::Sphere(0.5f), 1.0f}}}.Chunk()}});
    Add({.name = "plain", .chunks = {DWBody{.prims = {{DWShape::Sphere(0.5f), 1.0f}}}.Chunk()}});
    Start();
    PSRigidBodyGO& keyed = *gpGameObjMgrPtr->FindObj(H("ball"))->GetPhysic();
    // The bodies are alike but for this ID, so a difference in the flag comes from the key
    // primitive alone.
    keyed.muiKeyCollisionPrimitiveID = 0;
    const BUVector3 vTrans(0, 4, 0);
    const struct {
        GameObjHandle h;
        bool bSafe;
        bool bPlaced;
    } kCases[] = {{H("ball"), true, false}, {H("ball"), false, true}, {H("plain"), true, true}};
    for (const auto& [h, bSafe, bPlaced] : kCases) {
        PSRigidBodyGO& body = *gpGameObjMgrPtr->FindObj(h)->GetPhysic();
        // Cleared before each move because the flag may be left from an earlier one; ball is moved
        // twice.
        body.muiFlags &= ~kPhysicFlag_Teleported;
        (bSafe ? API().SafeSetPos : API().SetPos)(h, nullptr, nullptr, nullptr, &vTrans);
        EXPECT_EQ((body.muiFlags & kPhysicFlag_Teleported) != 0, bPlaced) << bSafe;
        EXPECT_THAT(PosOf(h), IsNear(vTrans));
    }
}

TEST_F(Transforms, ATurnOnTheSpotTakesTheBodiesBelowAlong)
{
    // Neither mill nor arm has a body, so the turn must pass through both to reach the one on
    // weight.
    Add({.name = "mill"});
    Add({.name = "arm", .local = At(0, 0, 1), .parent = "mill"});
    Add({.name = "weight",
         .local = At(0, 0, 2),
         .parent = "arm",
         .chunks = {DWBody{.prims = {{DWShape::Sphere(0.5f), 1.0f}}}.Chunk()}});
    Start();
    const PSRigidBodyGO& body = *gpGameObjMgrPtr->FindObj(H("weight"))->GetPhysic();

    // The weight is 1 + 2 = 3 along z, and a quarter turn about y takes that to x = 3. The mill
    // itself doesn't change place.
    API().Rotate(H("mill"), nullptr, kvAxisY, kfPi / 2);
    engine->RunFrames(2);
    EXPECT_THAT(body.mTransform.Trans(), IsNear({3, 0, 0}));
    EXPECT_THAT(body.mTransform.At(), IsNear(kvAxisX));
}

TEST_F(Transforms, BodiesFallUnlessCarriedAndGoWhereTheyArePut)
{
    const DWChunk ball = DWBody{.prims = {{DWShape::Sphere(0.5f), 1.0f}}}.Chunk();
    Add({.name = "ball", .local = At(10), .chunks = {ball}});
    Add({.name = "hook"});
    Add({.name = "hung", .local = At(0, -1), .parent = "hook", .chunks = {ball}});
    Start();
    const GameObjHandle hCopy = API().Copy(H("ball"), nullptr, nullptr, kCopyFlag_None);
    MoveTo(hCopy, {20, 0, 0});
    // Woken so that a body at rest isn't mistaken for one that is carried.
    for (const GameObjHandle h : {H("ball"), H("hung"), hCopy})
        gpGameObjMgrPtr->FindObj(h)->GetPhysic()->Wake();
    // With the hook at y = 5 the hung ball belongs at 5 - 1 = 4, and must still be there after 30
    // frames in which the free balls drop.
    MoveTo(H("hook"), {0, 5, 0});
    engine->RunFrames(30);
    EXPECT_LT(PosOf(H("ball")).y, -4.0f);
    // The copy has a body of its own: it falls from where it was put, at x = 20, not from beside
    // the original.
    EXPECT_THAT(PosOf(hCopy), IsNear({20, -5, 0}, 0.5f));
    EXPECT_THAT(PosOf(H("hung")), IsNear({0, 4, 0}));
    EXPECT_THAT(gpGameObjMgrPtr->FindObj(H("hung"))->GetPhysic()->mGOTransform.Trans(),
                IsNear({0, 4, 0}));

    PSRigidBodyGO& body = *gpGameObjMgrPtr->FindObj(hCopy)->GetPhysic();
    // Cleared so that finding it set afterwards proves the turn did it. The body's transform is
    // checked with no frame between, so it must follow at once.
    body.muiFlags &= ~kPhysicFlag_NeedsPrecalc;
    API().Rotate(hCopy, nullptr, kvAxisY, kfPi / 2);
    EXPECT_TRUE(body.muiFlags & kPhysicFlag_NeedsPrecalc);
    EXPECT_THAT(body.mTransform.At(), IsNear(kvAxisX));

    API().RemovePhysic(H("ball"), nullptr);
    API().AddPhysic(H("hook"), nullptr);
    // Read after the body is removed. With nothing left to move the ball, the position must stay
    // exactly equal, without a tolerance.
    const BUVector3 vStopped = PosOf(H("ball"));
    engine->RunFrames(3);
    EXPECT_EQ(PosOf(H("ball")), vStopped);
    EXPECT_TRUE(API().HasPhysic(H("hook"), nullptr));
}

} // namespace
