#include "Engine/GameObj/GOGameObj.h"

#include "Engine/GameObj/GOGameObjMgr.h"

GOGameObj::GOGameObj() : mhHandle(gpGameObjMgrPtr->mHandles.GetHandle(this)) {}

GOGameObj::~GOGameObj()
{
    gpGameObjMgrPtr->mHandles.FreeHandle(mhHandle);
}
