#pragma once

#include "Platform/Types.h"

#include <array>
#include <compare>
#include <map>

/// The name under which consoles connect, and the tag that goes with it. Neither is a secret: the
/// key travels in join replies and search results.
struct zrSecurityID {
    std::array<u8, 8> m_bytes{};
    /// The id of a matchmaking session: its 64-bit number, most significant byte first.
    [[nodiscard]] static zrSecurityID fromSessionId(u64 uiSessionId)
    {
        zrSecurityID id;
        for (u32 i = 0; i < 8; ++i)
            id.m_bytes[i] = u8(uiSessionId >> (56 - 8 * i));
        return id;
    }
    auto operator<=>(const zrSecurityID&) const = default;
    [[nodiscard]] bool isEmpty() const { return *this == zrSecurityID{}; }
};
struct zrSecurityKey {
    std::array<u8, 16> m_bytes{};
    auto operator<=>(const zrSecurityKey&) const = default;
};

/// The ids this console accepts connections under, with their keys. A connection that names no
/// registered id, or the wrong key, is refused. Registrations are counted: an id stays until it
/// has been unregistered as often as it was registered. Main thread only.
class zrSecurityKeyMap {
public:
    /// False when the id is registered with another key.
    bool registerKey(const zrSecurityID& id, const zrSecurityKey& key);
    void unregisterKey(const zrSecurityID& id);
    /// The key of a registered id, or null.
    [[nodiscard]] const zrSecurityKey* find(const zrSecurityID& id) const;
    [[nodiscard]] bool accepts(const zrSecurityID& id, const zrSecurityKey& key) const;
    void clear() { mKeys.clear(); }

private:
    struct Entry {
        zrSecurityKey key;
        u32 uiCount = 0;
    };
    std::map<zrSecurityID, Entry> mKeys;
};
