// From handles and queries to objects.

#include "Engine/GameLogic/GLLogicInstance.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Engine/GameObj/GOGameObjMgr.h"

namespace {

bool IsOfType(const GOGameObj& obj, GameObjectTypes_e type)
{
    return type == kGameObjectType_Any || obj.mGameObjType == type;
}

// Queries remember handles rather than pointers, so an object deleted between two steps of a walk
// is looked up as null. Zero stands for no object.
GameObjHandle HandleOrZero(const GOGameObj* pObj)
{
    return pObj ? pObj->GetHandle() : 0;
}

/// One search, through the manager's lists or, given a root, through the objects below that.
class Search {
public:
    // If the source handle gives no object, the query's own origin is used. The types are the
    // overlap of the query's flags and the argument, so a type whose flag the query lacks leaves
    // an empty mask and nothing matches.
    Search(const GOGameObjMgr& mgr, GetObjParams& params, GameObjectTypes_e type, bool bCanBeKilled)
        : mMgr(mgr), mParams(params), mpSource(mgr.FindObj(params.uiSrcHandle)),
          mvOrigin(mpSource ? mpSource->GetWorldPos() : params.origin),
          muiTypes(params.uiFlags &
                   (type == kGameObjectType_Any ? kGetObjFlag_AllTypes : GetObjTypeFlag(type))),
          mbCanBeKilled(bCanBeKilled)
    {
    }

    /// The first match after `pPrevious`, or from the start for null. The query remembers it.
    GOGameObj* Run(GOGameObj* pRoot, const GOGameObj* pPrevious)
    {
        mpRoot = pRoot;
        GOGameObj* pFound = nullptr;
        // Nearest and farthest have a single answer, so a call with a previous object gives null
        // and a caller's loop ends. Nearest wins if both flags are set.
        if (!Asks(kGetObjFlag_Nearest | kGetObjFlag_Farthest))
            pFound = NextMatch(pPrevious);
        else if (!pPrevious)
            pFound = FindExtreme(Asks(kGetObjFlag_Nearest) ? 1.0f : -1.0f);

        // A walk keeps its root, or it would never come back up to a sibling.
        mParams.pLast = HandleOrZero(pFound);
        // Without a root, the object found becomes the root, so that a later kGameObjHandleGetNext
        // walks below it. A search that finds nothing sets both handles to zero.
        if (Asks(kGetObjFlag_Hierarchy))
            mParams.pTopMostObj = HandleOrZero(pFound && pRoot ? pRoot : pFound);
        return pFound;
    }

private:
    [[nodiscard]] bool Asks(u32 uiFlags) const { return mParams.uiFlags & uiFlags; }

    // An optional filter counts only if the query sets its flag. The source is left out, or it
    // would be its own nearest object. Distances are compared squared: a radius of 5 accepts up to
    // 25, border included.
    [[nodiscard]] bool Matches(const GOGameObj& obj) const
    {
        return (muiTypes & GetObjTypeFlag(obj.mGameObjType)) && &obj != mpSource &&
               (mbCanBeKilled || !obj.IsKilled()) &&
               (!Asks(kGetObjFlag_GroupID) || obj.muiGroupID == mParams.uiGroupID) &&
               (!Asks(kGetObjFlag_GroupMask) || (obj.muiGroupMask & mParams.uiGroupMask)) &&
               (!Asks(kGetObjFlag_NotGroupMask) || !(obj.muiGroupMask & mParams.uiNotGroupMask)) &&
               (!Asks(kGetObjFlag_ActiveOnly) || obj.HasAllFlags(kGOFlags_Running)) &&
               (!Asks(kGetObjFlag_Package) || obj.muiPackageOwner == mParams.uiPakId) &&
               (!Asks(kGetObjFlag_Sphere) ||
                SqrDistance(obj.GetWorldPos(), mvOrigin) <= BUSqr(mParams.fSphereRadius));
    }

    // Steps to the next candidate without applying all the filters, which is left to NextMatch.
    // Under a root, the root itself is the first candidate.
    [[nodiscard]] GOGameObj* Next(const GOGameObj* pObj) const
    {
        if (mpRoot)
            return pObj ? pObj->GetNextInHierarchy(mpRoot) : mpRoot;

        // The link of an object that went back to its package leads into that package.
        if (pObj && !pObj->HasAnyFlag(kGOFlag_InGOMgrList))
            return nullptr;
        if (pObj && pObj->GetNext())
            return pObj->GetNext();
        // At the end of one type's list the search goes on with the next higher type, passing over
        // unwanted types and empty lists.
        for (int i = pObj ? pObj->mGameObjType + 1 : kGameObjectType_Base; i < kGameObjectType_Any;
             ++i) {
            const auto type = static_cast<GameObjectTypes_e>(i);
            if ((muiTypes & GetObjTypeFlag(type)) && !mMgr.GetList(type).IsEmpty())
                return mMgr.GetList(type).GetHead();
        }
        return nullptr;
    }

    [[nodiscard]] GOGameObj* NextMatch(const GOGameObj* pPrevious) const
    {
        GOGameObj* pObj = Next(pPrevious);
        while (pObj && !Matches(*pObj))
            pObj = Next(pObj);
        return pObj;
    }

