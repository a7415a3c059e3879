/*
 * Keeps the graphics manager's list of haloed objects in step with an object's registration and
 * lifetime.
 */
#include "Engine/GameObj/GO3dObj.h"

#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/wii/Render/PostEffects/GRHaloFlags.h"

GO3dObj::~GO3dObj()
{
    RegisterShadows(false);
    if (mui3dObjFlags & k3dObjFlag_Haloed)
        gpGraphicsMgrPtr->RemoveHaloedObj(this);
}

void GO3dObj::Register(u32 uiFlags)
{
    GO3dObjImp::Register(uiFlags);
    if (mui3dObjFlags & k3dObjFlags_Haloed)
        gpGraphicsMgrPtr->AddHaloedObj(this);
}

void GO3dObj::Unregister(u32 uiFlags)
{
    // Done whatever the flags say, so clearing the halo flag after Register can't leave the object
    // listed.
    gpGraphicsMgrPtr->RemoveHaloedObj(this);
    GO3dObjImp::Unregister(uiFlags);
}
