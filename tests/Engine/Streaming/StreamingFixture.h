#pragma once

#include "DiscWriter/DWCompress.h"
#include "DiscWriter/DWDisc.h"
#include "Engine/Streaming/STIOStream.h"
#include "Platform/Disc/DVDControl.h"
#include "Platform/OS/OSThread.h"
#include "Support/TestBytes.h"
#include "Support/TestEngine.h"

#include <gmock/gmock.h>

/// A running engine whose disc holds the same bytes as "Plain.pak" and as "Packed.pkz".
class Streaming : public testing::Test {
protected:
    static constexpr const char* kPlain = "L:/Plain.pak";
    static constexpr const char* kPacked = "L:/Packed.pak";

    explicit Streaming(HostOptions options = {}) : mEngine(std::move(options))
    {
        Write("Plain.pak", mData);
        Write("Packed.pkz", DWCompress(mData).value());
    }

    void Write(const char* pszName, std::span<const u8> bytes) const
    {
        DWWriteFile(mEngine.DiscPath() / "Data" / pszName, bytes);
    }

    /// Gives the workers time to finish all that they have.
    static void Settle() { OSSleepMilliseconds(100); }

    /// Not counting the main package.
    [[nodiscard]] u32 CountOpenFiles() const
    {
        return DVDGetCounters().uiOpenFiles - muiOpenAtStart;
    }

    [[nodiscard]] bool Matches(std::span<const u8> bytes, u64 uiPos) const
    {
        return std::ranges::equal(bytes, std::span(mData).subspan(uiPos, bytes.size()));
    }

    const std::vector<u8> mData = RandomBytes(1'200'003);
    TestEngine mEngine;
    const u32 muiOpenAtStart = DVDGetCounters().uiOpenFiles;
};
