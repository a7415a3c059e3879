#pragma once

#include "API/APIResourceTypes.h"
#include "Engine/Graphics/FX/GRWeb.h"

class GRCamera;
struct BUVector3;

/// Keeps the webs, in 512 slots with a free list, and rebuilds those that have changed once a
/// frame. Embedded in the graphics manager; main thread.
class GRWebMgr {
public:
    static constexpr int kMaxWebs = 512;
    static constexpr int kNoWeb = -1;
    static constexpr u32 kNoUpdate = 0xFFFFFFFF;

    GRWebMgr();
    GRWebMgr(const GRWebMgr&) = delete;
    GRWebMgr& operator=(const GRWebMgr&) = delete;
    ~GRWebMgr() { Terminate(); }

    /// The new web's id; kNoWeb for fewer than two points or when all slots are taken.
    [[nodiscard]] int AddWeb(int iCount, const BUVector3* pPoints, float fWidth,
                             ResourceHandle hTexture);
    void RemoveWeb(int iId);
    /// Null for an id that names no web.
    [[nodiscard]] GRWeb* GetWeb(int iId) const;

    void SetNeedUpdate(u32 uiSlot);
    void Update(float fDeltaT);
    /// Draws what the camera sees of the webs and their strings.
    void RenderWebs(GRCamera* pCam);
    /// Deletes every web; the free list stays as it was.
    void Terminate();

    [[nodiscard]] int GetWebCount() const { return miWebCount; }

private:
    struct GRWebData {
        GRWeb* mpWeb = nullptr;
        int iNextFreeWeb = kNoWeb;
    };

    static void DeleteWeb(GRWeb* pWeb);

    u32 muiFirstWebNeedUpdate = kNoUpdate;
    u32 muiLastWebNeedUpdate = 0;
    int miWebCount = 0;
    int miNextFreeWebId = 0;
    GRWebData mpWebs[kMaxWebs];
};
