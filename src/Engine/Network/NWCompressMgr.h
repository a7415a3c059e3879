#pragma once

#include "API/APINetworkTypes.h"

class zrBitBuffer;
struct BUMatrix3;

/// Turns fields described by `CompressibleFieldDesc` into bits and back, and lays out blocks of
/// such fields. Stateless; any thread, each buffer on one thread at a time. A descriptor of a
/// kind above 20 gives sizes of 0 and writes and reads nothing.
class NWCompressMgr {
public:
    /// Rounds `uiOffset` up to the field's alignment in a logic message.
    static void AlignFieldOffset(u32& uiOffset, const CompressibleFieldDesc* pDesc);
    static void AlignFieldData(void*& pData, const CompressibleFieldDesc* pDesc);
    /// Bytes of the field in a block.
    [[nodiscard]] static u32 GetSizeOfFieldDesc(const CompressibleFieldDesc* pDesc);
    /// The field's alignment in a replica class or the game information.
    [[nodiscard]] static u32 GetSizeOfSubFieldDesc(const CompressibleFieldDesc* pDesc);
    /// An estimate of the field's bits on the wire.
    [[nodiscard]] static u32 GetNetworkedSizeOfFieldDesc(const CompressibleFieldDesc* pDesc);

    /// `pValue` points at the field in its block.
    static bool WriteFieldToBuffer(const void* pValue, const CompressibleFieldDesc* pDesc,
                                   zrBitBuffer* pBuffer);
    /// The kit's result of the field's last read. A value that does not read whole leaves the
    /// field as it was, except that a string, narrow or wide, always comes back terminated
    /// within its field.
    static bool ReadFieldFromBuffer(void* pValue, const CompressibleFieldDesc* pDesc,
                                    zrBitBuffer* pBuffer);
    static bool WriteOrientationToBuffer(const BUMatrix3* pMatrix,
                                         const CompressibleFieldDesc* pDesc, zrBitBuffer* pBuffer);
    static bool ReadOrientationFromBuffer(BUMatrix3* pMatrix, const CompressibleFieldDesc* pDesc,
                                          zrBitBuffer* pBuffer);
    static bool WriteDescriptorToBuffer(const CompressibleFieldDesc* pDesc, zrBitBuffer* pBuffer);
    /// Writes into `pDesc`; a failed read leaves the rest as it was. A kind that is none of ours
    /// (the wire carries 32 bits of it) is kept as 0xFF, unknown to every operation here.
    static bool ReadDescriptorFromBuffer(CompressibleFieldDesc* pDesc, zrBitBuffer* pBuffer);
};
