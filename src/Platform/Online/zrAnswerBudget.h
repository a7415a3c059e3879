#pragma once

#include "Platform/Types.h"

#include <vector>

/// How often a console answers the datagrams that anyone may send it (searches, quality probes):
/// a bucket of answers for each sender's IPv4 address, `kBurst` full at first and refilled at
/// `kPerSecond`, on the wire's clock (zrWire.h). It keeps the last `kMaxSenders` addresses heard;
/// the one heard least recently makes room for a new one. Main thread only.
class zrAnswerBudget {
public:
    static constexpr double kPerSecond = 4.0;
    static constexpr double kBurst = 4.0;
    static constexpr size_t kMaxSenders = 256;

    /// Whether `uiAddress` (host order) may have one more answer now; takes it when it may.
    [[nodiscard]] bool take(u32 uiAddress);
    void clear() { mSenders.clear(); }

private:
    struct Sender {
        u32 uiAddress = 0;
        double fAnswers = 0.0; ///< answers it may still have now
        u32 uiHeardMs = 0;     ///< `zrWire::nowMs` when it last asked
    };
    std::vector<Sender> mSenders;
};
