// The 3D-object entries that find, read and drive bones.

#include "Engine/GameLogic/common/GLAPI3dObj.h"

#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/Resources/RZHierarchy.h"

namespace {

u32 GetBoneCount(const GO3dObj& obj)
{
    // Each frame of the instance is one bone, so this is also the limit for bone indices in the
    // checks below.
    return obj.GetInstanceInfo().pFrames.GetCount();
}

/// The object and the bone, if it has that bone.
const GO3dObj* ResolveBone(GameObjHandle hObj, GetObjParams* pParams, BoneID uiBone)
{
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    // With 20 bones, 0 to 19 pass and 20 gives null, just as a missing object does. Callers
    // therefore need a single test before they use the index.
    return pObj && uiBone < GetBoneCount(*pObj) ? pObj : nullptr;
}

BUVector3 RowLengths(const BUVector3& right, const BUVector3& up, const BUVector3& at)
{
    // The length of an axis is the scale along it: a right axis of (0, 2, 0) has a dot product of
    // 4 with itself, which gives 2.
    return {BUFastSqrtf(Dot(right, right)), BUFastSqrtf(Dot(up, up)), BUFastSqrtf(Dot(at, at))};
}

// Splits an orientation into what the bone setters take: up, at, translation and scale. Of the
// right axis only the length is passed on, not the direction.
template <class SetFn>
void SetFromAxes(GameObjHandle hObj, GetObjParams* pParams, const BXMatrix3* pOri,
                 const BUVector3* pTrans, SetFn Set)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        // Without an orientation the translation still goes through, so a bone can be moved
        // without giving it a rotation or a scale.
        if (!pOri)
            return Set(obj, nullptr, nullptr, pTrans, nullptr);
        const BUVector3 up = pOri->Up();
        const BUVector3 at = pOri->At();
        const BUVector3 scale = RowLengths(pOri->Right(), up, at);
        // The pointers lead to locals of this call, so Set must be done with them when it returns.
        Set(obj, &up, &at, pTrans, &scale);
    });
}

template <class SetFn>
void SetFromMatrix(GameObjHandle hObj, GetObjParams* pParams, const BXMatrix4* pMat, SetFn Set)
{
    // Without a matrix there is no walk at all, so the query stays where it was. SetFromAxes
    // differs: it walks even when both its inputs are null.
    if (!pMat)
        return;
    // Taken apart once, ahead of the walk, since every match gets the same values.
    const BUMatrix mat = ToBUMatrix(*pMat);
    const BUVector3 up = mat.Up();
    const BUVector3 at = mat.At();
    const BUVector3 trans = mat.Trans();
    const BUVector3 scale = RowLengths(mat.Right(), up, at);
    GLAPIForEachObj<GO3dObj>(hObj, pParams,
                             [&](GO3dObj& obj) { Set(obj, &up, &at, &trans, &scale); });
}

void SetWorld(GO3dObj& obj, BoneID uiBone, const BUVector3* pUp, const BUVector3* pAt,
              const BUVector3* pTrans, const BUVector3* pScale)
{
    obj.BoneSetWorldPos(uiBone, pUp, pAt, pTrans, pScale);
}

void SetLocal(GO3dObj& obj, BoneID uiBone, const BUVector3* pUp, const BUVector3* pAt,
              const BUVector3* pTrans, const BUVector3* pScale)
{
    obj.BoneSetLocalPos(uiBone, pUp, pAt, pTrans, pScale);
}

} // namespace

BoneID GLAPI3dObj::FindBoneIndexFromCRC(GameObjHandle hObj, GetObjParams* pParams, u32 uiCRC)
{
    // This value stands for no bone, and is answered before the object is looked up, so the query
    // does not move on.
    if (uiCRC == 0xFFFFFFFF)
        return kBoneIDNone;
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    return pObj ? pObj->FindBoneIndexFromCRC(uiCRC) : kBoneIDNone;
}

void GLAPI3dObj::BoneGetWorldPos(GameObjHandle hObj, GetObjParams* pParams, BoneID uiBone,
                                 BUVector3* pRight, BUVector3* pUp, BUVector3* pAt,
                                 BUVector3* pTrans)
{
    // Set up before the lookup, because these rows are what the caller receives if the object or
    // the bone is missing.
    BUMatrix mat(true);
    if (const GO3dObj* pObj = ResolveBone(hObj, pParams, uiBone))
        pObj->GetBoneWorldMat(uiBone, mat);
    GLAPIStoreRows(mat, pRight, pUp, pAt, pTrans);
}

