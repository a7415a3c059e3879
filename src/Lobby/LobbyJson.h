#pragma once

#include <string>
#include <string_view>

/// The lobby's JSON writer. Whatever bytes a console sends, what it writes is one line of strict
/// JSON in UTF-8: every control character and line separator is escaped, and a byte that is not
/// part of a UTF-8 character becomes U+FFFD. Members are separated by ", ", keys by ": ", as the
/// consoles write them.
namespace LobbyJson {

/// Containers nest at most this deep; the consoles' own writer stops at 32.
constexpr unsigned kMaxDepth = 64;

/// Appends `text` as a quoted, escaped JSON string.
void WriteString(std::string& out, std::string_view text);

/// Reads `text` as exactly one JSON value (white space around it allowed) and appends it to `out`
/// in the writer's form: the same members, elements, numbers and literals, the strings escaped as
/// above. False, leaving `out` as it was, for anything else or for nesting deeper than kMaxDepth.
[[nodiscard]] bool Rewrite(std::string_view text, std::string& out);

} // namespace LobbyJson
