/*
 * Builds JSON text step by step, with a small stack of open containers deciding what may come
 * next. The writers check that the place allows the entry and that the buffer has room, then hand
 * over to the Put functions, which write unchecked. Each stack level remembers whether it has had
 * an entry yet, which tells when a separator is due. A buffer has to be set before the first
 * write, and setting one again drops the previous state.
 */
#include "Engine/Network/NWJSONSerializer.h"

#include "Platform/Online/zrCore.h"
#include "Platform/Online/zrUtility.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kChannel = "NWJSON/NWJSONSerializer";
// The longest 64-bit values, -9223372036854775808 and 18446744073709551615, take 20 characters
// each, plus the zero byte.
constexpr u32 kNumberSize = 32;

} // namespace

void NWJSONSerializer::setBuffer(char* pBuffer, u32 uiSize)
{
    // The stack needs no clearing, since Begin overwrites a level as it opens it. A null or empty
    // buffer is accepted here; Fits then refuses the writes.
    m_buffer = pBuffer;
    m_bufferSize = uiSize;
    m_bufferIndex = 0;
    m_depth = 0;
    m_rootType = Kind::None;
    if (m_buffer && m_bufferSize > 0)
        m_buffer[0] = '\0';
}

bool NWJSONSerializer::Fits(u32 uiBytes)
{
    // The comparison is strict so that one byte stays free for the terminator: with 10 bytes and
    // the index at 4, 5 more fit and 6 do not. The sum is taken in 64 bits so that a huge length
    // cannot wrap around and pass.
    if (m_buffer && u64(m_bufferIndex) + uiBytes < m_bufferSize)
        return true;
    zrLog::write(kChannel, "Error: Cannot write [%u]bytes, [%d]bytes left in buffer", uiBytes,
                 s32(m_bufferSize - m_bufferIndex));
    return false;
}

u32 NWJSONSerializer::SeparatorDue() const
{
    // The 2 is the length of ", ", so the result can be added straight to a byte budget.
    return m_depth > 0 && !m_stack[m_depth - 1].bFirst ? 2 : 0;
}

bool NWJSONSerializer::InObject() const
{
    if (m_depth > 0 && m_stack[m_depth - 1].eKind == Kind::Object)
        return true;
    zrLog::write(kChannel, "Error: Cannot write field when not in JSON Object");
    return false;
}

void NWJSONSerializer::Put(const char* sz, u32 uiLength)
{
    // There is no bounds check here; the caller must have passed Fits for the whole entry. The
    // terminator is put back after each piece, and the next piece overwrites it.
    std::memcpy(m_buffer + m_bufferIndex, sz, uiLength);
    m_bufferIndex += uiLength;
    m_buffer[m_bufferIndex] = '\0';
}

u32 NWJSONSerializer::ValueLength(const char* szValue, Text eText)
{
    switch (eText) {
    case Text::Raw: return u32(std::strlen(szValue));
    case Text::Quoted: return u32(std::strlen(szValue)) + 2;
    // Given the text alone, escapeString only measures, and its result is the length after
    // escaping. The 2 stands for the quotes, so abc counts 3 raw and 5 quoted.
    case Text::Escaped: return zrJSONUtility::escapeString(szValue) + 2;
    }
    return 0;
}

void NWJSONSerializer::PutValue(const char* szValue, Text eText)
{
    if (eText != Text::Raw)
        Put("\"", 1);
    if (eText == Text::Escaped) {
        const u32 uiLength = zrJSONUtility::escapeString(szValue);
        // The extra 1 is for the zero byte, which Fits has kept free. The index advances by the
        // text alone, so the closing quote lands on that zero.
        zrJSONUtility::escapeString(szValue, m_buffer + m_bufferIndex, uiLength + 1);
        m_bufferIndex += uiLength;
    } else {
        Put(szValue, u32(std::strlen(szValue)));
    }
    if (eText != Text::Raw)
        Put("\"", 1);
}

