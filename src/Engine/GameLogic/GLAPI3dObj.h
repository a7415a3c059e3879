#pragma once

#include "API/APIGameObjTypes.h"

/// The logic's way to the 3D objects. They have no bones to attach to yet.
class GLAPI3dObj {
public:
    static void AddChild(GameObjHandle, GetObjParams*, GameObjHandle /*hChild*/, GetObjParams*,
                         u32 /*uiBone*/)
    {
    }
};
