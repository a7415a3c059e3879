#pragma once

#include "Platform/Types.h"

#include <algorithm>
#include <chrono>
#include <functional>

struct _ENetHost;

/// How the kit keeps time with the wire. Under the virtual clock simulated time runs as fast as
/// the engine can go, while the lobby and the other consoles answer in real time: a wait for an
/// answer that only counted simulated seconds could run out on a busy machine before the answer
/// had had a chance to come. So, on that clock, a pump with an answer outstanding blocks in real
/// time, for a bounded while, until the answer is in: the frame that sees it then follows from the
/// simulation, not from the machine's speed. Consoles that share one process are pumped in turn by
/// one thread and cannot wait for each other: for them nothing blocks. On the real clock nothing
/// blocks. Main thread only.
namespace zrWire {

/// Real milliseconds that one pump may wait, after which the answer counts as late and the
/// console's own timeouts take over.
constexpr u32 kBoundMs = 5'000;

/// Counts the consoles of this process whose port is open.
void consoleStarted();
void consoleStopped();

/// The kit's ENet hosts in this process. While one of them waits, the others are kept alive
/// (resends, acknowledgements, pings) without taking their news, which waits for their own pump:
/// a link left silent for a few seconds would be given up at either end.
void addHost(_ENetHost* pHost);
void removeHost(_ENetHost* pHost);
void keepOthersAlive(int iSocket);

/// Sockets that answer others by themselves, such as the one that answers searches on the local
/// network. Every wait also watches them and serves them as soon as something has come, so that a
/// console held up waiting for one answer can still be found by the console that will give it.
/// `serve` reads without waiting and may send, but never waits itself.
void addServedSocket(int iSocket, std::function<void()> serve);
void removeServedSocket(int iSocket);

/// ENet's clock in milliseconds: the console's, plus all the real time spent waiting for the
/// wire, so that resends go on while the console's clock stands still, and it never runs back.
[[nodiscard]] u32 nowMs();

/// True under the virtual clock for a console alone in its process.
[[nodiscard]] bool waits();

/// Blocks until the socket has a datagram to read or `uiMs` real milliseconds have passed, and
/// adds the time spent to `nowMs`. The served sockets are served meanwhile.
void waitForSocket(int iSocket, u32 uiMs);

/// While `awaited()` holds, waits on the socket and then calls `drain()`, which takes what has
/// come; at most `uiBoundMs` of real time in all. Returns at once unless `waits()`. False when the
/// bound passed with something still awaited.
template <class Awaited, class Drain>
[[nodiscard]] bool await(int iSocket, u32 uiBoundMs, Awaited awaited, Drain drain)
{
    // Short slices, so that ENet resends what the wire lost while the wait goes on.
    constexpr u32 kSliceMs = 10;
    using Clock = std::chrono::steady_clock;
    if (!waits())
        return true;
    const Clock::time_point start = Clock::now();
    while (awaited()) {
        const auto iSpentMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (iSpentMs >= s64(uiBoundMs))
            return false;
        waitForSocket(iSocket, std::min<u32>(kSliceMs, uiBoundMs - u32(iSpentMs)));
        keepOthersAlive(iSocket);
        drain();
    }
    return true;
}

} // namespace zrWire