void NWJSONSerializer::PutKey(const char* szKey)
{
    // Needs an open object, which the callers have made sure of with InObject; at depth 0 the
    // index would wrap.
    Level& top = m_stack[m_depth - 1];
    if (!top.bFirst)
        Put(", ", 2);
    top.bFirst = false;
    PutValue(szKey, Text::Escaped);
    Put(": ", 2);
}

bool NWJSONSerializer::Begin(Kind eKind, char cOpen)
{
    if (m_depth >= kMaxDepth) {
        zrLog::write(kChannel, "Error: Recursion limit ([%u]levels) exceeded", kMaxDepth);
        return false;
    }
    // The parent now has an entry, so its next one gets a separator. For a keyed container PutKey
    // has already done this.
    if (m_depth > 0)
        m_stack[m_depth - 1].bFirst = false;
    m_stack[m_depth++] = {eKind, true};
    Put(&cOpen, 1);
    return true;
}

bool NWJSONSerializer::ValuePlaceFree()
{
    // A value without a key goes first at the root or into an array: anywhere else (into an
    // object, or after the root's one value) the text would no longer be JSON.
    const bool bAtRoot = m_depth == 0 && m_rootType == Kind::None && m_bufferIndex == 0;
    // A plain value at the root is remembered in m_rootType; a root container that has been closed
    // again is caught by m_bufferIndex, which is no longer 0.
    if (bAtRoot || (m_depth > 0 && m_stack[m_depth - 1].eKind == Kind::Array))
        return true;
    zrLog::write(kChannel, "Error: Cannot write value outside a JSON Array");
    return false;
}

// An element of an array follows ", " unless it is the first. The separator goes out before the
// depth is checked, so a container refused there leaves it.
bool NWJSONSerializer::BeginContainer(Kind eKind, char cOpen)
{
    const bool bInArray = m_depth > 0 && m_stack[m_depth - 1].eKind == Kind::Array;
    const u32 uiSeparator = bInArray ? SeparatorDue() : 0;
    // The budget is larger than the single bracket written now. A second array inside an array
    // asks for 3 + 2 = 5 bytes.
    if (!Fits((eKind == Kind::Array ? 3 : 2) + uiSeparator))
        return false;
    if (uiSeparator > 0)
        Put(", ", 2);
    return Begin(eKind, cOpen);
}

bool NWJSONSerializer::writeBeginObject()
{
    return ValuePlaceFree() && BeginContainer(Kind::Object, '{');
}

bool NWJSONSerializer::writeBeginArray()
{
    return ValuePlaceFree() && BeginContainer(Kind::Array, '[');
}

bool NWJSONSerializer::writeBeginObject(const char* szKey)
{
    // Besides the escaped key, up to 7 bytes go out: two quotes, ": ", a possible ", " and the
    // bracket.
    if (!InObject() || !Fits(zrJSONUtility::escapeString(szKey) + 7))
        return false;
    PutKey(szKey);
    return BeginContainer(Kind::Object, '{');
}

bool NWJSONSerializer::writeBeginArray(const char* szKey)
{
    if (!InObject() || !Fits(zrJSONUtility::escapeString(szKey) + 7))
        return false;
    PutKey(szKey);
    return BeginContainer(Kind::Array, '[');
}

bool NWJSONSerializer::End(Kind eKind, char cClose, const char* szError)
{
    // Asks for one byte more than the bracket takes. Only the innermost container can be closed,
    // and its kind has to match; the parent's level was marked as non-empty when this one opened.
    if (!Fits(2))
        return false;
    if (m_depth == 0 || m_stack[m_depth - 1].eKind != eKind) {
        zrLog::write(kChannel, "%s", szError);
        return false;
    }
    --m_depth;
    Put(&cClose, 1);
    return true;
}

bool NWJSONSerializer::writeEndObject()
{
    return End(Kind::Object, '}',
               "Error: Cannot call writeEndObject() without matching writeBeginObject()");
}