    // The sign turns both searches into one for the lowest score: for squared distances 4 and 9,
    // farthest compares -4 with -9 and takes the latter. On a tie the first one found stays.
    [[nodiscard]] GOGameObj* FindExtreme(float fSign) const
    {
        GOGameObj* pBest = nullptr;
        float fBest = 0.0f;
        for (GOGameObj* pObj = NextMatch(nullptr); pObj; pObj = NextMatch(pObj)) {
            const float fScore = fSign * SqrDistance(pObj->GetWorldPos(), mvOrigin);
            if (!pBest || fScore < fBest) {
                pBest = pObj;
                fBest = fScore;
            }
        }
        return pBest;
    }

    const GOGameObjMgr& mMgr;
    GetObjParams& mParams;
    // Must stay declared above mvOrigin: members are initialised in order of declaration, and the
    // origin is read from this object.
    const GOGameObj* mpSource;
    GOGameObj* mpRoot = nullptr;
    BUVector3 mvOrigin;
    u32 muiTypes;
    bool mbCanBeKilled;
};

} // namespace

GOGameObj* GOGameObjMgr::GetCurrentGameObj()
{
    const GLLogicInstance* pInstance = GLLogicMgr::GetCurrentLogicInstance();
    return pInstance ? pInstance->mpOwner : nullptr;
}

GOGameObj* GOGameObjMgr::GetObjVerifications(GOGameObj* pObj, GetObjParams* pParams,
                                             GameObjectTypes_e type)
{
    if (pObj && !IsOfType(*pObj, type))
        pObj = nullptr;
    // A failed check is written too, so zero replaces what the query remembered before.
    if (pParams) {
        pParams->pLast = HandleOrZero(pObj);
        if (pParams->uiFlags & kGetObjFlag_Hierarchy)
            pParams->pTopMostObj = pParams->pLast;
    }
    return pObj;
}

GOGameObj* GOGameObjMgr::GetObj(GameObjHandle hObj, GetObjParams* pParams, GOGameObj* pPrevious,
                                GameObjectTypes_e type, bool, bool bCanBeKilled) const
{
    if (hObj == kGameObjHandleCurrent)
        return pPrevious ? nullptr : GetObjVerifications(GetCurrentGameObj(), pParams, type);
    if (hObj != kGameObjHandleLastFound)
        return GetObjEx(hObj, pParams, pPrevious, type, false, bCanBeKilled);
    if (pPrevious || !pParams)
        return nullptr;
    return GetObjVerifications(mHandles.GetObj(pParams->pLast), pParams, type);
}

GOGameObj* GOGameObjMgr::GetObjEx(GameObjHandle hObj, GetObjParams* pParams, GOGameObj* pPrevious,
                                  GameObjectTypes_e type, bool, bool bCanBeKilled) const
{
    // Handles of single objects are positive when read as signed; the searches use reserved values
    // outside that range.
    const bool bOwnHandle = static_cast<s32>(hObj) > 0;
    const GetObjFlags_e uiFlags = pParams ? pParams->uiFlags : kGetObjFlag_None;
    const bool bHierarchy = uiFlags & kGetObjFlag_Hierarchy;

    if (bOwnHandle && !bHierarchy) {
        if (pPrevious)
            return nullptr;
        GOGameObj* pObj = mHandles.GetObj(hObj);
        if (pObj && pObj->IsKilled() && !bCanBeKilled && !(uiFlags & kGetObjFlag_IncludeKilled))
            pObj = nullptr;
        return GetObjVerifications(pObj, pParams, type);
    }
    if (!pParams)
        return nullptr;

    Search search(*this, *pParams, type, bCanBeKilled);
    if (hObj == kGameObjHandleGetAll)
        return search.Run(nullptr, pPrevious);
    if (hObj == kGameObjHandleGetFirst)
        return pPrevious ? nullptr : search.Run(nullptr, nullptr);

    // Looked up before Run overwrites the handles. The root counts only with the hierarchy flag;
    // without it kGameObjHandleGetNext goes on through the lists.
    const GOGameObj* pLast = mHandles.GetObj(pParams->pLast);
    GOGameObj* pTopMost = bHierarchy ? mHandles.GetObj(pParams->pTopMostObj) : nullptr;
    if (hObj == kGameObjHandleGetNext)
        return pLast ? search.Run(pTopMost, pLast) : nullptr;
    if (!bOwnHandle)
        return nullptr;
    // Repeated calls with the same handle advance by themselves: the first stores the root and its
    // match, the next goes on from there. At the end Run zeroes both, so a further call starts
    // over.
    if (pTopMost && pLast)
        return search.Run(pTopMost, pLast);
    GOGameObj* pRoot = mHandles.GetObj(hObj);
    return pRoot ? search.Run(pRoot, pPrevious) : GetObjVerifications(nullptr, pParams, type);
}

GameObjHandle GOGameObjMgr::FindGameObjFromCRC(GameObjectTypes_e type, u32 uiCRC, bool) const
{
    GameObjHandle hObj = kGameObjHandleInvalid;
    mCRCToHandle.find(uiCRC, hObj);
    // Without a query this is a plain look-up, which turns down stale handles, killed objects and
    // wrong types.
    return GetObjEx(hObj, nullptr, nullptr, type) ? hObj : kGameObjHandleInvalid;
}
