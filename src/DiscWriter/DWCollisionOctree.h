#pragma once

#include "BaseUtils/Math/BUShapes.h"
#include "DiscWriter/DWBytes.h"

#include <functional>

/// Sorts numbered items into the nodes that collision maps and navigation maps store.
/// An item goes into every leaf that it touches.
struct DWCollisionOctree {
    [[nodiscard]] DWBytes Bytes() const;

    u32 uiNbItems;
    BUAABB bounds; ///< Of all the items.
    std::function<bool(u32 uiItem, const BUBox& box)> Touches;

    /// Appends what follows a leaf's flags and box. The items are in ascending order.
    std::function<void(DWBytes& out, std::span<const u32> items)> WriteLeaf;
};
