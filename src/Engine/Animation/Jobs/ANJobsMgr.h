#pragma once

#include "Platform/Types.h"

class ANAnimationHandler;
class ANAnimationKF;
struct ANAnimBuffer;
struct ANJobMoveByAnim;
struct ANJobReadKF_IN;
struct ANJobReadKF_OUT;
enum ANJobReadKStates_e : u32;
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
    /// A read of keys; the slot ends it, and says what it needs next. Without input it only
    /// evaluates the states. Either way the node's job counts as run.
    static ANJobReadKStates_e PushJobReadKF(ANUpdateNode& node, const ANJobReadKF_IN* pIn,
                                            ANJobReadKF_OUT& out, ANJobReadKStates_e eState);
    /// The root motion of one step of a keyframe node, handed to the handler.
    static void PushJobMoveByAnim(ANAnimationHandler& handler, ANUpdateNode& node,
                                  ANAnimationKF* pSlot, ANAnimBuffer* pBuffer);
    /// False when there is nothing to move: no bone tracked, or no time gone by.
    static bool FillJobMoveByAnim(ANAnimationHandler& handler, ANUpdateNode& node,
                                  ANAnimationKF* pSlot, ANJobMoveByAnim& job);

    /// Sends the events of the window as messages 6, and the logic's own as messages 185.
    static void JobSendMsg(const ANJobReadKF_SendMsg& job);
};

/// The job front of the engine.
class ANJobsMgr final : public ANJobsMgrBC {};

inline ANJobsMgr* gpAnimJobsMgrPtr = nullptr;
