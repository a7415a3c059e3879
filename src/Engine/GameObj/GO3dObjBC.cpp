#include "Engine/GameObj/GO3dObjBC.h"

#include "Engine/Resources/RZHierarchy.h"

BoneID GO3dObjBC::FindBoneIndexFromCRC(u32 uiCRC) const
{
    const RZHierarchy* pHierarchy = mpInstanceInfo ? mpInstanceInfo->pHierarchy : nullptr;
    return pHierarchy ? pHierarchy->FindBoneIndexFromCRC(uiCRC) : kBoneIDNone;
}
