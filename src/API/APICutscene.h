#pragma once

#include "API/APICutsceneTypes.h"
#include "API/APITable.h"

/// Cutscenes: scenes in which objects of the world play long streamed animations in step with a
/// soundtrack. A call made while the objects are animated takes effect at the end of that
/// animation update; a handle that names no cutscene makes a call do nothing.
#define APICutscene_ENTRIES(ENTRY, UNAVAILABLE)                                                    \
    /* Starts loading a cutscene; message 130 tells when it may play. Its handle, or invalid. */   \
    ENTRY(Prepare, CutsceneHandle(const CutscenePlayParams&))                                      \
    /* Whether it has been prepared; false, without waiting, while another thread updates it. */   \
    ENTRY(IsPrepared, bool(CutsceneHandle))                                                        \
    /* Plays a prepared cutscene; false for any other. The camera is not read. */                  \
    ENTRY(PlayPrepared, bool(const CutscenePlayPreparedParams&))                                   \
    /* Prepares and plays at once, which needs its first data in memory; its handle or invalid. */ \
    ENTRY(Play, CutsceneHandle(const CutscenePlayParams&))                                         \
    /* Stops it once its streamed sound has played out. */                                         \
    ENTRY(Stop, void(CutsceneHandle))                                                              \
    /* Puts its objects in their end state and stops it, now or after the fade's cutscene time. */ \
    ENTRY(Skip, void(const CutsceneSkipParams&))                                                   \
    /* Its clock; 0 for no cutscene, or without waiting while another thread updates it. */        \
    ENTRY(GetTime, float(CutsceneHandle))                                                          \
    /* A cutscene resource's length; 0 for a handle that names none. */                            \
    ENTRY(GetDuration, float(ResourceHandle))                                                      \
    /* The factor on its clock's step. */                                                          \
    ENTRY(SetSpeed, void(CutsceneHandle, float fSpeed))                                            \
    /* The factor on its clock's step; 1 for no cutscene, 0 while another thread updates it. */    \
    ENTRY(GetSpeed, float(CutsceneHandle))                                                         \
    /* The resource of the cutscene that drives the first 3D object selected; invalid if none. */  \
    ENTRY(GetPlayingOnObj, ResourceHandle(GameObjHandle, GetObjParams*))                           \
    /* How many objects a cutscene resource takes; 0 for a handle that names none. */              \
    ENTRY(GetObjCount, u32(ResourceHandle))                                                        \
    /* The object of one of its records; invalid past the last or for no cutscene. */              \
    ENTRY(GetObjByIndex, GameObjHandle(ResourceHandle, u32 uiObjIdx))                              \
    /* Right, up, at and translation of a bone of the first 3D object in the cutscene's first      \
     * frame, in object space; false, writing nothing, for a bad bone or a resource that is not    \
     * loaded. Outputs may be null. */                                                             \
    ENTRY(GetBoneFirstFramePosition,                                                               \
          bool(GameObjHandle, GetObjParams*, BoneID, ResourceHandle hResCutscene, BUVector3*,      \
               BUVector3*, BUVector3*, BUVector3*))                                                \
    /* Stops every cutscene, with its sound. */                                                    \
    ENTRY(StopAll, void())                                                                         \
    /* Stops it, with its sound if the record asks. */                                             \
    ENTRY(StopNew, void(const CutsceneStopParams&))                                                \
    /* Holds or releases it for the requesters of the mask's bits; it runs when none holds it. */  \
    ENTRY(Pause, void(CutsceneHandle, bool bPause, u32 uiMask))                                    \
    /* Pause for every cutscene. */                                                                \
    ENTRY(PauseAll, void(bool bPause, u32 uiMask))                                                 \
    /* Puts the objects of a cutscene resource in their end state without playing it; false for a  \
     * handle that names none. */                                                                  \
    ENTRY(ExecuteSkipData, bool(const CutscenePlayParams&))                                        \
    /* The field of view, in radians, of the first 3D object in the cutscene's first frame. */     \
    ENTRY(GetFirstFrameFOV, bool(GameObjHandle, GetObjParams*, ResourceHandle, float& fFOV))
API_DECLARE_TABLE(APICutscene, 20);
