/*
 * Reads a variable's header and value from packed bytes, then lets callers describe it or
 * overwrite the value, whose size stays as loaded.
 */
#include "Engine/GameLogic/GLVariable.h"

#include "BaseUtils/BUByteReader.h"
#include "BaseUtils/BUFailure.h"

#include <cstring>

bool GLVariable::Load(BUByteReader&& in)
{
    mHeader.uiType = in.Read<GLVariablesTypes_e>();
    mHeader.uiDataSize = in.U32();
    mHeader.uiFlags = in.Read<GOVariableFlags_e>();
    mHeader.uiCRC = in.U32();
    in.Array(mHeader.zName);
    // A name that fills all 64 bytes would otherwise have no end.
    mHeader.zName[sizeof(mHeader.zName) - 1] = '\0';
    mHeader.uiMinVal = in.U32();
    mHeader.uiMaxVal = in.U32();

    const bool bNumbers = mHeader.uiType != kGLVariableType_Bytes;
    in.Require(mHeader.uiType < kGLVariableType_Count);
    // Numbers come in whole u32s: 12 bytes make three, 10 are refused.
    in.Require(!bNumbers || mHeader.uiDataSize % sizeof(u32) == 0);
    if (!in.Expect(mHeader.uiDataSize, 1))
        return BUFail("a logic variable is malformed");

    mpData.Allocate(mHeader.uiDataSize);
    // Read as u32s rather than bytes, so that each number ends up in the host's byte order.
    if (bNumbers)
        in.Array(std::span(reinterpret_cast<u32*>(mpData.data()), mpData.size() / sizeof(u32)));
    else
        in.Array(mpData);
    return true;
}

GOVariableInfo GLVariable::GetInfo() const
{
    return {mHeader.uiType, mHeader.uiDataSize, mHeader.uiFlags,   mHeader.uiCRC,
            mHeader.zName,  {mHeader.uiMinVal}, {mHeader.uiMaxVal}};
}

bool GLVariable::SetValue(const void* pData, u32 uiSize)
{
    if (!pData || mpData.IsEmpty() || uiSize != mpData.size())
        return false;
    // The source may overlap the variable's own buffer, which callers can reach.
    std::memmove(mpData.data(), pData, uiSize);
    return true;
}
