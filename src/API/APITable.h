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
            static std::remove_reference_t<Result> sZero{};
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
