#pragma once

#include <cstring>
#include <string_view>
#include <type_traits>
#include <unordered_map>

/// Hashes and compares a record as bytes, which is why it must have no padding.
struct GXByBytes {
    template <class T>
    size_t operator()(const T& value) const
    {
        static_assert(std::has_unique_object_representations_v<T>);
        return std::hash<std::string_view>()({reinterpret_cast<const char*>(&value), sizeof(T)});
    }

    template <class T>
    bool operator()(const T& left, const T& right) const
    {
        return std::memcmp(&left, &right, sizeof(T)) == 0;
    }
};

template <class Key, class Value>
using GXRecordMap = std::unordered_map<Key, Value, GXByBytes, GXByBytes>;
