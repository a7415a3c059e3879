/*
 * Gives a test one rigid body to load, push and step without a world around it. LoneBody places
 * its object, loads the body from the bytes of a DWBody through LoadBody and finishes the load,
 * after which Step moves it by hand. ListeningObj passes the messages that the body sends on to a
 * callback.
 */
#pragma once

#include "DiscWriter/DWBody.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Support/MathMatchers.h"
#include "Support/TestMaps.h"

#include <functional>

constexpr float kfStep = 1.0f / 60.0f;

/// An object that hands its messages to the test.
struct ListeningObj final : GOGameObj {
    u32 SendMessage(u32 uiMessage, void* pData) const override
    {
        if (onMessage)
            onMessage(uiMessage, pData);
        return 0;
    }

    void Place(const BUMatrix& pose)
    {
        mFrame.GetLocalMat() = pose;
        UpdateFrame();
    }

    std::function<void(u32, void*)> onMessage;
};

/// Returns why the bytes of a physics chunk do not load, or nothing.
inline std::string LoadBody(PSRigidBodyGO& body, std::span<const u8> bytes)
{
    BUMemStream stream(bytes);
    LDChunk chunk;
    float fDistance = 0.0f;
    if (chunk.Read(stream) && body.Load(chunk, stream, fDistance))
        return "";
    return BUHasFailure() ? BUTakeFailure() : "failed without a reason";
}

/// A loaded body that no world knows, and that the test steps itself.
struct LoneBody {
    explicit LoneBody(const DWBody& desc, const BUMatrix& pose = BUMatrix::Identity())
    {
        // The object is placed before the body loads, so that the body starts out from this pose.
        obj.Place(pose);
        body.SetOwner(&obj);
        EXPECT_EQ(LoadBody(body, desc.Chunk().Bytes()), "");
        body.FinalizeLoad();
        body.UpdatePrecalcIfNeeded();
    }

    // Does the cleaning up for tests that gave the body environment manifolds.
    ~LoneBody() { body.ReleaseEnvManifold(); }

    void Step(u32 uiCount = 1, float fTimeScale = 1.0f)
    {
        // The order matters. The old transform is kept before the move, for UpdateFrame to blend
        // from, and forces are cleared once integrated, so that a push acts for one step. The time
        // scale is applied to the velocities before the move and taken back after it.
        for (u32 i = 0; i < uiCount; ++i) {
            body.UpdatePrecalcIfNeeded();
            body.StorePreviousTransform();
            body.ApplyAndIntegrateForces(kfStep, fTimeScale);
            body.AdjustVelocitiesFromTimescale(fTimeScale);
            body.ResetForces();
            body.UpdateActivationState(kfStep, fTimeScale);
            if (body.IsActive())
                body.UpdateTransform(kfStep);
            body.ResetVelocitiesFromTimescale(fTimeScale);
        }
    }

    /// Wakes it, in a place without gravity.
    void Float(PSPhysicParams params = {})
    {
        // The parameters come by value, so the caller's gravity stays as it was.
        params.vGravity = kvZero;
        body.SetPhysicParams(&params);
        body.Wake();
    }

    // Declared before the body, so that it is destroyed after the body that it owns.
    ListeningObj obj;
    PSRigidBodyGO body;
};

inline DWBodyPrim Ball(const BUVector3& vCenter = kvZero, float fMass = 1.0f)
{
    return {DWShape::Sphere(1.0f), fMass, BUMatrix::Translation(vCenter)};
}
