/*
 * Turns a hosted game's description and a lobby session's record into bytes and back. The logic's
 * part of a game is one raw block: Make computes where each field lies in it, and the bit-buffer
 * methods walk the fields in that order when writing and when reading, so both ends need matching
 * layouts. The session record puts its own values into a separate blob behind the base class's
 * part, and one size limit governs both writing and reading it.
 */
#include "Engine/Network/NWGameInfo.h"

#include "Engine/Network/NWCompressMgr.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr u32 kParameterBlockSize = 1024;

} // namespace

std::shared_ptr<const NWGameInfoLayout>
NWGameInfoLayout::Make(std::span<const CompressibleFieldDesc> fields, u16 uiGLNetworkVersion)
{
    auto layout = std::make_shared<NWGameInfoLayout>();
    layout->fields.assign(fields.begin(), fields.end());
    layout->uiGLNetworkVersion = uiGLNetworkVersion;
    u32 uiOffset = 0;
    for (const CompressibleFieldDesc& field : layout->fields) {
        // The floor of 1 keeps the division below defined when a field reports an alignment of 0.
        // The offset is rounded up in whole steps: at 5 with an alignment of 4, (5 + 3) / 4 * 4
        // places the field at 8.
        const u32 uiAlign = std::max(NWCompressMgr::GetSizeOfSubFieldDesc(&field), 1u);
        uiOffset = (uiOffset + uiAlign - 1) / uiAlign * uiAlign;
        layout->offsets.push_back(uiOffset);
        uiOffset += NWCompressMgr::GetSizeOfFieldDesc(&field);
    }
    layout->uiSize = uiOffset;
    return layout;
}

NWGameInfo::NWGameInfo(std::shared_ptr<const NWGameInfoLayout> layout) : mLayout(std::move(layout))
{
    // The read and write loops index this block with the layout's offsets, so its size has to come
    // from the same layout.
    if (mLayout) {
        mGameInfo.assign(mLayout->uiSize, 0);
        muiGameLogicNetworkVersion = mLayout->uiGLNetworkVersion;
    }
}

void NWGameInfo::serialize(zrBitBuffer* pBuffer) const
{
    zrGameInfo::serialize(pBuffer);
    serializeInfo(*pBuffer);
}

bool NWGameInfo::deserialize(const zrReference<zrCommonAddr>& local, zrBitBuffer* pBuffer)
{
    return zrGameInfo::deserialize(local, pBuffer) && deserializeInfo(*pBuffer);
}

void NWGameInfo::serializeInfo(zrBitBuffer& buffer) const
{
    buffer.writeUInt16(muiEngineNetworkVersion);
    buffer.writeUInt16(muiGameLogicNetworkVersion);
    buffer.writeUChar8(muiEngineFlags);
    buffer.writeUChar8(muiGameMode);
    // Without a layout nothing follows the mode byte, and deserializeInfo skips the fields under
    // the same condition.
    if (!mLayout)
        return;
    for (size_t i = 0; i < mLayout->fields.size(); ++i)
        NWCompressMgr::WriteFieldToBuffer(mGameInfo.data() + mLayout->offsets[i],
                                          &mLayout->fields[i], &buffer);
}

bool NWGameInfo::deserializeInfo(zrBitBuffer& buffer)
{
    (void)buffer.readUInt16(muiEngineNetworkVersion);
    (void)buffer.readUInt16(muiGameLogicNetworkVersion);
    (void)buffer.readUChar8(muiEngineFlags);
    (void)buffer.readUChar8(muiGameMode);
    if (mLayout) {
        // Each field keeps to its own bytes of the block, whatever the sender wrote.
        for (size_t i = 0; i < mLayout->fields.size(); ++i)
            (void)NWCompressMgr::ReadFieldFromBuffer(mGameInfo.data() + mLayout->offsets[i],
                                                     &mLayout->fields[i], &buffer);
    }
    return buffer.ok();
}

void NWGameInfo::GetGameInfo(void* pOut) const
{
    if (!mGameInfo.empty())
        std::memcpy(pOut, mGameInfo.data(), mGameInfo.size());
}

void NWGameInfo::SetGameInfo(const void* pIn)
{
    if (!mGameInfo.empty())
        std::memcpy(mGameInfo.data(), pIn, mGameInfo.size());
}

void NWMatchMakingInfo::SetSessionName(const char* szName)
{
    if (!szName)
        return;
    // The scan stops at 32, so a longer name is cut and the terminator lands at index 32 at most,
    // the array's last element.
    const size_t uiLength = strnlen(szName, kMaxNameLength);
    std::memcpy(mszMemberSessionName, szName, uiLength);
    mszMemberSessionName[uiLength] = '\0';
}

bool NWMatchMakingInfo::serialize(zrByteBuffer& out) const
{
    zrByteBuffer block;
    block.writeBlob(mSecurityKey.m_bytes);
    block.writeString({mszMemberSessionName, strnlen(mszMemberSessionName, kMaxNameLength)});
    block.writeUInt32(muiVersion);
    block.writeUInt32(muiGameStarted);
    block.writeUInt32(muiSessionStarted);
    // The size is checked before the base class writes, so an oversized block leaves the output
    // untouched.
    if (block.getData().size() > kParameterBlockSize || !zrMatchMakingInfo::serialize(out))
        return false;
    out.writeBlob(block.getData());
    return out.ok();
}

bool NWMatchMakingInfo::deserialize(zrByteBuffer& in)
{
    if (!zrMatchMakingInfo::deserialize(in))
        return false;
    zrByteBuffer block(in.readBlob(kParameterBlockSize));
    // The values go into locals in the order serialize wrote them and reach the members only after
    // the check below. A short block thus leaves this class's members as they were, although the
    // base part has already been read.
    const auto key = block.readBlob(sizeof mSecurityKey.m_bytes);
    const std::string name = block.readString(kMaxNameLength);
    const u32 uiVersion = block.readUInt32();
    const u32 uiGameStarted = block.readUInt32();
    const u32 uiSessionStarted = block.readUInt32();
    if (!in.ok() || !block.ok() || key.size() != sizeof mSecurityKey.m_bytes)
        return false;
    std::copy(key.begin(), key.end(), mSecurityKey.m_bytes.begin());
    SetSessionName(name.c_str());
    muiVersion = uiVersion;
    muiGameStarted = uiGameStarted;
    muiSessionStarted = uiSessionStarted;
    return true;
}
