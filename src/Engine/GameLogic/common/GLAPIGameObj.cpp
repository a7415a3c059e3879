// Identity, relatives and data.

#include "Engine/GameLogic/common/GLAPIGameObj.h"

#include "Engine/GameLogic/GLParamBlock.h"
#include "Engine/GameLogic/GLVariable.h"
#include "Engine/GameLogic/common/GLAPIResolve.h"

// Most methods below resolve the handle and parameters to one object first, and give a neutral
// answer when there is none.
GL_DEFINE_API(APIGameObj);

namespace {

// FindVariableByCRC gives this when no variable matches, and FindParamBlockIndexFromCRC when there
// is no block array to search. GetVariableInfo and GetVariableValue reject it as out of range, so
// a failed variable search can be passed on to them.
constexpr u32 kNotFound = 0xFFFFFFFF;

// The search starts at pObj itself, so callers pass the first candidate, not the object before it.
// For children A (killed), B (killed) and C (living), starting at A gives C, or A if
// kGetObjFlag_IncludeKilled is set. If no candidate is left, null goes to GLAPIGetHandle.
GameObjHandle FirstLivingSibling(const GOGameObj* pObj, const GetObjParams* pParams)
{
    const bool bIncludeKilled = pParams && (pParams->uiFlags & kGetObjFlag_IncludeKilled);
    while (pObj && pObj->IsKilled() && !bIncludeKilled)
        pObj = pObj->GetNextSibling();
    return GLAPIGetHandle(pObj);
}

// Null can mean that no object was resolved or that the object has no array, so callers need one
// check for both.
GLParamBlockArray* GetBlocks(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    return pObj ? pObj->GetParamBlocks() : nullptr;
}

// An unresolved object gives an empty span. The count is then 0 and the callers' own bounds checks
// turn down each index, without a separate null test.
std::span<GLVariable*> GetVariables(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    return pObj ? pObj->GetVariables() : std::span<GLVariable*>();
}

} // namespace

GameObjHandle GLAPIGameObj::GetGameObj(GameObjHandle hObj, GetObjParams* pParams)
{
    return GLAPIGetHandle(GLAPIResolveObj(hObj, pParams));
}

bool GLAPIGameObj::IsValidGameObjHandle(GameObjHandle hObj)
{
    // The current-object handle is refused before the lookup, even while there is a current
    // object.
    return hObj != kGameObjHandleCurrent && gpGameObjMgrPtr->FindObj(hObj);
}

bool GLAPIGameObj::IsKilled(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    // An object that cannot be resolved counts as killed, so code that waits for an object to die
    // also stops waiting when its handle no longer leads anywhere.
    return !pObj || pObj->IsKilled();
}

GameObjectTypes_e GLAPIGameObj::GetType(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    return pObj ? pObj->mGameObjType : kGameObjectType_Invalid;
}

u32 GLAPIGameObj::GetGameObjCRC(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    // The && binds tighter than the conditional, so a missing object and a copy both give kNoCRC.
    // GetSourceCRC leaves out the flag test and returns the stored CRC for copies too.
    return pObj && !pObj->HasAnyFlag(kGOFlag_Copy) ? pObj->muiGOCRC : GOGameObj::kNoCRC;
}

u32 GLAPIGameObj::GetSourceCRC(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    return pObj ? pObj->muiGOCRC : GOGameObj::kNoCRC;
}

GameObjHandle GLAPIGameObj::FindGameObjFromCRC(GameObjectTypes_e type, u32 uiCRC)
{
    // Data name the current object, or none, by putting that handle in the place of a CRC.
    if (uiCRC == kGameObjHandleCurrent || uiCRC == kGameObjHandleInvalid)
        return uiCRC;
    return gpGameObjMgrPtr->FindGameObjFromCRC(type, uiCRC);
}

char* GLAPIGameObj::GetObjName(GameObjHandle hObj, GetObjParams* pParams)
{
    // GetName is called on the class, so the result does not depend on which object was found. The
    // lookup just decides between that name and null.
    return GLAPIResolveObj(hObj, pParams) ? GOGameObj::GetName() : nullptr;
}

void GLAPIGameObj::SetObjName(GameObjHandle hObj, GetObjParams* pParams, char* pszName)
{
    GLAPIForEachObj(hObj, pParams, [&](GOGameObj& obj) { obj.SetName(pszName); });
}

GameObjHandle GLAPIGameObj::GetObjByName(const char* pszName)
{
    // Every name is empty.
    GetObjParams all;
    // The parameters are local, so nothing is carried from one call to the next. Null and
    // non-empty names are turned down without a search.
    return pszName && *pszName == '\0' ? GetGameObj(kGameObjHandleGetAll, &all)
                                       : kGameObjHandleInvalid;
}

GameObjHandle GLAPIGameObj::GetParent(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    // Killed objects are not skipped here, unlike in GetChild and GetSibling.
    return GLAPIGetHandle(pObj ? pObj->GetParent() : nullptr);
}

GameObjHandle GLAPIGameObj::GetChild(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    return FirstLivingSibling(pObj ? pObj->GetFirstChild() : nullptr, pParams);
}

GameObjHandle GLAPIGameObj::GetSibling(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    // The search goes on from the object after this one, so killed objects in the middle of the
    // list do not end a walk made with GetChild and then GetSibling.
    return FirstLivingSibling(pObj ? pObj->GetNextSibling() : nullptr, pParams);
}

