#pragma once

#include "Platform/Types.h"

enum zrBandwidthTestInitStatus : s32 {
    ZR_BANDWIDTH_TEST_UNINITIALIZED = 0,
    ZR_BANDWIDTH_TEST_INITIALIZED = 1,
};

enum zrBandwidthTestStatus : s32 {
    ZR_BANDWIDTH_TEST_IDLE = 0,
    ZR_BANDWIDTH_TEST_RUNNING = 1,
    ZR_BANDWIDTH_TEST_DONE = 2,
};

struct zrBandwidthTestResult {
    float m_bandwidth = 0.0f; ///< bytes a second
};

/// The client of a bandwidth test service. This console cannot start a test (the engine answers
/// every start with Failed), so the client never initialises: `init` refuses and the client stays
/// idle with no error, and the status query answers Failed.
class zrBandwidthTestClient {
public:
    [[nodiscard]] bool init() { return false; }
    [[nodiscard]] zrBandwidthTestInitStatus getInitStatus() const { return meInit; }
    void pump() {}
    [[nodiscard]] s32 getErrorCode() const { return 0; }
    [[nodiscard]] zrBandwidthTestStatus getStatus() const { return ZR_BANDWIDTH_TEST_IDLE; }
    [[nodiscard]] zrBandwidthTestResult getUploadResult() const { return {}; }
    [[nodiscard]] zrBandwidthTestResult getDownloadResult() const { return {}; }
    void stop() {}
    void quit() { meInit = ZR_BANDWIDTH_TEST_UNINITIALIZED; }

private:
    zrBandwidthTestInitStatus meInit = ZR_BANDWIDTH_TEST_UNINITIALIZED;
};
