#pragma once

// The engine's layers share the platform's assertion.
#include "Platform/Assert.h"
