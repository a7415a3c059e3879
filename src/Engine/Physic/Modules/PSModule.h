#pragma once

#include "API/APIPhysicModules.h"

class GO3dObjBC;
class GOGameObj;
class PSManifold;
class PSRigidBody;

/// Where in a step a module can act. Each is the number of a bit in PSModule::GetActiveFlags.
enum PSModulePhases_e : u32 {
    kModulePhase_Pre,    ///< Before the forces are integrated.
    kModulePhase_Update, ///< For each manifold with points, before it is solved.
    kModulePhase_Post,   ///< After the solver.
    kModulePhase_Final,  ///< After the body has moved.
    kModulePhase_Count,
};

/// What the update phase can tell the solver about one manifold.
enum PSContactResponse_e : u32 {
    kContactResponse_Body0Immovable = 0x1,
    kContactResponse_Body1Immovable = 0x2,
};

/// A behaviour that steers one rigid body, its owner, from inside the step. Main thread only.
/// One that is attached is deleted through PSPhysicMgr::Destroy.
class PSModule {
public:
    static constexpr u32 kDefaultPriority = 256;

    // For muiBaseFlags, which the engine only stores.
    static constexpr u32 kDefaultBaseFlags = 0x10000000;
    static constexpr u32 kCameraBaseFlags = 0x50000000;
    static constexpr u32 kGroundGripBaseFlags = 0x70000000;

    PSModule(PSModuleTypes_e type, u32 uiBaseFlags);
    PSModule(const PSModule&) = delete;
    PSModule& operator=(const PSModule&) = delete;
    virtual ~PSModule() { FreeHandle(); }

    /// Null for a stale handle.
    [[nodiscard]] static PSModule* FromHandle(u32 uiHandle);

    /// After this the logic no longer finds the module.
    void FreeHandle();

    /// True if the solver is to ignore the manifold. `uiResponse` is PSContactResponse_e.
    virtual bool Update(PSManifold*, float /*fDeltaT*/, u32& /*uiResponse*/) { return false; }
    virtual void PreUpdate(float /*fDeltaT*/) {}
    virtual void PostUpdate(float /*fDeltaT*/) {}
    virtual void FinalUpdate(float /*fDeltaT*/) {}

    /// Null stands for the kind's defaults.
    virtual void SetParams(const void* pParams) = 0;
    virtual void GetParams(void* pParams) = 0;

    /// A bit for each of the PSModulePhases_e in which it acts.
    [[nodiscard]] virtual u32 GetActiveFlags() const = 0;
    virtual void DoAction(u32 /*uiAction*/, void* /*pData*/) {}

    void SetOwner(PSRigidBody* pOwner) { mpOwner = pOwner; }
    void SetContext(u32 uiContext);

    /// Leaves the owner's list as it is; see PSRigidBody::ChangeModulePriority.
    void SetPriority(u32 uiPriority) { muiPriority = uiPriority; }

    PSModuleTypes_e mType;
    PSRigidBody* mpOwner = nullptr;
    PSModule* mpNextInList[kModulePhase_Count] = {}; ///< In each of the owner's chains.
    u32 muiBaseFlags;
    u32 muiContext = 0;                 ///< It runs while this shares a bit with its owner's.
    u32 muiHandle;                      ///< 0 if the table was full.
    u32 muiPriority = kDefaultPriority; ///< The smaller runs first.

protected:
    [[nodiscard]] GOGameObj* GetOwnerObj() const;

    /// Null unless the owner is the body of a 3D object itself.
    [[nodiscard]] GO3dObjBC* GetOwner3dObj() const;

    /// The seconds that all the steps of this frame cover.
    [[nodiscard]] static float GetFrameTime(float fStep);
};

struct PSModuleCompareFunc {
    bool operator()(const PSModule* pA, const PSModule* pB) const
    {
        return pA->muiPriority < pB->muiPriority;
    }
};
