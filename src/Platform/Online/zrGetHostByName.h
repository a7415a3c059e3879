#pragma once

#include "Platform/Types.h"

#include <memory>
#include <vector>

enum zrLookupStatus : s32 {
    ZR_LOOKUP_UNINITIALIZED = 0,
    ZR_LOOKUP_PENDING = 1,
    ZR_LOOKUP_SUCCEEDED = 2,
    ZR_LOOKUP_FAILED = 3,
    ZR_LOOKUP_CANCELLED = 4,
    ZR_LOOKUP_TIMED_OUT = 5,
    ZR_LOOKUP_ERROR = 6,
};

/// Looks up the IPv4 addresses of a host name without waiting: the host's resolver works in the
/// background and `pump` collects its answer. The timeout runs on the console's clock. Main thread.
class zrGetHostByName {
public:
    explicit zrGetHostByName(u32 uiWorkSize = 4096);
    ~zrGetHostByName();
    zrGetHostByName(const zrGetHostByName&) = delete;
    zrGetHostByName& operator=(const zrGetHostByName&) = delete;

    /// False when a look-up is already running or the name is empty.
    [[nodiscard]] bool start(const char* szName, float fTimeoutSeconds);
    void pump();
    [[nodiscard]] zrLookupStatus getStatus() const { return meStatus; }
    [[nodiscard]] u32 getNumAddresses() const { return u32(mAddresses.size()); }
    /// IPv4 in host order (127.0.0.1 is 0x7F000001).
    [[nodiscard]] u32 getAddressAt(u32 i) const
    {
        return i < mAddresses.size() ? mAddresses[i] : 0;
    }
    /// Cancels a running look-up.
    void quit();

private:
    struct Request;

    std::unique_ptr<Request> mpRequest;
    std::vector<u32> mAddresses;
    u32 muiDeadlineMs = 0;
    zrLookupStatus meStatus = ZR_LOOKUP_UNINITIALIZED;
};
