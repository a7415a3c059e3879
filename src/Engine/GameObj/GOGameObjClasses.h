#pragma once

#include "Platform/Types.h"

class GOGameObj;

/// A new object of one of GameObjectTypes_e; null for a type that no class stands for.
[[nodiscard]] GOGameObj* GOCreateObj(u32 uiType);

/// Fills the pools of all classes ahead of use.
void GOStaticInitClasses();
