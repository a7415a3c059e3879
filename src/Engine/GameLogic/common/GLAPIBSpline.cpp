/*
 * Lets game logic read, sample and edit spline objects. Apart from Create, the entries turn a
 * handle and its query parameters into GOSpline objects: readers resolve one spline and fall back
 * to a neutral result when there is none, while most setters run a lambda over the splines that
 * match. Entries that need the length, world-space points or the bounding sphere go through
 * ResolveRefreshed, so that Refresh has run before those fields are read. The curve maths itself
 * is left to GOSpline.
 */
#include "Engine/GameLogic/common/GLAPIBSpline.h"

#include "Engine/GameLogic/GLParamBlock.h"
#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GOSpline.h"

GL_DEFINE_API(APIBSpline);

namespace {

// Resolves a mutable spline because Refresh changes it, then hands it back as const, since the
// callers only read. The result is null when nothing resolves, so a caller must test it before
// use.
const GOSpline* ResolveRefreshed(GameObjHandle hSpline, GetObjParams* pParams)
{
    GOSpline* pSpline = GLAPIResolveObj<GOSpline>(hSpline, pParams);
    if (pSpline)
        pSpline->Refresh();
    return pSpline;
}

// Drops at most one axis from the distance measure, and the order of the tests decides which:
// IgnoreZ together with IgnoreY gives {1, 1, 0}, so Y still counts. With none of the three flags
// the weights are {1, 1, 1}.
BUVector3 GetWeights(u32 uiFlags)
{
    if (uiFlags & kBSplineNearest_IgnoreZ)
        return {1.0f, 1.0f, 0.0f};
    if (uiFlags & kBSplineNearest_IgnoreY)
        return {1.0f, 0.0f, 1.0f};
    return {uiFlags & kBSplineNearest_IgnoreX ? 0.0f : 1.0f, 1.0f, 1.0f};
}

} // namespace

u32 GLAPIBSpline::GetNodeCount(GameObjHandle hSpline, GetObjParams* pParams)
{
    // The node array is read directly, without the Refresh that the length and the world matrix
    // get.
    const GOSpline* pSpline = GLAPIResolveObj<GOSpline>(hSpline, pParams);
    return pSpline ? pSpline->mpSplineNodes.GetCount() : 0;
}

float GLAPIBSpline::GetLength(GameObjHandle hSpline, GetObjParams* pParams)
{
    const GOSpline* pSpline = ResolveRefreshed(hSpline, pParams);
    // A length of 0 also stands for a handle that resolves to no spline.
    return pSpline ? pSpline->mfSplineLen : 0.0f;
}

u32 GLAPIBSpline::GetLOD(GameObjHandle hSpline, GetObjParams* pParams)
{
    const GOSpline* pSpline = GLAPIResolveObj<GOSpline>(hSpline, pParams);
    return pSpline ? pSpline->muiLODLevel : 0;
}

bool GLAPIBSpline::GetCircular(GameObjHandle hSpline, GetObjParams* pParams)
{
    const GOSpline* pSpline = GLAPIResolveObj<GOSpline>(hSpline, pParams);
    return pSpline && pSpline->IsCircular();
}

BaseArgs* GLAPIBSpline::GetNodeData(GameObjHandle hSpline, GetObjParams* pParams, u32 uiIndex)
{
    const GOSpline* pSpline = GLAPIResolveObj<GOSpline>(hSpline, pParams);
    // The index is unsigned, so one comparison covers every bad value: with four nodes 3 is the
    // last one accepted, and an empty spline accepts none.
    if (!pSpline || uiIndex >= pSpline->mpSplineNodes.GetCount())
        return nullptr;
    // A node need not carry a block. A null result can therefore mean no spline, an index past the
    // end, or a node without data.
    const GLParamBlock* pBlock = pSpline->mpSplineNodes[uiIndex].pParamBlock;
    return pBlock ? pBlock->GetData() : nullptr;
}

