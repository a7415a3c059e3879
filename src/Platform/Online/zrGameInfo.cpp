/*
 * Writes and reads game descriptions in two formats: a bit buffer for what a host tells searchers,
 * and a byte buffer for the lobby's session record. Each reader takes the fields in exactly its
 * writer's order, so the two must change together.
 */
#include "Platform/Online/zrGameInfo.h"

#include <algorithm>
#include <cstring>

void zrGameInfo::serialize(zrBitBuffer* pBuffer) const
{
    pBuffer->writeUInt32(m_titleId);
    pBuffer->writeBits(m_secID.m_bytes.data(), 64);
    pBuffer->writeBits(m_secKey.m_bytes.data(), 128);
    m_hostAddress.serialize(pBuffer);
}

bool zrGameInfo::deserialize(const zrReference<zrCommonAddr>& local, zrBitBuffer* pBuffer)
{
    return pBuffer->readUInt32(m_titleId) && pBuffer->readBits(m_secID.m_bytes.data(), 64) &&
           pBuffer->readBits(m_secKey.m_bytes.data(), 128) &&
           m_hostAddress.deserialize(local, pBuffer);
}

bool zrMatchMakingInfo::serialize(zrByteBuffer& out) const
{
    out.writeUInt64(m_sessionId);
    out.writeBlob({m_hostAddress, m_hostAddressSize});
    out.writeUInt32(m_gameType);
    out.writeUInt32(m_maxPlayers);
    out.writeUInt32(m_numPlayers);
    return out.ok();
}

bool zrMatchMakingInfo::deserialize(zrByteBuffer& in)
{
    m_sessionId = in.readUInt64();
    const auto address = in.readBlob(kMaxAddressSize);
    m_gameType = in.readUInt32();
    m_maxPlayers = in.readUInt32();
    m_numPlayers = in.readUInt32();
    // One check covers all five reads. By now the id and the counts are overwritten even on
    // failure; only the address and its size wait for a good buffer.
    if (!in.ok())
        return false;
    std::memcpy(m_hostAddress, address.data(), address.size());
    m_hostAddressSize = u8(address.size());
    return true;
}

zrReference<zrCommonAddr> zrMatchMakingInfo::getHostAddrAsCommonAddr() const
{
    zrReference<zrCommonAddr> address(new zrCommonAddr);
    // The stored size must be exactly that of a record, 37 bytes; an address of, say, 20 bytes can
    // be kept but gives null here.
    if (m_hostAddressSize != zrCommonAddr::kRecordSize ||
        !address->fromRecord(std::span<const u8, zrCommonAddr::kRecordSize>(
            m_hostAddress, zrCommonAddr::kRecordSize)))
        return nullptr;
    return address;
}

void zrMatchMakingInfo::setHostAddr(const zrCommonAddr& address)
{
    const auto record = address.toRecord();
    std::memcpy(m_hostAddress, record.data(), record.size());
    m_hostAddressSize = u8(record.size());
}
