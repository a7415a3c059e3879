#include "Platform/Online/zrAnswerBudget.h"

#include "Platform/Online/zrWire.h"

#include <algorithm>

// The wire's clock is the console's (simulated time when that runs, so that a run repeats) plus
// the real time spent waiting on the wire, during which the console's clock stands and a host
// waiting for its first console must still answer it.
bool zrAnswerBudget::take(u32 uiAddress)
{
    const u32 uiNowMs = zrWire::nowMs();
    auto it = std::ranges::find(mSenders, uiAddress, &Sender::uiAddress);
    if (it == mSenders.end()) {
        if (mSenders.size() >= kMaxSenders) {
            mSenders.erase(std::ranges::max_element(
                mSenders, {}, [uiNowMs](const Sender& s) { return u32(uiNowMs - s.uiHeardMs); }));
        }
        mSenders.push_back({uiAddress, kBurst, uiNowMs});
        it = mSenders.end() - 1;
    }
    const double fElapsed = double(u32(uiNowMs - it->uiHeardMs)) / 1000.0;
    it->fAnswers = std::min(kBurst, it->fAnswers + fElapsed * kPerSecond);
    it->uiHeardMs = uiNowMs;
    if (it->fAnswers < 1.0)
        return false;
    it->fAnswers -= 1.0;
    return true;
}