bool NWJSONSerializer::writeEndArray()
{
    return End(Kind::Array, ']',
               "Error: Cannot call writeEndArray() without matching writeBeginArray()");
}

bool NWJSONSerializer::Keyed(const char* szKey, const char* szValue, Text eText)
{
    if (!InObject())
        return false;
    // The whole member is budgeted before its first byte, so a refusal leaves no key without a
    // value. For a first member "a" with the raw value true the budget is 0 + 1 + 2 + 4 + 3 = 10,
    // one more than the 9 characters written.
    const u32 uiBudget =
        SeparatorDue() + zrJSONUtility::escapeString(szKey) + 2 + ValueLength(szValue, eText) + 3;
    if (!Fits(uiBudget))
        return false;
    PutKey(szKey);
    PutValue(szValue, eText);
    return true;
}

bool NWJSONSerializer::Unkeyed(Kind eKind, const char* szValue, Text eText)
{
    if (!ValuePlaceFree())
        return false;
    const bool bAtRoot = m_depth == 0;
    const u32 uiSeparator = SeparatorDue();
    if (!Fits(ValueLength(szValue, eText) + uiSeparator + 1))
        return false;
    // At the root there is no level to mark, so the kind is recorded instead and ValuePlaceFree
    // refuses a second value.
    if (bAtRoot) {
        m_rootType = eKind;
    } else {
        if (uiSeparator > 0)
            Put(", ", 2);
        m_stack[m_depth - 1].bFirst = false;
    }
    PutValue(szValue, eText);
    return true;
}

bool NWJSONSerializer::writeBoolean(bool b)
{
    return Unkeyed(Kind::Boolean, b ? "true" : "false", Text::Raw);
}

bool NWJSONSerializer::writeBoolean(const char* szKey, bool b)
{
    return Keyed(szKey, b ? "true" : "false", Text::Raw);
}

bool NWJSONSerializer::writeString(const char* szText)
{
    // Null is written as an empty string, not as a JSON null.
    return Unkeyed(Kind::String, szText ? szText : "", Text::Escaped);
}

bool NWJSONSerializer::writeString(const char* szKey, const char* szText)
{
    return Keyed(szKey, szText ? szText : "", Text::Escaped);
}

// Defines the unkeyed and the keyed writer of one number type. Digits and a sign need no escaping,
// so a quoted number takes the cheaper Quoted path.
#define NW_JSON_NUMBER(Name, Type, Format)                                                         \
    bool NWJSONSerializer::Name(Type v, bool bQuoted)                                              \
    {                                                                                              \
        char szNumber[kNumberSize];                                                                \
        std::snprintf(szNumber, sizeof szNumber, Format, v);                                       \
        return Unkeyed(Kind::Number, szNumber, bQuoted ? Text::Quoted : Text::Raw);                \
    }                                                                                              \
    bool NWJSONSerializer::Name(const char* szKey, Type v, bool bQuoted)                           \
    {                                                                                              \
        char szNumber[kNumberSize];                                                                \
        std::snprintf(szNumber, sizeof szNumber, Format, v);                                       \
        return Keyed(szKey, szNumber, bQuoted ? Text::Quoted : Text::Raw);                         \
    }
// The two 8-bit types are promoted to int when passed to snprintf, so plain %d and %u suit them;
// the wider types take the PRI macros to match their width.
NW_JSON_NUMBER(writeByte8, s8, "%d")
NW_JSON_NUMBER(writeUByte8, u8, "%u")
NW_JSON_NUMBER(writeInt32, s32, "%" PRId32)
NW_JSON_NUMBER(writeUInt32, u32, "%" PRIu32)
NW_JSON_NUMBER(writeInt64, s64, "%" PRId64)
NW_JSON_NUMBER(writeUInt64, u64, "%" PRIu64)
#undef NW_JSON_NUMBER