// Returns false, with the outputs untouched, when there is no spline or the index is past the end.
bool GLAPIBSpline::GetNodePosition(GameObjHandle hSpline, GetObjParams* pParams, u32 uiIndex,
                                   BUVector3& vPosition, BUVector3* pIn, BUVector3* pOut)
{
    const GOSpline* pSpline = ResolveRefreshed(hSpline, pParams);
    if (!pSpline || uiIndex >= pSpline->mpSplineNodes.GetCount())
        return false;
    const BSplinePoint& node = pSpline->mpSplineNodes[uiIndex].node;
    // Nodes are kept in the spline's own space. The in and out values are transformed as points
    // too, so they are positions and not directions: under a matrix that only moves by (10, 0, 0),
    // a local (1, 2, 3) becomes (11, 2, 3).
    vPosition = pSpline->mWorldMat.TransformPoint(node.vPosition);
    GLAPIStore(pIn, pSpline->mWorldMat.TransformPoint(node.vPosIn));
    GLAPIStore(pOut, pSpline->mWorldMat.TransformPoint(node.vPosOut));
    return true;
}

float GLAPIBSpline::GetNodePosInSpline(GameObjHandle hSpline, GetObjParams* pParams, u32 uiIndex)
{
    const GOSpline* pSpline = ResolveRefreshed(hSpline, pParams);
    // The index is not checked here but handed to GOSpline as it came.
    return pSpline ? pSpline->GetNodePosInSpline(uiIndex) : 0.0f;
}

void GLAPIBSpline::GetBSphere(GameObjHandle hSpline, GetObjParams* pParams, BUVector3* pCentre,
                              float* pfRadius)
{
    // Without a spline neither output is written, so the caller's own values stay.
    if (const GOSpline* pSpline = ResolveRefreshed(hSpline, pParams)) {
        GLAPIStore(pCentre, pSpline->mBSphere.mOrigin);
        GLAPIStore(pfRadius, pSpline->mBSphere.mfRadius);
    }
}

void GLAPIBSpline::GetPos(GameObjHandle hSpline, GetObjParams* pParams, float fFraction,
                          BUVector3* pPosition, BUVector3* pTangent, BSplineCursor* pCursor)
{
    // With nowhere to write a result, the entry leaves before it resolves the handle, so pCursor
    // is not touched either.
    if (!pPosition && !pTangent)
        return;
    // The refresh has to come before the multiplication, which reads mfSplineLen. The fraction is
    // held between 0 and 1: on a spline 80 long, 0.25 asks for distance 20, and 1.5 asks for 80,
    // the end.
    if (const GOSpline* pSpline = ResolveRefreshed(hSpline, pParams))
        pSpline->GetPosAbsolute(BUSaturate(fFraction) * pSpline->mfSplineLen, pPosition, pTangent,
                                pCursor);
}

void GLAPIBSpline::GetPosAtDistance(GameObjHandle hSpline, GetObjParams* pParams, float fDistance,
                                    BUVector3* pPosition, BUVector3* pTangent,
                                    BSplineCursor* pCursor)
{
    if (!pPosition && !pTangent)
        return;
    // Unlike the fraction in GetPos, the distance goes on unclamped, so GOSpline decides what a
    // negative or overlong one means.
    if (const GOSpline* pSpline = ResolveRefreshed(hSpline, pParams))
        pSpline->GetPosAbsolute(fDistance, pPosition, pTangent, pCursor);
}

float GLAPIBSpline::GetNearestPoint(GameObjHandle hSpline, GetObjParams* pParams,
                                    BSplineNearestFlags_e uiFlags, const BUVector3& vPoint,
                                    BUVector3* pPosition, BUVector3* pTangent)
{
    const GOSpline* pSpline = ResolveRefreshed(hSpline, pParams);
    // The search is given no cursor, in contrast to GetNextNearestPoint. Without a spline the
    // result is 0 and the position and tangent stay as the caller had them.
    return pSpline
               ? pSpline->GetNearestPoint(GetWeights(uiFlags), vPoint, pPosition, pTangent, nullptr)
               : 0.0f;
}

