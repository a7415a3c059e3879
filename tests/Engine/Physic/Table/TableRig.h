/*
 * Shorthands for tests that drive physics objects and their modules through the function table at
 * gpAPIPhysic, which must be set before any of them is called.
 */
#pragma once

#include "API/APIPhysic.h"
#include "Support/MathMatchers.h"
#include "Support/TestPhysics.h"

#include <gmock/gmock.h>

inline constexpr float kfNaN = std::numeric_limits<float>::quiet_NaN();

inline const APIPhysic& API()
{
    return *gpAPIPhysic;
}

/// Attaches a module and switches it on.
inline u32 AddModule(const GOGameObj& obj, PSModuleTypes_e type, const void* pRecord = nullptr)
{
    const u32 hModule = API().ModuleCreate(obj.GetHandle(), nullptr, type);
    // Without a record the module keeps the parameters it was created with.
    if (pRecord)
        API().ModuleSetParams(hModule, pRecord);
    API().ModuleSetContext(hModule, 1);
    API().SetContext(obj.GetHandle(), nullptr, 1);
    return hModule;
}

inline void SwitchGravityOff(const GOGameObj& obj)
{
    API().SetPhysicParams(obj.GetHandle(), nullptr, {.vGravity = kvZero});
}
