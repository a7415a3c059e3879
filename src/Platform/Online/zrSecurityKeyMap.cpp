/*
 * Keeps a counted table of keys by id: registering and unregistering move an entry's count, and
 * lookups compare against its key.
 */
#include "Platform/Online/zrSecurityKeyMap.h"

bool zrSecurityKeyMap::registerKey(const zrSecurityID& id, const zrSecurityKey& key)
{
    // A new entry starts at 0, so the increment below serves first and repeated registrations
    // alike.
    auto [it, bNew] = mKeys.try_emplace(id, Entry{key, 0});
    if (!bNew && it->second.key != key)
        return false;
    ++it->second.uiCount;
    return true;
}

void zrSecurityKeyMap::unregisterKey(const zrSecurityID& id)
{
    const auto it = mKeys.find(id);
    if (it != mKeys.end() && --it->second.uiCount == 0)
        mKeys.erase(it);
}

const zrSecurityKey* zrSecurityKeyMap::find(const zrSecurityID& id) const
{
    const auto it = mKeys.find(id);
    return it == mKeys.end() ? nullptr : &it->second.key;
}

bool zrSecurityKeyMap::accepts(const zrSecurityID& id, const zrSecurityKey& key) const
{
    const zrSecurityKey* pKey = find(id);
    return pKey && *pKey == key;
}
