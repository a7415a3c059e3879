#pragma once

#include "Platform/Types.h"

/// A thing in the world. It has no logic to hear messages yet.
class GOGameObj {
public:
    void SendMessage(u32, void*) const {}
};
