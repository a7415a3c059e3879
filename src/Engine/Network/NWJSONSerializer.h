#pragma once

#include "Platform/Types.h"

/// Writes one JSON text into a buffer that it does not own, without allocating: members and
/// elements separated by ", ", keys followed by ": ", no other white space, always followed by a
/// zero byte. Every operation answers true when it wrote and false, writing nothing and logging
/// why, when it would overflow the buffer or break the structure. Main thread only.
class NWJSONSerializer {
public:
    static constexpr u32 kMaxDepth = 32;

    /// Starts afresh in `pBuffer` of `uiSize` bytes.
    void setBuffer(char* pBuffer, u32 uiSize);
    /// Bytes written, without the zero byte.
    [[nodiscard]] u32 length() const { return m_bufferIndex; }
    /// Every container closed and something written.
    [[nodiscard]] bool validate() const { return m_depth == 0 && m_bufferIndex > 0; }

    bool writeBeginObject();
    bool writeBeginObject(const char* szKey);
    bool writeEndObject();
    bool writeBeginArray();
    bool writeBeginArray(const char* szKey);
    bool writeEndArray();

    bool writeBoolean(bool b);
    bool writeBoolean(const char* szKey, bool b);
    bool writeString(const char* szText);
    bool writeString(const char* szKey, const char* szText);
    bool writeByte8(s8 v, bool bQuoted = false);
    bool writeByte8(const char* szKey, s8 v, bool bQuoted = false);
    bool writeUByte8(u8 v, bool bQuoted = false);
    bool writeUByte8(const char* szKey, u8 v, bool bQuoted = false);
    bool writeInt32(s32 v, bool bQuoted = false);
    bool writeInt32(const char* szKey, s32 v, bool bQuoted = false);
    bool writeUInt32(u32 v, bool bQuoted = false);
    bool writeUInt32(const char* szKey, u32 v, bool bQuoted = false);
    bool writeInt64(s64 v, bool bQuoted = false);
    bool writeInt64(const char* szKey, s64 v, bool bQuoted = false);
    bool writeUInt64(u64 v, bool bQuoted = false);
    bool writeUInt64(const char* szKey, u64 v, bool bQuoted = false);

private:
    enum class Kind : u8 { None, Object, Array, String, Number, Boolean };
    struct Level {
        Kind eKind = Kind::None;
        bool bFirst = true;
    };
    enum class Text : u8 { Raw, Quoted, Escaped };

    bool Fits(u32 uiBytes);
    [[nodiscard]] bool ValuePlaceFree();
    bool BeginContainer(Kind eKind, char cOpen);
    bool Begin(Kind eKind, char cOpen);
    bool End(Kind eKind, char cClose, const char* szError);
    bool Keyed(const char* szKey, const char* szValue, Text eText);
    bool Unkeyed(Kind eKind, const char* szValue, Text eText);
    [[nodiscard]] u32 SeparatorDue() const;
    [[nodiscard]] bool InObject() const;
    void Put(const char* sz, u32 uiLength);
    void PutKey(const char* szKey);
    void PutValue(const char* szValue, Text eText);
    [[nodiscard]] static u32 ValueLength(const char* szValue, Text eText);

    char* m_buffer = nullptr;
    u32 m_bufferSize = 0;
    u32 m_bufferIndex = 0;
    u32 m_depth = 0;
    Kind m_rootType = Kind::None;
    Level m_stack[kMaxDepth];
};