void GLAPI3dObj::BoneGetLocalPos(GameObjHandle hObj, GetObjParams* pParams, BoneID uiBone,
                                 BUVector3* pRight, BUVector3* pUp, BUVector3* pAt,
                                 BUVector3* pTrans)
{
    // Starts from another value than the world form does, so the two give different rows when the
    // object or the bone is missing.
    BUMatrix mat = {};
    if (const GO3dObj* pObj = ResolveBone(hObj, pParams, uiBone))
        pObj->GetBoneLocalMat(uiBone, mat);
    GLAPIStoreRows(mat, pRight, pUp, pAt, pTrans);
}

void GLAPI3dObj::BoneSetWorldPos(GameObjHandle hObj, GetObjParams* pParams, BoneID uiBone,
                                 const BUVector3* pUp, const BUVector3* pAt,
                                 const BUVector3* pTrans)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        // No scale is passed, whatever the length of the axes. The Ori and Trans forms below do
        // derive one from their matrix.
        obj.BoneSetWorldPos(uiBone, pUp, pAt, pTrans, nullptr);
    });
}

void GLAPI3dObj::BoneSetLocalPos(GameObjHandle hObj, GetObjParams* pParams, BoneID uiBone,
                                 const BUVector3* pUp, const BUVector3* pAt,
                                 const BUVector3* pTrans)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        obj.BoneSetLocalPos(uiBone, pUp, pAt, pTrans, nullptr);
    });
}

void GLAPI3dObj::BoneSetWorldPosOri(GameObjHandle hObj, GetObjParams* pParams, BoneID uiBone,
                                    const BXMatrix3* pOri, const BUVector3* pTrans)
{
    // The pack holds up, at, translation and scale, in the order in which SetWorld takes them. The
    // walk knows nothing of the bone, which the lambda adds.
    SetFromAxes(hObj, pParams, pOri, pTrans,
                [&](GO3dObj& obj, auto... args) { SetWorld(obj, uiBone, args...); });
}

void GLAPI3dObj::BoneSetLocalPosOri(GameObjHandle hObj, GetObjParams* pParams, BoneID uiBone,
                                    const BXMatrix3* pOri, const BUVector3* pTrans)
{
    SetFromAxes(hObj, pParams, pOri, pTrans,
                [&](GO3dObj& obj, auto... args) { SetLocal(obj, uiBone, args...); });
}

void GLAPI3dObj::BoneSetWorldTrans(GameObjHandle hObj, GetObjParams* pParams, BoneID uiBone,
                                   const BXMatrix4* pMat)
{
    SetFromMatrix(hObj, pParams, pMat,
                  [&](GO3dObj& obj, auto... args) { SetWorld(obj, uiBone, args...); });
}

void GLAPI3dObj::BoneSetLocalTrans(GameObjHandle hObj, GetObjParams* pParams, BoneID uiBone,
                                   const BXMatrix4* pMat)
{
    SetFromMatrix(hObj, pParams, pMat,
                  [&](GO3dObj& obj, auto... args) { SetLocal(obj, uiBone, args...); });
}

u8 GLAPI3dObj::BoneGetNb(GameObjHandle hObj, GetObjParams* pParams)
{
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    // A missing object has 0 bones, so a loop over the count does nothing.
    return pObj ? static_cast<u8>(GetBoneCount(*pObj)) : 0;
}

BoneID GLAPI3dObj::BoneGetParent(GameObjHandle hObj, GetObjParams* pParams, BoneID uiBone)
{
    const GO3dObj* pObj = ResolveBone(hObj, pParams, uiBone);
    if (!pObj)
        return kBoneIDNone;
    const BUHeapArray<BUFrame>& frames = pObj->GetInstanceInfo().pFrames;
    // A frame knows its parent only by address, so the index has to be searched for. If bone 5
    // points to the frame at index 2, the loop ends at i = 2; a null parent ends it before the
    // first step.
    const BUFrame* pParent = frames[uiBone].mpParent;
    for (u32 i = 0; pParent && i < frames.GetCount(); ++i) {
        if (&frames[i] == pParent)
            return static_cast<BoneID>(i);
    }
    return kBoneIDNone; // The root hangs from the object's own frame.
}

// Each match gets its own call, so the handle and query given to EndMultiBoneUpdate must reach the
// same objects as here.
void GLAPI3dObj::BeginMultiBoneUpdate(GameObjHandle hObj, GetObjParams* pParams)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [](GO3dObj& obj) { obj.BeginMultiBoneUpdate(); });
}

void GLAPI3dObj::EndMultiBoneUpdate(GameObjHandle hObj, GetObjParams* pParams)
{
    // Walks the query afresh; nothing here remembers which objects were begun.
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [](GO3dObj& obj) { obj.EndMultiBoneUpdate(); });
}
