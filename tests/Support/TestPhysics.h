#pragma once

#include "DiscWriter/DWBody.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Support/TestMaps.h"

#include <list>

/// A running object whose body is registered and awake, or asleep if it is static.
/// `->` leads to the body.
class TestPhysicObj : public GOGameObj {
public:
    TestPhysicObj(const DWBody& source, const BUMatrix& pose);
    ~TestPhysicObj() override { DestroyBody(); }

    PSRigidBodyGO* operator->() const { return GetPhysic(); }

    /// Of the centre of mass, as the last step left it.
    [[nodiscard]] BUVector3 Position() const { return GetPhysic()->mTransform.Trans(); }

    /// As the logic would put it there.
    void Place(const BUMatrix& pose);
    void DestroyBody();

    std::function<void(u32 uiMessage, void* pData)> onMessage;

private:
    u32 SendMessage(u32 uiMessage, void* pData) const override;
};

/// The engine with some collision maps, and a simulation that the test fills and steps by hand.
class TestPhysics : public TestMaps {
public:
    static constexpr float kfStep = 1.0f / 60.0f;

    explicit TestPhysics(const std::vector<DWChunk>& maps = {}) : TestMaps(maps) {}

    TestPhysicObj& Add(const DWBody& source, const BUMatrix& pose);

    /// A mass of 0 makes these static.
    TestPhysicObj& AddBall(const BUVector3& vPosition, float fRadius = 0.5f, float fMass = 1.0f);
    TestPhysicObj& AddBox(const BUVector3& vPosition, const BUVector3& vHalfSize = BUVector3(0.5f),
                          float fMass = 1.0f);

    /// A static slab whose top is a square of 200 by 200 about that point.
    TestPhysicObj& AddGround(const BUVector3& vTop = kvZero);

    /// Unit boxes, one on another, from the lowest up.
    std::vector<TestPhysicObj*> AddStack(const BUVector3& vFoot, u32 uiHeight);

    /// Stacks of unit boxes ten to a row, 3 m apart, stepped upright for half a second; then each
    /// box takes the activation state given. Upright() puts them back as they stood then.
    struct Stacks {
        std::vector<TestPhysicObj*> boxes;
        std::vector<BUMatrix> poses;
        void Upright() const;
    };
    Stacks AddStacks(u32 uiStacks, u32 uiHeight, PSActivationState_e activation);
    static constexpr u32 kStepsUpright = 30;

    template <class Joint, class... Args>
    static Joint& AddJoint(Args&&... args)
    {
        auto* pJoint = new Joint(std::forward<Args>(args)...);
        gpPhysicMgrPtr->mCollisionWorld.AddConstraint(pJoint, true);
        return *pJoint;
    }

    void RemoveAll() { mBodies.clear(); }

    /// Updates the physics alone, with exactly one step in each update.
    static void Step(u32 uiCount = 1);

private:
    std::list<TestPhysicObj> mBodies;
};
