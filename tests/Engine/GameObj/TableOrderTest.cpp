/*
 * Pins the order of the entries in four API tables by comparing their names, joined by spaces,
 * with a written list. A renamed, moved, added or removed entry changes the string and fails the
 * test. The four checks are expectations, not assertions, so a mismatch in one table still lets
 * the others be compared.
 */
#include "API/APIBSpline.h"
#include "API/APIGameObj.h"
#include "API/APIGraph.h"
#include "API/APIZone.h"
#include "Support/APIEntryNames.h"

#include <gtest/gtest.h>

// Modules that are already built rely on these orders.
TEST(GameObjTables, KeepTheirOrder)
{
    // Adjacent literals are joined into one string, so each piece but the last must end in a
    // space, or two names would run together. An entry inserted ahead of Kill, now sixth, would
    // shift Kill and everything after it; one added at the end shifts nothing. Entries marked as
    // deprecated hold their places for the same reason.
    EXPECT_STREQ(API_ENTRY_NAMES(APIGameObj),
                 "Copy GetGameObj GetObjByName GetObjName SetObjName Kill KillWithChildren "
                 "IsKilled GetParent LeaveParent GetParentBone GetChild GetSibling AddChild "
                 "GetPos GetLocalPos SetPos SetPosAt SetYawPitchRoll Rotate GetGroupMask "
                 "AddGroupMask RemoveGroupMask GetGroupId SetGroupId SetTimeScale GetTimeScale "
                 "SetScaleWithEngine GetScaleWithEngine Activate IsActive "
                 "AutoDeactivationSetReferenceObject AutoDeactivationAddDeactivableObjects "
                 "AutoDeactivationRemoveDeactivableObjects Scale SetPackage GetPackage Pause "
                 "IsPaused HasPhysic TimerCreate TimerKill TimerReset TimerGetTime "
                 "TimerSetInterval TimerStart TimerStop TimerUseScale GetType FindGameObjFromCRC "
                 "GetGameObjCRC TimerSingleShot IsCopyAllowed GetAutoDeactivationDistances "
                 "SafeSetPos SafeSetPosAt AutoDeactivationRemoveReferenceObject "
                 "LoadUsedResourcesDiscardableData UnloadUsedResourcesDiscardableData "
                 "GetPackagePausableMask SetPackagePausableMask "
                 "IsUsedResourcesDiscardableDataLoaded SetScaleWithPackage GetScaleWithPackage "
                 "GetActivationState GetParamBlockCount FindParamBlockIndexFromCRC GetParamBlock "
                 "SetScaledPos SafeSetScaledPos TranslateGOWithUpAndAtLimitations "
                 "LeaveParentResetScale SetRenderPosOverrideMgr SetEnableRenderPosOverride "
                 "GetVariableCount GetVariableInfo FindVariableByCRC GetVariableValue "
                 "SetVariableValue GetSourceCRC SetHUD3DHitTestable GetHUD3DHitTestable "
                 "SetGameObjectInitManager IsActiveAndRegistered GetResources GetScale "
                 "GetWorldTransform GetWorldOriPos GetLocalTransform GetLocalOriPos "
                 "SetWorldTransform_Deprecated SetWorldOriPos_Deprecated "
                 "SetLocalTransform_Deprecated SetLocalOriPos_Deprecated "
                 "AutoDeactivationAddReferenceObject SetWorldTransform SetWorldOriPos "
                 "SetLocalTransform SetLocalOriPos AddPhysic RemovePhysic SetIgnoreParentScale "
                 "GetIgnoreParentScale SetCustomCopyKill IsValidGameObjHandle "
                 "SetCustomFrequencyDistance");
    // The order doesn't follow the subject: GetNextNearestPoint is last, far from GetNearestPoint
    // in seventh place. Moving it next to its relative would shift the entries between them.
    EXPECT_STREQ(API_ENTRY_NAMES(APIBSpline),
                 "AddNode RemoveNode GetNodeCount GetLength GetNodeData SetNodeData "
                 "GetNearestPoint GetLOD SetLOD ContactWithSphere SetCircular GetCircular "
                 "GetNodePosition SetNodePosition GetNodePosInSpline GetPos GetPosAtDistance "
                 "GetBSphere Create GetNextNearestPoint");
    // GetNearestPoint and GetNearestPointOnEdge can be called with the same arguments, so swapping
    // them would still compile while built modules got the other function.
    EXPECT_STREQ(API_ENTRY_NAMES(APIZone),
                 "IsObjInZone IsPointInZone GetDistanceToBoundingSphere GetBSphere "
                 "GetLocalSpacePoints GetHeight GetNearestPoint GetNearestPointOnEdge "
                 "GetMoodboxHandle");
    // The comparison is of characters, not pointers, so the two strings may lie in different
    // places.
    EXPECT_STREQ(API_ENTRY_NAMES(APIGraph),
                 "FindNodeIndexFromCRC GetNode GetNodes GetNodeCount GetLinks GetLinkCount "
                 "GetNodePos");
}
