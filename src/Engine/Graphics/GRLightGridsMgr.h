/*
 * Names the platform's light grid manager and holds its global pointer.
 */
#pragma once

#include "Engine/Graphics/wii/GRLightGridsMgr_wii.h"

class GRLightGridsMgr final : public GRLightGridsMgrImp {};

inline GRLightGridsMgr* gpLightGridsMgr = nullptr;
