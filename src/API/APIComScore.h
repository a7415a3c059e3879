#pragma once

#include "API/APITable.h"

/// Analytics events. An event is written between BeginEvent and EndEvent: the metadata object
/// holds keyed values, the keys and values arrays unkeyed ones, in the order written; PushEvent
/// queues it under a category for the next upload. Each writer answers false, writing nothing,
/// when the value does not fit where it is written or the event's 128 KiB are full. A null key
/// or text is written as the empty string. Main thread only.
#define APIComScore_ENTRIES(ENTRY, UNAVAILABLE)                                                    \
    /* Opens the event's object, with its version member. */                                       \
    ENTRY(BeginEvent, bool())                                                                      \
    /* Closes the event's object; false when an object is not the innermost open. */               \
    ENTRY(EndEvent, bool())                                                                        \
    /* Opens the event's "metadata" object; false outside an object. */                            \
    ENTRY(BeginMetaData, bool())                                                                   \
    /* Closes the metadata object; false when an object is not the innermost open. */              \
    ENTRY(EndMetaData, bool())                                                                     \
    /* Opens the event's "event_data_keys" array; false outside an object. */                      \
    ENTRY(BeginDataKeys, bool())                                                                   \
    /* Closes the keys array; false when an array is not the innermost open. */                    \
    ENTRY(EndDataKeys, bool())                                                                     \
    /* Opens the event's "event_data_values" array; false outside an object. */                    \
    ENTRY(BeginDataValues, bool())                                                                 \
    /* Closes the values array; false when an array is not the innermost open. */                  \
    ENTRY(EndDataValues, bool())                                                                   \
    /* Opens an unnamed array inside an array. */                                                  \
    ENTRY(BeginArray, bool())                                                                      \
    /* Closes the innermost array; false when an array is not the innermost open. */               \
    ENTRY(EndArray, bool())                                                                        \
    /* A keyed true or false in the current object; false outside an object. */                    \
    ENTRY(WriteKeyBool, bool(const char* szKey, bool b))                                           \
    /* A keyed string, escaped, in the current object; false outside an object. */                 \
    ENTRY(WriteKeyString, bool(const char* szKey, const char* szText))                             \
    /* A keyed unsigned 8-bit number in the current object; false outside an object. */            \
    ENTRY(WriteKeyUInt8, bool(const char* szKey, u8 v))                                            \
    /* A keyed unsigned 32-bit number in the current object; false outside an object. */           \
    ENTRY(WriteKeyUInt32, bool(const char* szKey, u32 v))                                          \
    /* A keyed unsigned 64-bit number in the current object; false outside an object. */           \
    ENTRY(WriteKeyUInt64, bool(const char* szKey, u64 v))                                          \
    /* A keyed signed 8-bit number in the current object; false outside an object. */              \
    ENTRY(WriteKeyInt8, bool(const char* szKey, s8 v))                                             \
    /* A keyed signed 32-bit number in the current object; false outside an object. */             \
    ENTRY(WriteKeyInt32, bool(const char* szKey, s32 v))                                           \
    /* A keyed signed 64-bit number in the current object; false outside an object. */             \
    ENTRY(WriteKeyInt64, bool(const char* szKey, s64 v))                                           \
    /* A true or false element of the current array; false outside an array. */                    \
    ENTRY(WriteBool, bool(bool b))                                                                 \
    /* A string element, escaped, of the current array; false outside an array. */                 \
    ENTRY(WriteString, bool(const char* szText))                                                   \
    /* An unsigned 8-bit element of the current array; false outside an array. */                  \
    ENTRY(WriteUInt8, bool(u8 v))                                                                  \
    /* An unsigned 32-bit element of the current array; false outside an array. */                 \
    ENTRY(WriteUInt32, bool(u32 v))                                                                \
    /* An unsigned 64-bit element of the current array; false outside an array. */                 \
    ENTRY(WriteUInt64, bool(u64 v))                                                                \
    /* A signed 8-bit element of the current array; false outside an array. */                     \
    ENTRY(WriteInt8, bool(s8 v))                                                                   \
    /* A signed 32-bit element of the current array; false outside an array. */                    \
    ENTRY(WriteInt32, bool(s32 v))                                                                 \
    /* A signed 64-bit element of the current array; false outside an array. */                    \
    ENTRY(WriteInt64, bool(s64 v))                                                                 \
    /* Queues the event written so far, finished or not, and starts the next. */                   \
    ENTRY(PushEvent, void(u32 uiCategory))                                                         \
    /* Seconds between uploads while connected (300 at first); a full queue goes next frame. */    \
    ENTRY(SetFlushInterval, void(float fSeconds))
API_DECLARE_TABLE(APIComScore, 28);
