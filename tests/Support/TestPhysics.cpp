/*
 * Fills a simulation with bodies made from in-memory descriptions and steps the global physics
 * manager by hand. The ball, box, ground and stack helpers all end in Add, which builds the object
 * inside a list, so the references and pointers handed out survive later additions, until
 * RemoveAll. Each body is loaded from the bytes of a chunk and then registered with the manager,
 * which must exist by then.
 */
#include "Support/TestPhysics.h"

#include <stdexcept>

TestPhysicObj::TestPhysicObj(const DWBody& source, const BUMatrix& pose)
{
    miGOFlags |= kGOFlag_Active | kGOFlag_AutoActive | kGOFlag_Registered;
    mFrame.mLocalMat = mFrame.mWorldMat = pose;
    auto* pBody = new PSRigidBodyGO;
    SetPhysic(pBody);

    const DWBytes bytes = source.Chunk().Bytes();
    BUMemStream stream(bytes.Span());
    LDChunk chunk;
    float fDistanceToDeactivate = 0.0f;
    if (!chunk.Read(stream) || !pBody->Load(chunk, stream, fDistanceToDeactivate))
        throw std::runtime_error(BUTakeFailure());
    pBody->FinalizeLoad();
    if (!pBody->IsStatic())
        pBody->Wake();
    gpPhysicMgrPtr->Register(pBody, true);
}

void TestPhysicObj::Place(const BUMatrix& pose)
{
    mFrame.mLocalMat = mFrame.mWorldMat = pose;
    GetPhysic()->ResetFromOwner();
}

void TestPhysicObj::DestroyBody()
{
    RemovePhysic();
}

// The callback only listens: the answer is 0 whether or not one is set.
u32 TestPhysicObj::SendMessage(u32 uiMessage, void* pData) const
{
    if (onMessage)
        onMessage(uiMessage, pData);
    return 0;
}

TestPhysicObj& TestPhysics::Add(const DWBody& source, const BUMatrix& pose)
{
    return mBodies.emplace_back(source, pose);
}

TestPhysicObj& TestPhysics::AddBall(const BUVector3& vPosition, float fRadius, float fMass)
{
    return Add({.prims = {{DWShape::Sphere(fRadius), fMass}}}, BUMatrix::Translation(vPosition));
}

TestPhysicObj& TestPhysics::AddBox(const BUVector3& vPosition, const BUVector3& vHalfSize,
                                   float fMass)
{
    return Add({.prims = {{DWShape::Box(vHalfSize), fMass}}}, BUMatrix::Translation(vPosition));
}

TestPhysicObj& TestPhysics::AddGround(const BUVector3& vTop)
{
    // The box is 1 high either way from its centre, so the centre goes 1 below the wanted top.
    return AddBox(vTop - kvAxisY, {100.0f, 1.0f, 100.0f}, 0.0f);
}

std::vector<TestPhysicObj*> TestPhysics::AddStack(const BUVector3& vFoot, u32 uiHeight)
{
    std::vector<TestPhysicObj*> boxes;
    // A unit box has its centre half a unit above its underside: from a foot at y = 0, three boxes
    // are centred at 0.5, 1.5 and 2.5.
    for (u32 i = 0; i < uiHeight; ++i)
        boxes.push_back(&AddBox(vFoot + kvAxisY * (static_cast<float>(i) + 0.5f)));
    return boxes;
}

TestPhysics::Stacks TestPhysics::AddStacks(u32 uiStacks, u32 uiHeight,
                                           PSActivationState_e activation)
{
    Stacks stacks;
    for (u32 i = 0; i < uiStacks; ++i) {
        // The remainder picks the place in the row and the quotient the row: stack 23 stands at x
        // = 9, z = 6.
        const BUVector3 vFoot(3.0f * static_cast<float>(i % 10), 0.0f,
                              3.0f * static_cast<float>(i / 10));
        for (TestPhysicObj* pBox : AddStack(vFoot, uiHeight))
            stacks.boxes.push_back(pBox);
    }
    Step(kStepsUpright);
    // The poses are recorded after the settling steps, so Upright() restores the settled stacks
    // and not the places where the boxes were first put.
    for (const TestPhysicObj* pBox : stacks.boxes) {
        (*pBox)->OverrideActivationState(activation);
        stacks.poses.push_back((*pBox)->mGOTransform);
    }
    return stacks;
}

void TestPhysics::Stacks::Upright() const
{
    for (size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->Place(poses[i]);
}

void TestPhysics::Step(u32 uiCount)
{
    for (u32 i = 0; i < uiCount; ++i) {
        // Starting half a step ahead puts the total at one and a half steps, well away from where
        // rounding could turn one step into none or two.
        gpPhysicMgrPtr->mfRemainingTime = 0.5f * kfStep;
        gpPhysicMgrPtr->Update(kfStep);
    }
}
