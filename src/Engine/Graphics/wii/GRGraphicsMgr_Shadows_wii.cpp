// The passes that make shadows and lay them on their receivers. Nothing casts one yet.

#include "Engine/Graphics/wii/GRGraphicsMgr_wii.h"

void GRGraphicsMgrImp::Setup3dObjShadows() {}
void GRGraphicsMgrImp::SetupLightShadows() {}
void GRGraphicsMgrImp::RenderShadows(GRCamera*) {}
