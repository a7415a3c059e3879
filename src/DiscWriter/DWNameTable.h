#pragma once

#include "DiscWriter/DWPackage.h"

#include <algorithm>
#include <functional>

/// The CRC of a name that may be left empty, for none.
inline u32 DWOptionalCRC(std::string_view name)
{
    return name.empty() ? 0xFFFFFFFF : DWNameCRC(name);
}

/// The table by which the engine finds items by name: each one's CRC and index, sorted by CRC.
/// `nameOf` gives an item's name, as a pointer to a member does.
template <class Items, class NameOf = std::identity>
DWBytes DWNameTable(const Items& items, NameOf nameOf = {})
{
    std::vector<std::pair<u32, u32>> entries;
    for (const auto& item : items)
        entries.emplace_back(DWNameCRC(std::invoke(nameOf, item)), entries.size());
    std::ranges::sort(entries);

    DWBytes table;
    for (const auto& [uiCRC, uiIndex] : entries)
        table.U32(uiCRC).U32(uiIndex);
    return table;
}
