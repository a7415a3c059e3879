#pragma once

#include "API/APIGameObjTypes.h"

/// The logic's way to the game objects. They form no hierarchies yet.
class GLAPIGameObj {
public:
    static void AddChild(GameObjHandle, GetObjParams*, GameObjHandle /*hChild*/, GetObjParams*) {}
};
