#pragma once

#include "Platform/Types.h"

// What passes between the engine and a logic module when it is linked.

class BaseObject;
struct BaseArgs;
struct LogicState;

/// Makes a logic object with `new`. The arguments may be null, and last only for the call.
using GLConstructorFn = BaseObject* (*)(const BaseArgs* pArgs);

/// Answers null for a class that the module does not have.
using GLGetLogicFn = GLConstructorFn (*)(const char* pszClassName);

/// The one function that a module exports. The engine calls it once.
extern "C" [[gnu::visibility("default")]] GLGetLogicFn
GLStartModule(u32* puiAPIMajor, u32* puiAPIMinor, const void* pImage);

// The logic manager sets these.
extern void* (*gNewFn)(size_t uiSize);
extern LogicState* (*gNewStateArrayFn)(size_t uiSize, u32 uiModuleCRC);
extern void (*gDeleteFn)(void* pData);
