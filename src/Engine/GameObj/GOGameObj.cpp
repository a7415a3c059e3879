#include "Engine/GameObj/GOGameObj.h"

#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GOGameObjMgr.h"

GOGameObj::GOGameObj() : mhHandle(gpGameObjMgrPtr->mHandles.GetHandle(this)) {}

GOGameObj::~GOGameObj()
{
    mLogic.Destroy();
    if (gpEngineMgrPtr->mpLanguageObj == this)
        gpEngineMgrPtr->mpLanguageObj = nullptr;
    gpGameObjMgrPtr->mHandles.FreeHandle(mhHandle);
}
