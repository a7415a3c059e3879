#pragma once

#include "API/APIGameObjRecords.h"
#include "BaseUtils/Containers/BUHeapArray.h"

class BUByteReader;

struct GLVariableHeader {
    GLVariablesTypes_e uiType;
    u32 uiDataSize;
    GOVariableFlags_e uiFlags; ///< For the logic alone, as is the range.
    u32 uiCRC;
    char zName[64];
    u32 uiMinVal; ///< For floats, their bits.
    u32 uiMaxVal;
};

/// A named value of fixed size on a game object, which owns it. Any logic may read and change it.
class GLVariable {
public:
    GLVariable() = default;
    GLVariable(const GLVariable& source) : mHeader(source.mHeader) { mpData.Assign(source.mpData); }

    [[nodiscard]] bool Load(BUByteReader&& in);
    [[nodiscard]] GOVariableInfo GetInfo() const;

    /// False, and no change, unless the size is the variable's.
    bool SetValue(const void* pData, u32 uiSize);

    GLVariableHeader mHeader{};
    BUHeapArray<u8> mpData; ///< Numbers are in the host's byte order.
};