BoneID GLAPIGameObj::GetParentBone(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    return pObj ? pObj->GetParentBone() : kBoneIDNone;
}

// One parent is resolved and each matching child is attached to it. The parent comes first, so
// without one the child's parameters are not touched.
void GLAPIGameObj::AddChild(GameObjHandle hObj, GetObjParams* pParams, GameObjHandle hChild,
                            GetObjParams* pChildParams)
{
    GOGameObj* pParent = GLAPIResolveObj(hObj, pParams);
    if (!pParent)
        return;
    // The block belongs to the caller and may hold what an earlier query left there. Clearing it
    // lets a get-all start afresh.
    if (hChild == kGameObjHandleGetAll && pChildParams)
        pChildParams->pLast = 0;

    // The children are collected before the first is moved, because AddChild changes the links
    // between objects, which could upset a walk still in progress.
    GLAPIForEachCollectedObj(hChild, pChildParams, [&](GOGameObj& child) {
        // A child that is already in place is not attached again. This return skips the sound
        // update for one child and does not end the whole operation.
        if (child.GetParent() == pParent || !pParent->AddChild(&child))
            return;
        child.Update2SoundPos(false);
        // The loop covers the direct children of the moved object, killed ones included, and goes
        // no deeper itself.
        for (GOGameObj* pBelow = child.GetFirstChild(); pBelow; pBelow = pBelow->GetNextSibling())
            pBelow->Update2SoundPos(false);
    });
}

void GLAPIGameObj::LeaveParent(GameObjHandle hObj, GetObjParams* pParams)
{
    GLAPIForEachCollectedObj(hObj, pParams, [&](GOGameObj& obj) { obj.LeaveParent(false); });
}

void GLAPIGameObj::LeaveParentResetScale(GameObjHandle hObj, GetObjParams* pParams)
{
    // The flag passed down is the one difference from LeaveParent.
    GLAPIForEachCollectedObj(hObj, pParams, [&](GOGameObj& obj) { obj.LeaveParent(true); });
}

u32 GLAPIGameObj::GetParamBlockCount(GameObjHandle hObj, GetObjParams* pParams)
{
    const GLParamBlockArray* pBlocks = GetBlocks(hObj, pParams);
    return pBlocks ? pBlocks->GetCount() : 0;
}

u32 GLAPIGameObj::FindParamBlockIndexFromCRC(GameObjHandle hObj, GetObjParams* pParams,
                                             u32 uiTypeCRC)
{
    const GLParamBlockArray* pBlocks = GetBlocks(hObj, pParams);
    return pBlocks ? pBlocks->FindParamBlockIndexFromCRC(uiTypeCRC) : kNotFound;
}

BaseArgs** GLAPIGameObj::GetParamBlock(GameObjHandle hObj, GetObjParams* pParams, u32 uiIndex)
{
    const GLParamBlockArray* pBlocks = GetBlocks(hObj, pParams);
    GLParamBlock* pBlock = pBlocks ? pBlocks->GetParamBlock(uiIndex) : nullptr;
    // The result is the address of a data pointer, so callers follow two levels to reach the
    // arguments. A missing object, array or block gives null.
    return pBlock ? pBlock->GetDataPtr() : nullptr;
}

u32 GLAPIGameObj::GetVariableCount(GameObjHandle hObj, GetObjParams* pParams)
{
    return static_cast<u32>(GetVariables(hObj, pParams).size());
}

bool GLAPIGameObj::GetVariableInfo(GameObjHandle hObj, GetObjParams* pParams, u32 uiIndex,
                                   GOVariableInfo& info)
{
    const std::span variables = GetVariables(hObj, pParams);
    if (uiIndex >= variables.size())
        return false;
    // The caller's info is written on success alone and keeps its old contents when the index is
    // out of range.
    info = variables[uiIndex]->GetInfo();
    return true;
}

u32 GLAPIGameObj::FindVariableByCRC(GameObjHandle hObj, GetObjParams* pParams, u32 uiCRC)
{
    const std::span variables = GetVariables(hObj, pParams);
    // The lowest index wins when CRCs repeat: with 5, 9, 9 a search for 9 gives 1.
    for (u32 i = 0; i < variables.size(); ++i) {
        if (variables[i]->mHeader.uiCRC == uiCRC)
            return i;
    }
    return kNotFound;
}

void* GLAPIGameObj::GetVariableValue(GameObjHandle hObj, GetObjParams* pParams, u32 uiIndex)
{
    const std::span variables = GetVariables(hObj, pParams);
    // This is the variable's own data pointer, not a copy, so writing through it does not go
    // through GOGameObj::SetVariableValue.
    return uiIndex < variables.size() ? variables[uiIndex]->mpData.data() : nullptr;
}

bool GLAPIGameObj::SetVariableValue(GameObjHandle hObj, GetObjParams* pParams, u32 uiIndex,
                                    const void* pData, u32 uiSize)
{
    GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    // Index and size are judged by the object's own method. False means that it refused or that
    // there was no object.
    return pObj && pObj->SetVariableValue(uiIndex, pData, uiSize);
}

u32 GLAPIGameObj::GetResources(GameObjHandle hObj, GetObjParams* pParams, ResourceHandle* pHandles,
                               u32 uiMaximum, u32* puiRemaining)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    // Without an object, *puiRemaining is not written, so callers should set it before the call.
    return pObj ? pObj->GetResources(pHandles, uiMaximum, puiRemaining) : 0;
}
