#pragma once

#include "API/APITable.h"

/// Analytics events. An event is written between BeginEvent and EndEvent: the metadata object
/// holds keyed values, the keys and values arrays unkeyed ones, in the order written; PushEvent
/// queues it under a category for the next upload. Each writer answers false, writing nothing,
/// when the value does not fit where it is written or the event's 128 KiB are full.
#define APIComScore_ENTRIES(ENTRY, UNAVAILABLE)                                                    \
    ENTRY(BeginEvent, bool())                                                                      \
    ENTRY(EndEvent, bool())                                                                        \
    ENTRY(BeginMetaData, bool())                                                                   \
    ENTRY(EndMetaData, bool())                                                                     \
    ENTRY(BeginDataKeys, bool())                                                                   \
    ENTRY(EndDataKeys, bool())                                                                     \
    ENTRY(BeginDataValues, bool())                                                                 \
    ENTRY(EndDataValues, bool())                                                                   \
    /* An unnamed array inside an array. */                                                        \
    ENTRY(BeginArray, bool())                                                                      \
    ENTRY(EndArray, bool())                                                                        \
    /* Keyed members of the current object. */                                                     \
    ENTRY(WriteKeyBool, bool(const char* szKey, bool b))                                           \
    ENTRY(WriteKeyString, bool(const char* szKey, const char* szText))                             \
    ENTRY(WriteKeyUInt8, bool(const char* szKey, u8 v))                                            \
    ENTRY(WriteKeyUInt32, bool(const char* szKey, u32 v))                                          \
    ENTRY(WriteKeyUInt64, bool(const char* szKey, u64 v))                                          \
    ENTRY(WriteKeyInt8, bool(const char* szKey, s8 v))                                             \
    ENTRY(WriteKeyInt32, bool(const char* szKey, s32 v))                                           \
    ENTRY(WriteKeyInt64, bool(const char* szKey, s64 v))                                           \
    /* Elements of the current array. */                                                           \
    ENTRY(WriteBool, bool(bool b))                                                                 \
    ENTRY(WriteString, bool(const char* szText))                                                   \
    ENTRY(WriteUInt8, bool(u8 v))                                                                  \
    ENTRY(WriteUInt32, bool(u32 v))                                                                \
    ENTRY(WriteUInt64, bool(u64 v))                                                                \
    ENTRY(WriteInt8, bool(s8 v))                                                                   \
    ENTRY(WriteInt32, bool(s32 v))                                                                 \
    ENTRY(WriteInt64, bool(s64 v))                                                                 \
    /* Queues the event written so far, finished or not, and starts the next. */                   \
    ENTRY(PushEvent, void(u32 uiCategory))                                                         \
    /* Seconds between uploads while connected (300 at first). */                                  \
    ENTRY(SetFlushInterval, void(float fSeconds))
API_DECLARE_TABLE(APIComScore, 28);
