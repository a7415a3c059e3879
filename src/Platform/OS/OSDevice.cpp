#include "Platform/OS/OSDevice.h"

#include "Platform/OS/OSKernel.h"

#include <deque>
#include <thread>

/// Only the first request is being served: by the device's host thread under the real clock, and by
/// an alarm under the virtual one.
struct OSDevice::State {
    struct Request {
        std::function<void()> work;
        std::function<void()> done;
        OSTime iVirtualTicks;
    };

    void BeginNext()
    {
        pCurrent = &requests.front();
        if (OSIsClockVirtual()) {
            OSSetAlarm(&alarm, pCurrent->iVirtualTicks, WorkAndFinish, this);
        } else {
            OSKernel::ExpectInterrupt();
            workGate.Open();
        }
    }

    void RunHostThread()
    {
        OSKernel::gbOffProcessor = true;
        for (;;) {
            workGate.Pass();
            BUAssert(pCurrent);
            pCurrent->work();
            OSKernel::Raise(line);
        }
    }

    void Finish()
    {
        // Requests finish one at a time, in the order they came.
        BUAssert(!requests.empty() && pCurrent == &requests.front());
        const Request request = std::move(requests.front());
        requests.pop_front();
        if (!requests.empty())
            BeginNext();
        request.done();
    }

    static void WorkAndFinish(void* pState)
    {
        static_cast<State*>(pState)->pCurrent->work();
        static_cast<State*>(pState)->Finish();
    }

    static void OnWorkDone(void* pState)
    {
        OSKernel::ExpectedInterruptCame();
        static_cast<State*>(pState)->Finish();
    }

    std::deque<Request> requests; ///< Adding to a deque leaves `pCurrent` valid.
    Request* pCurrent = nullptr;
    OSAlarm alarm;
    OSGate workGate;
    OSInterruptLine line = {OnWorkDone, this};
};

OSDevice::OSDevice() : mpState(new State)
{
    OSKernel::Connect(mpState->line);
    std::thread(&State::RunHostThread, mpState).detach();
}

void OSDevice::Submit(std::function<void()> work, std::function<void()> done, OSTime iVirtualTicks)
{
    // The queue belongs to the processor's holder, like the interrupt that finishes each request.
    OSKernel::AssertOnProcessor();
    mpState->requests.push_back({std::move(work), std::move(done), iVirtualTicks});
    if (mpState->requests.size() == 1)
        mpState->BeginNext();
}
