#pragma once

#include "API/APICameraAnimTypes.h"
#include "Engine/Animation/Jobs/ANJobsKF.h"

class GOGameObj;

/// The optics that a keyframe animation gives the camera it plays on: the latest key of each
/// channel, evaluated after every read and sent to the camera. Part of a keyframe slot; main
/// thread. Times are seconds of animation time.
class ANCamera {
public:
    /// At each play: takes the animation's camera bits, from its info flags. Keeps the channels.
    void Initialize(u32 uiAnimInfoFlags);
    /// At a stop: forgets what was keyed, but keeps the values.
    void Terminate() { muiCameraFlags = kANCamera_None; }

    /// After a read: keeps the channels that it brought, and fills the message at the read's
    /// time. False, leaving the message alone, while nothing has been keyed.
    bool JobReadKFTerminate(const ANJobReadKF_OUT& out, CameraAnimUpdate_MsgData& msg);
    /// The same, and sends the message to the animated object at once.
    void JobReadKFTerminate(const ANJobReadKF_OUT& out, GOGameObj* pTarget);

    /// The channel at that time, if it was ever keyed.
    [[nodiscard]] static bool UpdateChannel(float fTime, const ANCameraKFParams& channel,
                                            float& fValue);
    static void CopyParams(ANCameraKFParams* pDestination, const ANCameraKFParams* pSource,
                           u32 uiIndex, float fOffset);

    /// The vertical field of view in radians at that time; 0 without that channel.
    [[nodiscard]] float GetFOV(float fTime) const;
    /// The keys hold a horizontal field of view, for a picture of 4 : 3.
    [[nodiscard]] static float VerticalFOV(float fHorizontal);

    ANCameraFlags_e muiCameraFlags = kANCamera_None;
    ANCameraKFParams mpCameraKF[kANCameraChannel_Count] = {};
    bool mbBokehFarActive = false;
    bool mbBokehNearActive = false;
};
