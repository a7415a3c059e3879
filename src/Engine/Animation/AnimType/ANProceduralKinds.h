#pragma once

#include "API/APIAnimationTypes.h"

class ANAnimationHandler;
class ANProcedural;

/// What the factory knows of each kind of controller record: its sizes, how many records it
/// keeps, where it runs and how its controller is made.
struct ANProcKind {
    enum class Chain : u8 {
        ByFlags, ///< Post-physics with the post-physics bit, else pre with the pre bit, else tree.
        Post,    ///< Always post-physics.
        PreOrTree, ///< Pre-physics with the pre bit, else tree; the post bit is ignored.
    };

    /// Checks the records (targets, bones) and constructs the controller, unstarted; null,
    /// allocating nothing, when a record does not check. The sizes and count are checked.
    using MakeFn = ANProcedural* (*)(ANAnimationHandler& handler, AnimCueParams* pParams,
                                     u32 uiParamsCount);

    AnimationStructIds_e eId;
    u32 uiSize;    ///< Bytes of one record.
    u32 uiAltSize; ///< An earlier or shorter layout also taken; else uiSize.
    /// A kind that plays one record takes the first of as many as it is given; the records
    /// that it checks are checked all the same.
    static constexpr u32 kFirstOfAny = 0xFFFFFFFF;

    u32 uiMaxRecords; ///< Or kFirstOfAny.
    Chain eChain;
    MakeFn pfnMake; ///< Null: that kind is not made.

    /// Null for a record that no controller plays, transitions included.
    [[nodiscard]] static const ANProcKind* Find(u32 uiStructId);
};
