#pragma once

/*
 * How a table of engine functions is declared. The logic module reaches the engine through these
 * tables alone: `gpAPIPackage->Load(2, 0, kLoadingPriority_Urgent)`.
 *
 * A table is one list of names and signatures, from which come its struct here and the engine's
 * class (Engine/GameLogic/GLBaseAPI.h). The order is the binary interface and never changes.
 *
 *     #define APIDoor_ENTRIES(ENTRY, UNAVAILABLE)                \
 *         ENTRY(IsOpen, bool(GameObjHandle, GetObjParams*))      \
 *         UNAVAILABLE(GetHandPrint, u32(GameObjHandle hDoor))
 *     API_DECLARE_TABLE(APIDoor, 2);
 *
 * An UNAVAILABLE entry keeps its place, does nothing and returns the zero of its type.
 *
 * Each entry has one line of reference, a comment just above it. The conventions that they share:
 *
 * - Lengths are in metres, angles in radians, times in seconds, unless a line says otherwise.
 *   Speeds are metres (or radians) a second, accelerations metres a second squared.
 * - The world's y axis is up. The frame is left-handed: a camera looks down its own +z, with +x
 *   to the right of the screen and +y up it.
 * - Matrices take row vectors: a point transforms as v · M, and `a * b` applies a first, so that
 *   world = local · parentWorld. The rows are the right (x), up (y) and at (z) axes and the
 *   translation. A positive angle turns +y towards +z about x, +z towards +x about y, +x towards +y
 *   about z.
 * - A game object is named by a handle and an optional query (`GetObjParams*`, null for none),
 *   which together may select several objects. A setter changes each object selected, a getter
 *   answers for the first. When they select nothing, a setter does nothing and a getter returns
 *   the zero of its type (false, 0, a null pointer, an invalid handle), unless its line says
 *   otherwise; what a getter then writes to its outputs is on its line.
 * - An output pointer may be null only where a line says so.
 */

#include "Platform/Types.h"

#include <type_traits>

template <class Signature>
struct APINotAvailable;

template <class Result, class... Args>
struct APINotAvailable<Result(Args...)> {
    static Result Call(Args...)
    {
        if constexpr (std::is_reference_v<Result>) {
            // The caller may write into the record; the next call hands out zeros all the same.
            static std::remove_reference_t<Result> sZero{};
            sZero = {};
            return sZero;
        } else {
            return Result();
        }
    }
};

template <class Result, class... Args>
struct APINotAvailable<Result(Args..., ...)> {
    static Result Call(Args..., ...) { return Result(); }
};

#define API_TABLE_MEMBER(Name, ...)                                                                \
    std::add_pointer_t<__VA_ARGS__> Name = &APINotAvailable<__VA_ARGS__>::Call;

/// Declares the struct `Table` from the list `Table_ENTRIES`, and its exported pointer `gpTable`.
#define API_DECLARE_TABLE(Table, uiEntryCount)                                                     \
    struct Table {                                                                                 \
        static constexpr const char* kzName = #Table;                                              \
        Table##_ENTRIES(API_TABLE_MEMBER, API_TABLE_MEMBER)                                        \
    };                                                                                             \
    static_assert(sizeof(Table) == (uiEntryCount) * sizeof(void*));                                \
    extern const Table* gp##Table
