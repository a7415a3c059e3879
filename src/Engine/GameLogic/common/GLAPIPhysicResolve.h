#pragma once

#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/Physic/Bodies/PSRigidBodyPrim.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/PSRequestUtils.h"

/// What `Find` finds in the matches of a query, passing over the objects in which it finds nothing.
/// It serves as a range of them all, or as a pointer to the first:
///
///     for (PSRigidBodyGO& body : GLAPIBodies(hObj, pParams))
///     if (const GLAPILimbs pLimb{hObj, pParams, uiPrim})
///
/// It counts as a walk of the simulation: an entry on the loading thread never sees half a step,
/// and logic that an entry causes to run frees nothing under it.
template <class T, T* (*Find)(GOGameObj* pObj, u32 uiPrim)>
class GLAPIPhysicMatches {
public:
    struct Iterator {
        T& operator*() const { return **pMatches; }
        void operator++() { pMatches->Advance(); }
        bool operator==(std::nullptr_t) const { return !*pMatches; }

        GLAPIPhysicMatches* pMatches;
    };

    GLAPIPhysicMatches(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim = kPrimIdNone)
        : mhObj(hObj), mpParams(pParams), muiPrim(uiPrim)
    {
        Advance();
    }

    Iterator begin() { return {this}; }
    std::nullptr_t end() { return nullptr; }

    explicit operator bool() const { return mpFound; }
    T& operator*() const { return *mpFound; }
    T* operator->() const { return mpFound; }

private:
    void Advance()
    {
        mpFound = nullptr;
        while (!mpFound && (mpObj = GLAPIResolveObj(mhObj, mpParams, mpObj)))
            mpFound = Find(mpObj, muiPrim);
    }

    PSScopedWalk mWalk;
    GameObjHandle mhObj;
    GetObjParams* mpParams;
    u32 muiPrim;
    GOGameObj* mpObj = nullptr;
    T* mpFound = nullptr;
};

inline PSRigidBodyGO* GLAPIFindBody(GOGameObj* pObj, u32 /*uiPrim*/)
{
    return pObj->GetPhysic();
}

using GLAPIBodies = GLAPIPhysicMatches<PSRigidBodyGO, GLAPIFindBody>;
using GLAPILimbs = GLAPIPhysicMatches<PSRigidBodyPrim, PSRequestUtils::GetPhysicPrim>;

// These look at the first match only. The caller holds a PSScopedWalk.

[[nodiscard]] inline PSRigidBodyGO* GLAPIResolveBody(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    return pObj ? pObj->GetPhysic() : nullptr;
}

/// Null, too, if the object has a ragdoll but no body of its own.
[[nodiscard]] inline PSRigidBodyPrim* GLAPIResolveLimb(GameObjHandle hObj, GetObjParams* pParams,
                                                       u32 uiPrim)
{
    GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    return pObj && pObj->GetPhysic() ? PSRequestUtils::GetPhysicPrim(pObj, uiPrim) : nullptr;
}
