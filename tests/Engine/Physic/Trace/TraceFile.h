#pragma once

#include "BaseUtils/Math/BUVector3.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

/// Places recorded from an earlier build, which later builds must keep to within `kfTolerance`.
/// With TARROW_RECORD_TRACE set in the environment, a test writes its file in place of reading it.
class TraceFile {
public:
    static constexpr float kfTolerance = 1e-4f;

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
                EXPECT_NEAR(mEntries[i].v[uiAxis], recorded[i].v[uiAxis], kfTolerance)
                    << recorded[i].label << " axis " << uiAxis;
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