float GLAPIBSpline::GetNextNearestPoint(GameObjHandle hSpline, GetObjParams* pParams,
                                        BSplineNearestFlags_e uiFlags, const BUVector3& vPoint,
                                        BUVector3* pPosition, BUVector3* pTangent,
                                        BSplineCursor* pCursor)
{
    const GOSpline* pSpline = ResolveRefreshed(hSpline, pParams);
    // The caller's cursor goes along with the query, so the same one should be passed from call to
    // call along one spline.
    return pSpline ? pSpline->GetNextNearestPoint(GetWeights(uiFlags), vPoint, pPosition, pTangent,
                                                  pCursor)
                   : 0.0f;
}

float GLAPIBSpline::ContactWithSphere(GameObjHandle hSpline, GetObjParams* pParams,
                                      const BUVector3& vCentre, float fSphereRadius,
                                      float fSplineRadius)
{
    const GOSpline* pSpline = ResolveRefreshed(hSpline, pParams);
    // Adding the radii turns a sphere against a thick spline into a larger sphere against a bare
    // curve: radii of 2 and 0.5 are tested as 2.5. A missing spline gives the same kfNoContact
    // value that GOSpline defines.
    return pSpline ? pSpline->GetContactWithSphere({vCentre, fSphereRadius + fSplineRadius})
                   : GOSpline::kfNoContact;
}

void GLAPIBSpline::AddNode(GameObjHandle hSpline, GetObjParams* pParams, u32 uiIndex,
                           const BSplinePoint& point, bool bWorldSpace)
{
    // The same index and point go to each spline that matches, so in world space they would all
    // get a node at the same place.
    GLAPIForEachObj<GOSpline>(
        hSpline, pParams, [&](GOSpline& spline) { spline.AddNode(uiIndex, point, bWorldSpace); });
}

bool GLAPIBSpline::RemoveNode(GameObjHandle hSpline, GetObjParams* pParams, u32 uiIndex)
{
    // Works on a single resolved spline, unlike the setters around it, because it has one result
    // to report. False also covers a missing spline.
    GOSpline* pSpline = GLAPIResolveObj<GOSpline>(hSpline, pParams);
    return pSpline && pSpline->RemoveNode(uiIndex);
}

void GLAPIBSpline::SetNodeData(GameObjHandle hSpline, GetObjParams* pParams, u32 uiIndex,
                               const BaseArgs* pData)
{
    GLAPIForEachObj<GOSpline>(hSpline, pParams,
                              [&](GOSpline& spline) { spline.SetNodeParamBlock(uiIndex, pData); });
}

void GLAPIBSpline::SetNodePosition(GameObjHandle hSpline, GetObjParams* pParams, u32 uiIndex,
                                   const BUVector3& vPosition, const BUVector3& vIn,
                                   const BUVector3& vOut, bool bWorldSpace, bool bUpdate)
{
    GLAPIForEachObj<GOSpline>(hSpline, pParams, [&](GOSpline& spline) {
        // The order within the braces matters: position, then in, then out.
        spline.SetNodePosition(uiIndex, {vPosition, vIn, vOut}, bWorldSpace, bUpdate);
    });
}

void GLAPIBSpline::SetCircular(GameObjHandle hSpline, GetObjParams* pParams, bool bCircular)
{
    GLAPIForEachObj<GOSpline>(hSpline, pParams,
                              [&](GOSpline& spline) { spline.SetCircular(bCircular); });
}

void GLAPIBSpline::SetLOD(GameObjHandle hSpline, GetObjParams* pParams, u32 uiLevel)
{
    GLAPIForEachObj<GOSpline>(hSpline, pParams, [&](GOSpline& spline) { spline.SetLOD(uiLevel); });
}

GameObjHandle GLAPIBSpline::Create(const BSplineDefinition& definition)
{
    // Without logic running there is no package to own it.
    const GOGameObj* pCaller = GOGameObjMgr::GetCurrentGameObj();
    // The caller is also what lends the new spline its owner below, so this test must stay ahead
    // of the read of muiPackageOwner.
    if (!pCaller)
        return kGameObjHandleInvalid;
    return GLAPIGetHandle(
        gpGameObjMgrPtr->CreateDynamicGOSpline(definition, pCaller->muiPackageOwner));
}
