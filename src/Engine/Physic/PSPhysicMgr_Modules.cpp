/*
 * Turns a module type into a new module that belongs to the caller, who has to check for null.
 */
#include "Engine/Physic/PSPhysicMgr.h"

#include "Engine/Physic/Modules/PSBSplineMove.h"
#include "Engine/Physic/Modules/PSCollisionDamper.h"
#include "Engine/Physic/Modules/PSFollowPosition.h"
#include "Engine/Physic/Modules/PSGroundGrip.h"
#include "Engine/Physic/Modules/PSMoveByAnimation.h"
#include "Engine/Physic/Modules/PSRedirector.h"
#include "Engine/Physic/Modules/PSVehicleSuspension.h"
#include "Engine/Physic/Modules/PSWave.h"

PSModule* PSPhysicMgr::CreateModule(PSModuleTypes_e type)
{
    // There is no default label, so a compiler that checks switches over enums can report an
    // enumerator without a case. A value that matches none leaves the switch and reaches the null
    // below. A new kind of module needs its header above and a case here.
    switch (type) {
    case kPSModuleType_Wave: return new PSWave;
    case kPSModuleType_Camera: return new PSCamera;
    case kPSModuleType_AirGrip: return new PSAirGrip;
    case kPSModuleType_MoveByAnimation: return new PSMoveByAnimation;
    case kPSModuleType_BSplineMove: return new PSBSplineMove;
    case kPSModuleType_GroundGrip: return new PSGroundGrip;
    case kPSModuleType_Redirector: return new PSRedirector;
    case kPSModuleType_CollisionDamper: return new PSCollisionDamper;
    case kPSModuleType_FollowPosition: return new PSFollowPosition;
    case kPSModuleType_VehicleSuspension: return new PSVehicleSuspension;
    case kPSModuleType_RagdollToBasePosition: return new PSRagdollToBasePosition;
    }
    return nullptr;
}
