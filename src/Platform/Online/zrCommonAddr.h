#pragma once

#include "Platform/Online/zrBitBuffer.h"

#include <array>

enum zrNATType : u8 { ZR_NAT_UNKNOWN = 0, ZR_NAT_OPEN = 1, ZR_NAT_MODERATE = 2, ZR_NAT_STRICT = 3 };

/// Where a console can be reached: its public and private IPv4 endpoints and NAT type. Travels as
/// a 37-byte record (docs/formats/online.md). Main thread only.
class zrCommonAddr : public zrReferencable {
public:
    static constexpr u32 kRecordSize = 37;

    zrCommonAddr() = default;
    /// One endpoint, public and private alike; `uiIPv4` in host order (127.0.0.1 is 0x7F000001).
    zrCommonAddr(u32 uiIPv4, u16 uiPort, zrNATType eNAT = ZR_NAT_OPEN);

    [[nodiscard]] bool isValid() const { return muiPublicPort != 0; }
    /// True when this address is the local console's (the kit's local common address).
    [[nodiscard]] bool isLoopback() const;
    [[nodiscard]] u32 getHash() const;
    [[nodiscard]] zrNATType getNATType() const { return meNAT; }
    [[nodiscard]] u32 getPublicIP() const { return muiPublicIP; }
    [[nodiscard]] u16 getPublicPort() const { return muiPublicPort; }
    [[nodiscard]] u32 getPrivateIP() const { return muiPrivateIP; }
    [[nodiscard]] u16 getPrivatePort() const { return muiPrivatePort; }
    /// Dotted text of the public IPv4 address, into 16 bytes.
    void getPublicText(char (&szOut)[16]) const;
    void getPrivateText(char (&szOut)[16]) const;

    [[nodiscard]] std::array<u8, kRecordSize> toRecord() const;
    /// False for a record of another version.
    [[nodiscard]] bool fromRecord(std::span<const u8, kRecordSize> record);

    /// The record as 296 untagged bits.
    void serialize(zrBitBuffer* pBuffer) const;
    /// Reads the 296 bits. An address that names the local console's public endpoint is taken as
    /// the local address itself; false when the bits are missing or the record is not ours.
    [[nodiscard]] bool deserialize(const zrReference<zrCommonAddr>& local, zrBitBuffer* pBuffer);

    /// Two addresses name the same console: both endpoints agree.
    friend bool operator==(const zrCommonAddr& a, const zrCommonAddr& b)
    {
        return a.muiPublicIP == b.muiPublicIP && a.muiPublicPort == b.muiPublicPort &&
               a.muiPrivateIP == b.muiPrivateIP && a.muiPrivatePort == b.muiPrivatePort;
    }

private:
    u32 muiPublicIP = 0;
    u16 muiPublicPort = 0;
    u32 muiPrivateIP = 0;
    u16 muiPrivatePort = 0;
    zrNATType meNAT = ZR_NAT_UNKNOWN;
};
