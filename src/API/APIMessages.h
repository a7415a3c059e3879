#pragma once

#include "Platform/Types.h"

/// The numbered messages that the engine sends to logic objects. A payload is only valid during
/// the call that delivers it.
enum MessageIds_e : u32 {
    kMessage_PrimCollision = 7,         ///< Payload: PhysicPrimCollision_MsgData.
    kMessage_Timer = 2,                 ///< Payload: GOTimer_MsgData.
    kMessage_ObjInitialised = 3,        ///< To the init manager. Payload: the GameObjHandle.
    kMessage_PackageLoaded = 8,         ///< Payload: the package's u32 ID.
    kMessage_PrimCollisionWithEnv = 32, ///< Payload: PhysicPrimCollisionWithEnv_MsgData.
    kMessage_MaterialAnimEnd = 35,      ///< Payload: ANMaterialAnimEnd_MsgData.
    kMessage_LanguageChanged = 88,      ///< No payload.
    kMessage_BelowPhysicFloor = 103,    ///< No payload. Repeats while the body moves there.
    kMessage_SphereCastHit = 108,       ///< Payload: SphereCastHit_MsgData.
    kMessage_ResourceLoadFailed =
        126,                     ///< Payload: the ResourceHandle whose data could not be read.
    kMessage_RayHitObject = 119, ///< Payload: PSRayIntersectionOut.
    kMessage_RestrainedInsideEnv = 125, ///< Payload: PhysicRestrainedInsideEnv_MsgData.
    kMessage_RaycastResult = 127,       ///< Payload: PSRaycastResult_MsgData.
    kMessage_RayHitTriangle = 132,      ///< Payload: PSRayIntersectionOut.
    kMessage_Redirected = 143,          ///< Payload: GORedirected_MsgData.
    kMessage_ScreenshotTaken = 153,     ///< Payload: GRScreenshotTaken_MsgData.
    kMessage_PackageActivated = 174,    ///< Payload: the package's u32 ID.
    kMessage_PackageUnloaded = 179,     ///< Payload: the package's u32 ID.
    kMessage_CameraAnimUpdate = 136,    ///< Payload: CameraAnimUpdate_MsgData.

    // From a body's modules, in the middle of a step.
    kMessage_RedirectorPreUpdate = 100,   ///< Payload: PSRedirector_Base_MsgData.
    kMessage_RedirectorUpdate = 101,      ///< Payload: PSRedirector_Update_MsgData.
    kMessage_RedirectorPostUpdate = 102,  ///< Payload: PSRedirector_Base_MsgData.
    kMessage_CollisionDamper = 105,       ///< Payload: PSDamper_Update_MsgData.
    kMessage_RedirectorFinalUpdate = 109, ///< Payload: PSRedirector_Base_MsgData.

    // From the console's services.
    kMessage_GameSaved = 9,          ///< Payload: SaveGameResults_e. Also for the banner.
    kMessage_GameLoaded = 10,        ///< Payload: SaveGameResults_e.
    kMessage_InputUpdate = 11,       ///< Payload: InputUpdate_MsgData.
    kMessage_IOErrorResolved = 13,   ///< Payload: IOError_MsgData.
    kMessage_GameDeleted = 23,       ///< Payload: SaveGameResults_e.
    kMessage_GameListRefreshed = 26, ///< Payload: SaveGameResults_e.
    kMessage_HomeMenuRefused = 56,   ///< No payload. HOME was pressed, but its menu cannot open.
    kMessage_HomeMenu = 78,          ///< Payload: u32, 1 when the HOME menu opened, 0 closed.
    kMessage_IOError = 79,           ///< Payload: IOError_MsgData.
    kMessage_SaveGameExists = 85,    ///< Payload: SaveGameResults_e.

    // From the movies. Payload: the MovieHandle.
    kMessage_MovieEnded = 14,     ///< Ended, stopped, failed, or cancelled before it started.
    kMessage_MovieStarted = 87,   ///< Playback began.
    kMessage_MoviePrepared = 114, ///< A prepared movie is ready to play, or failed to prepare.
    kMessage_MovieFailed = 115,   ///< It could not be played.
    kMessage_MovieFreed = 141,    ///< Its resources are freed, a drawn frame after the end.

    // A logic's own messages, between its objects, take numbers in this range. The engine never
    // sends them, and passes them on as it passes on its own.
    kMessage_LogicFirst = 0x10000,
    kMessage_LogicLast = 0x1FFFF,
};
