/*
 * Ties each type number to its class through one constant table, which serves both the creation of
 * objects and the filling of the pools.
 */
#include "Engine/GameObj/GOGameObjClasses.h"

#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOCamera.h"
#include "Engine/GameObj/GOEmitter.h"
#include "Engine/GameObj/GOGraph.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/GameObj/GOObjLock.h"
#include "Engine/GameObj/GOProcMesh.h"
#include "Engine/GameObj/GOSpline.h"
#include "Engine/GameObj/GOTimer.h"
#include "Engine/GameObj/GOZone.h"

namespace {

struct ObjClass {
    GameObjectTypes_e type;
    GOGameObj* (*pfnCreate)();
    void (*pfnStaticInit)();
};

// The lambda captures nothing and so converts to a plain function pointer. The base class has to
// pass its type, because its kType is the look-up wildcard and not the type of a real object.
template <class T>
constexpr ObjClass Class(GameObjectTypes_e type = T::kType)
{
    return {type, []() -> GOGameObj* { return new T; }, &T::StaticInit};
}

constexpr ObjClass kClasses[] = {
    Class<GOGameObj>(kGameObjectType_Base), //
    Class<GO3dObj>(),
    Class<GOEmitter>(),
    Class<GOLight>(),
    Class<GOCamera>(),
    Class<GOZone>(),
    Class<GOSpline>(),
    Class<GOGraph>(),
    Class<GOProcMesh>(),
};

} // namespace

GOGameObj* GOCreateObj(u32 uiType)
{
    for (const ObjClass& objClass : kClasses) {
        if (objClass.type == uiType)
            return objClass.pfnCreate();
    }
    return nullptr;
}

void GOStaticInitClasses()
{
    for (const ObjClass& objClass : kClasses)
        objClass.pfnStaticInit();
    // Pooled as well, but no game objects, so the table cannot cover them.
    GOTimer::StaticInit();
    GOCriticalSectionRef::StaticInit();
}
