#pragma once

#include "API/APIFlags.h"
#include "API/APIGameObjTypes.h"
#include "BaseUtils/Math/BUVector3.h"

class GOZone;

enum AD2ListenerFlags_e : u16 {
    kAD2ListenerFlag_Mirrored = 0x1,
    kAD2ListenerFlag_AttenuationChanged = 0x2,
};
API_FLAG_OPERATORS(AD2ListenerFlags_e)

/// One of the four ears of the game. Owned by the audio manager; the occlusion manager follows its
/// game object each frame. Main thread only.
struct AD2Listener {
    static constexpr u32 kNbReverbZones = 3;

    void Reset()
    {
        muiGOHandle = kGameObjHandleInvalid;
        muiFlags = {};
        mVecListenerTrans = BUVector3(0.0f);
        mVecListenerAt = BUVector3(0.0f, 0.0f, 1.0f);
        mVecListenerUp = BUVector3(1.0f, 0.0f, 0.0f);
        mListenerVelocity = BUVector3(0.0f);
        mfAttenuationDB = 0.0f;
        for (GOZone*& pZone : mppReverbZones)
            pZone = nullptr;
    }

    u16 muiListenerObjectDirtyCount = 0;
    u16 muiListenerPositionDirtyCount = 0;
    u16 muiListenerVelocityDirtyCount = 0;
    AD2ListenerFlags_e muiFlags{};
    GameObjHandle muiGOHandle = kGameObjHandleInvalid;
    BUVector3 mVecListenerTrans{0.0f};
    BUVector3 mVecListenerAt{0.0f, 0.0f, 1.0f};
    BUVector3 mVecListenerUp{1.0f, 0.0f, 0.0f};
    BUVector3 mListenerVelocity{0.0f};
    float mfAttenuationDB = 0.0f;
    GOZone* mppReverbZones[kNbReverbZones] = {};
};
