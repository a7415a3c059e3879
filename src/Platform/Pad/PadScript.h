#pragma once

#include "Platform/Pad/PadState.h"

#include <functional>
#include <iosfwd>
#include <map>
#include <string>

/// Controller input by frame number: see docs/formats/input-files.md.
class PadScript {
public:
    /// Returns what is wrong and in which line, quoting it, or an empty text.
    [[nodiscard]] std::string Parse(std::istream& text);

    /// Makes the changes to one pad that are due by that frame and have not been made yet.
    void Play(u32 uiFrame, u32 uiChannel, PadState& state);

private:
    using Change = std::function<void(PadState&)>;

    /// What is wrong with the line, or an empty text.
    [[nodiscard]] std::string ParseLine(std::istream& words);

    std::multimap<u32, Change> mChanges[kWPADChannelCount];
};
