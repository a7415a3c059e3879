/*
 * Loads a HUD 3D object from package chunks and connects it to the game objects that it names by
 * CRC. Load stores the root's CRC and a table of named components; ResolveCRC later swaps the
 * root's CRC for a handle, while components are looked up on each FindComponent call. The two
 * static helpers walk a hierarchy of game objects to pause or activate it.
 */
#include "Engine/Hud/HUD3DObj.h"

#include "BaseUtils/BUByteReader.h"
#include "Engine/GameLogic/GLParamBlock.h"
#include "Engine/GameLogic/GLParamBlockMgr.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"

namespace {

constexpr u16 kObjectVersion = 2;
constexpr u16 kBaseInfoVersion = 2;
constexpr u32 kBaseInfoSize = 12;
constexpr u32 kElemInfoSize = 8;

} // namespace

HUD3DObjBC::HUD3DObjBC(HUD3DObjHandle hThis) : mhThis(hThis) {}

HUD3DObjBC::~HUD3DObjBC()
{
    delete[] mpElemInfos;
    if (mpParamBlocks)
        mpParamBlocks->Release();
}

HUD3DObj::~HUD3DObj()
{
    // This body runs before the base destructors, so the manager drops its pointer while the
    // object is still whole.
    gpHUDMgrPtr->RemoveActive3DObj(this);
}

bool HUD3DObjBC::Load(LDChunk& chunk, BUStream& stream)
{
    mhRootGameObj = kGameObjHandleInvalid;
    // Another version is skipped rather than refused: the root stays invalid, and ResolveCRC then
    // does nothing.
    if (chunk.mChunk.uiVers != kObjectVersion)
        return !stream.Fail();

    LDChunk info;
    if (!chunk.RequireSub(info, stream))
        return BUFail("a HUD 3D object has no description");
    u32 uiComponentCount = 0;
    if (info.mChunk.uiType == kCMChunkType_Hud3D_BaseInfo &&
        info.mChunk.uiVers == kBaseInfoVersion) {
        LDPayload in = info.ReadPayload(stream, kBaseInfoSize);
        mhRootGameObj = in.U32();
        uiComponentCount = in.U32();
        muiPriority = in.U32();
        if (!in.Ok())
            return BUFail("a HUD 3D object's description is cut short");
    } else {
        // Unlike the skipped version above, a description of another type or version leaves 0
        // here, so ResolveCRC still performs its lookup.
        mhRootGameObj = 0;
    }
    if (uiComponentCount == 0)
        return !stream.Fail();

    LDChunk elements;
    if (!chunk.RequireSub(elements, stream) ||
        elements.mChunk.uiType != kCMChunkType_Hud3D_ElemInfo)
        return BUFail("a HUD 3D object lacks its %u components", uiComponentCount);
    LDPayload in = elements.ReadPayload(stream);
    // The count comes from the package, so the payload must be shown to hold it before the array
    // is allocated: 3 components need 24 bytes.
    if (!in.Expect(uiComponentCount, kElemInfoSize))
        return BUFail("a HUD 3D object has fewer components than %u", uiComponentCount);
    mpElemInfos = new HUD3DObjElementInfo[uiComponentCount];
    muiElemInfoCount = uiComponentCount;
    for (u32 i = 0; i < uiComponentCount; ++i)
        mpElemInfos[i] = {.uiElementCRC = in.U32(), .uiObjectCRC = in.U32()};
    return in.Ok();
}

bool HUD3DObjBC::LoadParamBlock(LDChunk& chunk, BUStream& stream)
{
    return gpParamBlockMgrPtr->Load(chunk, stream, false, mpParamBlocks);
}

// Must run once per load: the field is overwritten, and a second call would look up the handle as
// if it were a CRC.
void HUD3DObjBC::ResolveCRC()
{
    if (mhRootGameObj == kGameObjHandleInvalid)
        return;
    mhRootGameObj = gpGameObjMgrPtr->FindGameObjFromCRC(kGameObjectType_3dObj, mhRootGameObj);
    if (GOGameObj* pRoot = gpGameObjMgrPtr->FindObj(mhRootGameObj))
        pRoot->AddFlagsRecursive(kGOFlag_ShownByHUD, false);
}

GameObjHandle HUD3DObjBC::FindComponent(u32 uiCRC) const
{
    // Goes from the component's name to its object's CRC, then to a handle. If a name occurs
    // twice, the first entry wins.
    for (u32 i = 0; i < muiElemInfoCount; ++i)
        if (mpElemInfos[i].uiElementCRC == uiCRC)
            return gpGameObjMgrPtr->FindGameObjFromCRC(kGameObjectType_3dObj,
                                                       mpElemInfos[i].uiObjectCRC);
    return kGameObjHandleInvalid;
}

void HUD3DObjBC::PauseRecursive(GOGameObj* pObject, bool bPause)
{
    if (bPause)
        pObject->SetGOFlagsBits(kGOFlag_Paused);
    else if (!(pObject->miGOFlags & kGOFlag_PausedByOther))
        pObject->ResetGOFlagsBits(kGOFlag_Paused);
    for (GOGameObj* pChild = pObject->GetFirstChild(); pChild; pChild = pChild->GetNextSibling())
        PauseRecursive(pChild, bPause);
}

// Parents change state before their children. The object must not be null, as it is used
// unchecked.
void HUD3DObjBC::ActivateHierarchy(GOGameObj* pObject, bool bActive)
{
    if (bActive)
        pObject->Activate(0);
    else
        pObject->DeActivate(0);
    for (GOGameObj* pChild = pObject->GetFirstChild(); pChild; pChild = pChild->GetNextSibling())
        ActivateHierarchy(pChild, bActive);
}
