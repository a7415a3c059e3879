#pragma once

#include "Platform/BigEndianReader.h"

/// The platform's reader under the engine's name, so that engine headers can forward-declare it.
class BUByteReader : public BigEndianReader {
public:
    using BigEndianReader::BigEndianReader;
    BUByteReader() = default;
    BUByteReader(const BigEndianReader& reader) : BigEndianReader(reader) {}
};
