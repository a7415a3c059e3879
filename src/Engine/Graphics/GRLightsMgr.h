/*
 * Names the platform's lights manager and holds its global pointer.
 */
#pragma once

#include "Engine/Graphics/wii/GRLightsMgr_wii.h"

class GRLightsMgr final : public GRLightsMgrImp {};

inline GRLightsMgr* gpLightsMgr = nullptr;
