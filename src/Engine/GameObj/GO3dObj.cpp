#include "Engine/GameObj/GO3dObj.h"

#include "Engine/Graphics/GRGraphicsMgr.h"

GO3dObj::~GO3dObj()
{
    RegisterShadows(false);
    if (mui3dObjFlags & k3dObjFlag_Haloed)
        gpGraphicsMgrPtr->RemoveHaloedObj(this);
}
