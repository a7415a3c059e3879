/*
 * Runs one name look-up at a time on the C library's asynchronous resolver, polled rather than
 * waited for. `start` hands over a request, `pump` turns its result or a passed deadline into a
 * status, and `quit` takes the request back. A request is held only while the status is pending,
 * and whichever of the two ends it also frees the resolver's result list.
 */
#include "Platform/Online/zrGetHostByName.h"

#include "Platform/Online/zrNetImpl.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <algorithm>
#include <cstring>
#include <string>

// The resolver uses `name`, `hints` and `control` through pointers while it works, so they share
// one heap block whose address stays the same when the owning pointer is moved.
struct zrGetHostByName::Request {
    std::string name;
    addrinfo hints{};
    gaicb control{};
    gaicb* pList[1] = {&control};
};

zrGetHostByName::zrGetHostByName(u32) {}

zrGetHostByName::~zrGetHostByName()
{
    quit();
}

bool zrGetHostByName::start(const char* szName, float fTimeoutSeconds)
{
    if (meStatus == ZR_LOOKUP_PENDING || !szName || !*szName)
        return false;
    mAddresses.clear();
    auto pRequest = std::make_unique<Request>();
    pRequest->name = szName;
    pRequest->hints.ai_family = AF_INET;
    pRequest->hints.ai_socktype = SOCK_DGRAM;
    pRequest->control.ar_name = pRequest->name.c_str();
    pRequest->control.ar_request = &pRequest->hints;
    if (getaddrinfo_a(GAI_NOWAIT, pRequest->pList, 1, nullptr) != 0) {
        meStatus = ZR_LOOKUP_ERROR;
        return false;
    }
    mpRequest = std::move(pRequest);
    muiDeadlineMs = zrNetImpl::nowMs() + u32(fTimeoutSeconds * 1000.0f);
    meStatus = ZR_LOOKUP_PENDING;
    return true;
}

void zrGetHostByName::pump()
{
    if (meStatus != ZR_LOOKUP_PENDING)
        return;
    const int iResult = gai_error(&mpRequest->control);
    if (iResult == EAI_INPROGRESS) {
        // The signed difference survives a wrap of the clock: at time 0xFFFFFFF0 with a deadline
        // of 0x00000010 it is -32, so not yet due.
        if (s32(zrNetImpl::nowMs() - muiDeadlineMs) >= 0) {
            // `quit` turns a pending status into cancelled, so the timeout has to be set after it.
            quit();
            meStatus = ZR_LOOKUP_TIMED_OUT;
        }
        return;
    }
    if (iResult == 0) {
        for (const addrinfo* p = mpRequest->control.ar_result; p; p = p->ai_next) {
            const auto* pIn = reinterpret_cast<const sockaddr_in*>(p->ai_addr);
            const u32 uiAddress = ntohl(pIn->sin_addr.s_addr);
            if (p->ai_family == AF_INET &&
                std::find(mAddresses.begin(), mAddresses.end(), uiAddress) == mAddresses.end())
                mAddresses.push_back(uiAddress);
        }
        freeaddrinfo(mpRequest->control.ar_result);
        meStatus = ZR_LOOKUP_SUCCEEDED;
    } else {
        meStatus = iResult == EAI_CANCELED ? ZR_LOOKUP_CANCELLED : ZR_LOOKUP_FAILED;
    }
    mpRequest.reset();
}

void zrGetHostByName::quit()
{
    if (!mpRequest)
        return;
    // A look-up already under way cannot always be stopped; then its answer is waited for, so
    // that the resolver never writes into freed memory.
    if (gai_cancel(&mpRequest->control) == EAI_NOTCANCELED) {
        const gaicb* pList[1] = {&mpRequest->control};
        while (gai_error(&mpRequest->control) == EAI_INPROGRESS)
            gai_suspend(pList, 1, nullptr);
    }
    // The answer may have arrived before the cancel; its list is then still ours to free.
    if (gai_error(&mpRequest->control) == 0)
        freeaddrinfo(mpRequest->control.ar_result);
    mpRequest.reset();
    if (meStatus == ZR_LOOKUP_PENDING)
        meStatus = ZR_LOOKUP_CANCELLED;
}
