/*
 * Measures round-trip time to another console over the game port and answers the same question
 * from others. A probe is remembered in mProbes once at least one copy has been sent; a matching
 * answer moves it to mAnswers, and so does a timeout. Listeners are called from pump alone, never
 * while a datagram is being read, so results wait until pump runs. The answering side replies only
 * after listen has set a session id, and checks the key against the router's key map.
 */
#include "Platform/Online/zrQoSProbe.h"

#include "Platform/BigEndian.h"
#include "Platform/Online/zrNetImpl.h"

#include <algorithm>
#include <cstring>

// A probe is "ZRQS", kind 1, a u32 sequence, the u64 session id and its 16-byte key; the answer
// is "ZRQS", kind 2, the sequence, an enabled byte, a u16 size and the listener's data.
namespace {

constexpr u8 kMagic[4] = {'Z', 'R', 'Q', 'S'};
constexpr u8 kKindProbe = 1;
constexpr u8 kKindAnswer = 2;
constexpr size_t kSequenceOffset = 5;
constexpr size_t kIdOffset = 9;
constexpr size_t kKeyOffset = 17;
static_assert(zrQoSProbe::kProbeSize == kKeyOffset + sizeof(zrSecurityKey::m_bytes));

} // namespace

bool zrQoSProbe::probe(const zrCommonAddr& address, u64 uiId, const zrSecurityKey& key,
                       zrQoSListener* pListener, u32 uiCount)
{
    if (!address.isValid() || !pListener)
        return false;
    // The number is used up even if nothing can be sent. All copies share it and one start time,
    // so latency counts from before the first send.
    Probe probe{address, pListener, muiNextSequence++, zrNetImpl::nowMs()};
    u8 datagram[kProbeSize];
    std::memcpy(datagram, kMagic, 4);
    datagram[4] = kKindProbe;
    StoreBigEndian<u32>(&datagram[kSequenceOffset], probe.uiSequence);
    StoreBigEndian<u64>(&datagram[kIdOffset], uiId);
    std::memcpy(&datagram[kKeyOffset], key.m_bytes.data(), key.m_bytes.size());
    bool bSent = false;
    // A count of 0 still sends one copy.
    for (u32 i = 0; i < std::max(uiCount, 1u); ++i)
        bSent |= mNet.sendDatagram(address.getPublicIP(), address.getPublicPort(), datagram);
    if (bSent)
        mProbes.push_back(probe);
    return bSent;
}

void zrQoSProbe::listen(u64 uiId, const void* pData, u32 uiSize)
{
    muiListenId = uiId;
    mbListening = true;
    setData(pData, uiSize);
}

void zrQoSProbe::setData(const void* pData, u32 uiSize)
{
    const auto* pBytes = static_cast<const u8*>(pData);
    // Null data leaves an empty answer body, and anything past kMaxDataSize is cut off silently.
    mData.assign(pBytes, pBytes + (pBytes ? std::min(uiSize, kMaxDataSize) : 0));
}

// The caller must have checked that the probe is kProbeSize long, since the id and key are read at
// fixed offsets.
bool zrQoSProbe::answersProbe(std::span<const u8> probe) const
{
    if (!mbListening || LoadBigEndian<u64>(&probe[kIdOffset]) != muiListenId)
        return false;
    zrSecurityKey key;
    std::memcpy(key.m_bytes.data(), &probe[kKeyOffset], key.m_bytes.size());
    return mNet.getSocketRouter().getKeyMap().accepts(zrSecurityID::fromSessionId(muiListenId),
                                                      key);
}

bool zrQoSProbe::onDatagram(u32 uiIP, u16 uiPort, std::span<const u8> datagram)
{
    // False leaves the datagram to the caller; true means it was taken, even when it is then
    // dropped as malformed.
    if (datagram.size() < kAnswerHeaderSize || std::memcmp(datagram.data(), kMagic, 4) != 0)
        return false;
    const u32 uiSequence = LoadBigEndian<u32>(&datagram[kSequenceOffset]);
    if (datagram[4] == kKindProbe) {
        // Size is tested first, so a probe of the wrong length uses none of the sender's budget.
        if (datagram.size() != kProbeSize || !mBudget.take(uiIP))
            return true;
        // A probe of another session, or with a key that is not its own, learns nothing.
        const bool bAnswers = answersProbe(datagram);
        std::vector<u8> answer(kAnswerHeaderSize + (bAnswers ? mData.size() : 0));
        std::memcpy(answer.data(), kMagic, 4);
        answer[4] = kKindAnswer;
        StoreBigEndian<u32>(&answer[kSequenceOffset], uiSequence);
        answer[9] = bAnswers ? 1 : 0;
        StoreBigEndian<u16>(&answer[10], u16(answer.size() - kAnswerHeaderSize));
        if (bAnswers && !mData.empty())
            std::memcpy(&answer[kAnswerHeaderSize], mData.data(), mData.size());
        mNet.sendDatagram(uiIP, uiPort, answer);
        return true;
    }
    if (datagram[4] != kKindAnswer)
        return true;
    const u16 uiSize = LoadBigEndian<u16>(&datagram[10]);
    if (uiSize > kMaxDataSize || kAnswerHeaderSize + uiSize != datagram.size())
        return true;
    // Only an answer to a probe of ours, from where it went, counts.
    const auto it = std::ranges::find_if(mProbes, [&](const Probe& p) {
        return p.uiSequence == uiSequence && p.address.getPublicIP() == uiIP &&
               p.address.getPublicPort() == uiPort;
    });
    if (it == mProbes.end())
        return true;
    mAnswers.push_back({*it, zrNetImpl::nowMs() - it->uiSentMs,
                        std::vector<u8>(datagram.begin() + kAnswerHeaderSize, datagram.end()),
                        datagram[9] == 0});
    // With the entry gone, answers to further copies of the same probe find no match and are
    // dropped.
    mProbes.erase(it);
    return true;
}

void zrQoSProbe::pump()
{
    const u32 uiNow = zrNetImpl::nowMs();
    std::erase_if(mProbes, [&](const Probe& p) {
        // Unsigned subtraction survives the clock wrapping: sent at 0xFFFFFFF0 and now 0x10 gives
        // 32 ms.
        if (uiNow - p.uiSentMs < kTimeoutMs)
            return false;
        mAnswers.push_back({p, kTimeoutMs, {}, true});
        return true;
    });
    // Taking the list first lets a listener start another probe or cause new answers without
    // disturbing this loop; those wait for the next pump.
    auto answers = std::move(mAnswers);
    mAnswers.clear();
    for (const Answer& answer : answers)
        answer.probe.pListener->onQoSResult(answer.probe.address, answer.uiLatencyMs, answer.data,
                                            answer.bDisabled);
}
