/*
 * Resolves a parent 3D object and hangs each matching child on one of its bones.
 */
#include "Engine/GameLogic/GLAPI3dObj.h"

#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GO3dObj.h"

void GLAPI3dObj::AddChild(GameObjHandle hObj, GetObjParams* pParams, GameObjHandle hChild,
                          GetObjParams* pChildParams, u32 uiBone)
{
    GO3dObj* pParent = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    // kNoBone and greater values are refused before the number is narrowed to a BoneID.
    if (!pParent || uiBone >= GO3dObj::kNoBone)
        return;
    GLAPIForEachObj(hChild, pChildParams,
                    [&](GOGameObj& child) { pParent->AddChild(&child, BoneID(uiBone)); });
}
