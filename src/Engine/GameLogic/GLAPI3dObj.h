#pragma once

#include "API/APIGameObjTypes.h"

/// The logic's way to the 3D objects. So far only packages use it, to hang objects on bones.
class GLAPI3dObj {
public:
    static void AddChild(GameObjHandle hObj, GetObjParams* pParams, GameObjHandle hChild,
                         GetObjParams* pChildParams, u32 uiBone);
};
