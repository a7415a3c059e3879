/*
 * Chains each table object into a list as it is constructed, newest first, so that InitAll can
 * fill them all later.
 */
#include "Engine/GameLogic/GLBaseAPI.h"

GLBaseAPI::GLBaseAPI() : mpNext(spFirst)
{
    spFirst = this;
}

void GLBaseAPI::InitAll()
{
    for (GLBaseAPI* pAPI = spFirst; pAPI; pAPI = pAPI->mpNext) {
        pAPI->Init();
    }
}
