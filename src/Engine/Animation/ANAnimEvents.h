#pragma once

#include "API/APIResourceTypes.h"

class GO3dObjBC;

/// The events that the logic placed on a 3D object's animations: four slots, each told when its
/// animation reaches its time. Owned by the object (its component 20); main thread only.
struct GLAnimEvents {
    static constexpr u32 kSlotCount = 4;

    struct MsgData {
        u32 uiCustomTag = 0;
        void* pEventData = nullptr; ///< A heap block of its own, or null.
        u32 uiEventDataSize = 0;
    };

    struct Slot {
        ResourceHandle mhAnimKFsHandle = kResourceHandleInvalid; ///< Invalid while free.
        float mfAnimEventTime = 0.0f;
        MsgData mAnimEventData;

        void Free();
    };

    GLAnimEvents() = default;
    GLAnimEvents(const GLAnimEvents&) = delete;
    GLAnimEvents& operator=(const GLAnimEvents&) = delete;
    ~GLAnimEvents();

    [[nodiscard]] bool HasAny() const;
    /// Null for a free slot that it lacks.
    [[nodiscard]] Slot* FindFree();
    void RemoveAnim(ResourceHandle hAnim);

    [[nodiscard]] static GLAnimEvents* Find(const GO3dObjBC& obj);
    static GLAnimEvents& GetOrCreate(GO3dObjBC& obj);
    static void Destroy(GO3dObjBC& obj);

    Slot mSlots[kSlotCount];
};
