// The tables that a module may link to but that have nothing behind them: whichever entry it calls
// answers zero.

#include "Engine/GameLogic/GLBaseAPI.h"

struct APIUnavailable {
    using Entry = u64();
    static constexpr u32 kEntryCount = 256;

    APIUnavailable()
    {
        for (Entry*& pEntry : pEntries) {
            pEntry = &APINotAvailable<Entry>::Call;
        }
    }

    Entry* pEntries[kEntryCount];
};

#define GL_UNAVAILABLE_API(Table)                                                                  \
    const APIUnavailable* gp##Table = nullptr;                                                     \
    static GLBaseAPI_t<APIUnavailable> s##Table(gp##Table, #Table)

// Other platforms and their devices.
GL_UNAVAILABLE_API(API3DS);
GL_UNAVAILABLE_API(APIContent);
GL_UNAVAILABLE_API(APIDataMining);
GL_UNAVAILABLE_API(APIMoodbox);
GL_UNAVAILABLE_API(APIMoveRecognition);
GL_UNAVAILABLE_API(APIOnline);
GL_UNAVAILABLE_API(APIPS3);
GL_UNAVAILABLE_API(APIVostrelPortal);
GL_UNAVAILABLE_API(APIWindows);
GL_UNAVAILABLE_API(APIXBOX360);

// Areas of the engine that offer the logic nothing yet.
GL_UNAVAILABLE_API(APIAudio);
