#pragma once

#include "API/APIMessages.h"
#include "Engine/GameObj/GOGameObj.h"

#include <utility>
#include <vector>

/// A game object that writes down the messages it gets. Make it after the engine.
class MessageLog final : private GOGameObj {
public:
    /// The message, and the first word of its payload or 0.
    using Entry = std::pair<u32, u32>;

    MessageLog() { mEntries.reserve(kReserved); }

    using GOGameObj::GetHandle;

    /// What has arrived since the last call.
    [[nodiscard]] std::vector<Entry> Take()
    {
        std::vector<Entry> entries = mEntries;
        mEntries.clear();
        return entries;
    }

private:
    /// Room enough that logging does not show in the heaps' figures.
    static constexpr size_t kReserved = 1024;

    u32 SendMessage(u32 uiMessage, void* pData) const override
    {
        mEntries.emplace_back(uiMessage, pData ? *static_cast<u32*>(pData) : 0);
        return 0;
    }

    mutable std::vector<Entry> mEntries;
};
