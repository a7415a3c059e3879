#pragma once

#include "Platform/Online/zrAnswerBudget.h"
#include "Platform/Online/zrCommonAddr.h"
#include "Platform/Online/zrSecurityKeyMap.h"

#include <span>
#include <vector>

/// Told how a probed console answered: its latency in milliseconds and the data it listens with;
/// `bDisabled` when it does not answer probes (or gave no answer in time).
class zrQoSListener {
public:
    virtual ~zrQoSListener() = default;
    virtual void onQoSResult(const zrCommonAddr& address, u32 uiLatencyMs, std::span<const u8> data,
                             bool bDisabled) = 0;
};

/// Measures the way to other consoles with small datagrams on the game port, and answers theirs.
/// A probe names the session it asks about and carries that session's key; a console answers
/// with its data only a probe of the session it listens for, under the key its key map holds for
/// it, and otherwise answers disabled. Anyone may send probes, so an answer is never larger than
/// its probe, and one address gets a few answers a second at most (zrAnswerBudget). Owned by the
/// socket router; results arrive only inside `pump`. Main thread only.
class zrQoSProbe {
public:
    /// A probe's size: "ZRQS", kind, sequence, session id and key.
    static constexpr u32 kProbeSize = 4 + 1 + 4 + 8 + 16;
    /// An answer's size before the listener's data.
    static constexpr u32 kAnswerHeaderSize = 12;
    /// The most data that an answer carries: what keeps it within the size of its probe.
    static constexpr u32 kMaxDataSize = kProbeSize - kAnswerHeaderSize;
    static constexpr u32 kTimeoutMs = 2000;

    explicit zrQoSProbe(class zrNetImpl& net) : mNet(net) {}

    /// Sends `uiCount` probes of session `uiId` with its key to `address`; the listener is told
    /// once, by the first answer.
    bool probe(const zrCommonAddr& address, u64 uiId, const zrSecurityKey& key,
               zrQoSListener* pListener, u32 uiCount = 1);
    /// Answers probes of session `uiId` with `data` from now on; beyond `kMaxDataSize` bytes it is
    /// cut.
    void listen(u64 uiId, const void* pData, u32 uiSize);
    void setData(const void* pData, u32 uiSize);
    /// Stops answering.
    void stopListening() { mbListening = false; }
    /// Forgets every probe still waiting; their listeners are not told.
    void cancelProbes() { mProbes.clear(); }
    void pump();

    /// For the network: a datagram that may be a probe or an answer. True when it was one.
    bool onDatagram(u32 uiIP, u16 uiPort, std::span<const u8> datagram);

private:
    /// Whether a probe (of `kProbeSize` bytes) asks about our session under its key.
    [[nodiscard]] bool answersProbe(std::span<const u8> probe) const;

    struct Probe {
        zrCommonAddr address;
        zrQoSListener* pListener = nullptr;
        u32 uiSequence = 0;
        u32 uiSentMs = 0;
    };
    struct Answer {
        Probe probe;
        u32 uiLatencyMs = 0;
        std::vector<u8> data;
        bool bDisabled = false;
    };

    zrNetImpl& mNet;
    std::vector<Probe> mProbes;
    std::vector<Answer> mAnswers;
    std::vector<u8> mData;
    zrAnswerBudget mBudget;
    u64 muiListenId = 0;
    u32 muiNextSequence = 1;
    bool mbListening = false;
};
