/*
 * Holds a console's public and private endpoints and converts them to and from a fixed-size
 * record. Serializing, deserializing and hashing all go through that record, so its byte offsets
 * must agree between writer, reader and hash.
 */
#include "Platform/Online/zrCommonAddr.h"

#include "Platform/BigEndian.h"
#include "Platform/Online/zrNetImpl.h"

#include <cstdio>

namespace {

constexpr u8 kRecordVersion = 1;

void Text(u32 uiIP, char (&szOut)[16])
{
    std::snprintf(szOut, sizeof szOut, "%u.%u.%u.%u", uiIP >> 24, (uiIP >> 16) & 0xFF,
                  (uiIP >> 8) & 0xFF, uiIP & 0xFF);
}

} // namespace

zrCommonAddr::zrCommonAddr(u32 uiIPv4, u16 uiPort, zrNATType eNAT)
    : muiPublicIP(uiIPv4), muiPublicPort(uiPort), muiPrivateIP(uiIPv4), muiPrivatePort(uiPort),
      meNAT(eNAT)
{
}

bool zrCommonAddr::isLoopback() const
{
    // Without a local address the answer is false. The comparison ignores the NAT type.
    const zrReference<zrCommonAddr> local = zrNetImpl::getInstance().getLocalCommonAddr();
    return local && *local == *this;
}

// FNV-1a over the record's endpoint bytes.
u32 zrCommonAddr::getHash() const
{
    const auto record = toRecord();
    u32 uiHash = 2166136261u;
    // Bytes 2 to 13 hold the two endpoints, the same fields that operator== compares. Leaving out
    // the NAT type at byte 1 keeps equal addresses hashing alike.
    for (size_t i = 2; i < 14; ++i)
        uiHash = (uiHash ^ record[i]) * 16777619u;
    return uiHash;
}

void zrCommonAddr::getPublicText(char (&szOut)[16]) const
{
    Text(muiPublicIP, szOut);
}

void zrCommonAddr::getPrivateText(char (&szOut)[16]) const
{
    Text(muiPrivateIP, szOut);
}

// version, NAT type, public IPv4 and port, private IPv4 and port, an IPv6 endpoint (16 + 2 bytes,
// zero: this host speaks IPv4), 3 reserved bytes; big-endian.
std::array<u8, zrCommonAddr::kRecordSize> zrCommonAddr::toRecord() const
{
    std::array<u8, kRecordSize> record{};
    record[0] = kRecordVersion;
    record[1] = meNAT;
    StoreBigEndian<u32>(&record[2], muiPublicIP);
    StoreBigEndian<u16>(&record[6], muiPublicPort);
    StoreBigEndian<u32>(&record[8], muiPrivateIP);
    StoreBigEndian<u16>(&record[12], muiPrivatePort);
    return record;
}

bool zrCommonAddr::fromRecord(std::span<const u8, kRecordSize> record)
{
    // Checked before a member is written, so a refused record leaves the address as it was.
    if (record[0] != kRecordVersion || record[1] > ZR_NAT_STRICT)
        return false;
    meNAT = zrNATType(record[1]);
    muiPublicIP = LoadBigEndian<u32>(&record[2]);
    muiPublicPort = LoadBigEndian<u16>(&record[6]);
    muiPrivateIP = LoadBigEndian<u32>(&record[8]);
    muiPrivatePort = LoadBigEndian<u16>(&record[12]);
    return true;
}

void zrCommonAddr::serialize(zrBitBuffer* pBuffer) const
{
    const auto record = toRecord();
    pBuffer->writeBits(record.data(), kRecordSize * 8);
}

bool zrCommonAddr::deserialize(const zrReference<zrCommonAddr>&, zrBitBuffer* pBuffer)
{
    std::array<u8, kRecordSize> record{};
    return pBuffer->readBits(record.data(), kRecordSize * 8) && fromRecord(record);
}
