#pragma once

#include "Platform/Types.h"

class ANAnimationHandler;
class GO3dObjBC;
class RZHAnim;
struct ANJobBlendBuffers;
struct ANJobFinalizeUpdate;
struct ANUpdateNode;
struct GLAnimEvents;

/// The animation events of one step of a keyframe node.
struct ANJobReadKF_SendMsg {
    float fPreviousTime = 0.0f; ///< Seconds; the window is (previous, current], closed at 0.
    float fCurrentTime = 0.0f;
    bool bSkipped = false; ///< A cutscene is being skipped.
    GO3dObjBC* pObj = nullptr;
    RZHAnim* pAnimRes = nullptr;
    GLAnimEvents* pGLAnimEvents = nullptr;
};

/// Where the animation update hands in its work. On this console each job runs at once, on the
/// main thread, inside the push; the callers do not depend on that.
class ANJobsMgrBC {
public:
    static void PushJobBlend(ANUpdateNode& node, ANJobBlendBuffers& job);
    /// Nothing to do: no right side, and the result is the left side.
    [[nodiscard]] static bool IsNullBlendJob(const ANUpdateNode& node,
                                             const ANJobBlendBuffers& job);
    static void PushJobFinalizeUpdate(ANJobFinalizeUpdate& job);

    static void PushJobSendMsg(ANAnimationHandler& handler, ANUpdateNode& node, RZHAnim* pAnim);
    static bool FillJobSendMsg(ANAnimationHandler& handler, const ANUpdateNode& node,
                               RZHAnim* pAnim, ANJobReadKF_SendMsg& job);
    /// Sends the events of the window as messages 6, and the logic's own as messages 185.
    static void JobSendMsg(const ANJobReadKF_SendMsg& job);
};

/// The job front of the engine.
class ANJobsMgr final : public ANJobsMgrBC {};

inline ANJobsMgr* gpAnimJobsMgrPtr = nullptr;
