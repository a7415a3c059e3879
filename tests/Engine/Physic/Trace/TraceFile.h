#pragma once

#include "BaseUtils/Math/BUVector3.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iomanip>
#include <string>
#include <vector>

/// Places recorded from an earlier build, which later builds must give again to the bit. Nine
/// digits bring any float back as itself, and with no fast-math and no contracted multiply-adds
/// the same code makes the same floats in either preset. Only another processor or C library,
/// whose sines and cosines may round otherwise, calls for the files to be recorded afresh.
/// With TARROW_RECORD_TRACE set in the environment, a test writes its file in place of reading it.
class TraceFile {
public:
    explicit TraceFile(const std::string& name) : mPath(std::filesystem::path(TRACE_DIR) / name) {}

    [[nodiscard]] static bool Recording() { return std::getenv("TARROW_RECORD_TRACE") != nullptr; }

    void Add(const std::string& label, const BUVector3& v) { mEntries.push_back({label, v}); }

    /// Writes the entries, or compares them with those on file, label by label.
    void Check() const
    {
        if (Recording()) {
            std::ofstream out(mPath);
            out.precision(9);
            for (const Entry& entry : mEntries)
                out << entry.label << ' ' << entry.v.x << ' ' << entry.v.y << ' ' << entry.v.z
                    << '\n';
            return;
        }
        std::ifstream in(mPath);
        ASSERT_TRUE(in) << mPath;
        std::vector<Entry> recorded;
        Entry entry;
        while (in >> entry.label >> entry.v.x >> entry.v.y >> entry.v.z)
            recorded.push_back(entry);
        ASSERT_EQ(recorded.size(), mEntries.size());
        for (size_t i = 0; i < recorded.size(); ++i) {
            ASSERT_EQ(mEntries[i].label, recorded[i].label) << i;
            for (u32 uiAxis = 0; uiAxis < 3; ++uiAxis)
                EXPECT_EQ(mEntries[i].v[uiAxis], recorded[i].v[uiAxis])
                    << recorded[i].label << " axis " << uiAxis << std::setprecision(9) << ": "
                    << mEntries[i].v[uiAxis] << " for " << recorded[i].v[uiAxis];
        }
    }

private:
    struct Entry {
        std::string label;
        BUVector3 v{0.0f};
    };

    std::filesystem::path mPath;
    std::vector<Entry> mEntries;
};
