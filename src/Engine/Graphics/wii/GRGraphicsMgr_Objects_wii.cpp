// The passes of 3D objects and emitters. There are none to draw yet.

#include "Engine/Graphics/wii/GRGraphicsMgr_wii.h"

void GRGraphicsMgrImp::RenderObjectsBegin(GRCamera*) {}
void GRGraphicsMgrImp::RenderObjects(GRCamera*, GRTransparencyList*, GRTransparencyList*) {}
void GRGraphicsMgrImp::RenderDeferredObjectsList(GRCamera*, RenderObjListNode*, u32) {}
void GRGraphicsMgrImp::RenderObjectsEnd(GRCamera*) {}
void GRGraphicsMgrImp::RenderEmitters(GRCamera*, GRTransparencyList*, GRTransparencyList*) {}
