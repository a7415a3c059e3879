/*
 * Holds parameter blocks decoded from their stored bytes, and arrays of them, both counted by
 * reference. A block's last release goes through the manager that shares it, while an array
 * deletes itself and gives up its blocks.
 */
#include "Engine/GameLogic/GLParamBlock.h"

#include "BaseUtils/Multithread/BUAtomic.h"
#include "Engine/GameLogic/GLParamBlockMgr.h"
#include "Platform/Assert.h"

GLParamBlock::GLParamBlock(std::span<const u8> stored)
{
    if (stored.empty())
        return;

    // A header that is cut short is filled up with zeros, and has no body.
    BUByteReader in(stored);
    const BaseArgs header{in.U32(), in.U32(), in.Read<ParamBlockFlags_e>()};
    const std::span<const u8> body = in.Bytes(in.Remaining());

    // Header and body share one allocation, with the body's bytes behind the LoadedArgs, so the
    // destructor has a single pointer to free.
    mpStorage = ::new (BUAlloc(sizeof(LoadedArgs) + body.size()))
        LoadedArgs{static_cast<u32>(body.size()), header};
    if (!body.empty())
        std::memcpy(mpStorage->Body(), body.data(), body.size());
    mpData = &mpStorage->args;
    muiKey = header.uiOwnerDataCRC;
}

GLParamBlock::~GLParamBlock()
{
    BUFree(mpStorage);
}

void GLParamBlock::AddRef() const
{
    AtomicIncrement(&miRefCount);
}

// Left to the manager, because the count must reach zero and the block leave the table under one
// lock.
void GLParamBlock::Release() const
{
    gpParamBlockMgrPtr->Release(*this);
}

GLParamBlockArray::~GLParamBlockArray()
{
    for (const GLParamBlock* pBlock : mBlocks)
        pBlock->Release();
}

void GLParamBlockArray::AddRef()
{
    AtomicIncrement(&miRefCount);
}

// An array is in no shared table, so the atomic count alone decides who deletes it.
void GLParamBlockArray::Release()
{
    const int iLeft = AtomicDecrement(&miRefCount);
    BUAssert(iLeft >= 0); // Released once for each reference.
    if (iLeft == 0)
        delete this;
}

u32 GLParamBlockArray::FindParamBlockIndexFromCRC(u32 uiTypeCRC) const
{
    for (u32 i = 0; i < GetCount(); ++i) {
        const BaseArgs* pData = mBlocks[i]->mpData;
        // Blocks without data have a null pointer here and are passed over.
        if (pData && pData->uiCRC == uiTypeCRC)
            return i;
    }
    return kNotFound;
}
