#pragma once

#include "Engine/Graphics/Clipping/GRClippable.h"
#include "Engine/Graphics/FX/GRTrailSystem.h"

class GO3dObjBC;
class GRCamera;
class GRTransparencyList;
class RZMotionTrail;

/// The ribbon left behind by points of a moving object, or by positions that the logic gives one
/// a frame. A copy draws another trail's frames, moved to its own object. Owned by the motion-trail
/// manager; main thread, with the manager's lock held while it samples.
class GRMotionTrail : public GRClippableBox {
public:
    static constexpr float kNoGLOpacity = -1.0f;

    GRMotionTrail() = default;
    GRMotionTrail(const GRMotionTrail&) = delete;
    GRMotionTrail& operator=(const GRMotionTrail&) = delete;
    ~GRMotionTrail();

    /// Takes the resource that its record names, with the arrays that it asks for.
    void InitFromRez();
    void AllocArrays(u32 uiMaxFrames, bool bRealloc);

    void Enable();
    void Disable();
    void SetPause(bool bPause);
    [[nodiscard]] bool IsEnabled() const { return GetFlags() & kMTLoadFlag_Enabled; }
    [[nodiscard]] bool IsCopy() const { return GetFlags() & kMTLoadFlag_Copy; }
    [[nodiscard]] u32 GetFlags() const { return mSystem.mLoadingInfo.uiFlags; }

    void SetSamplingSource(GO3dObjBC* pSource) { mpSamplingSource = pSource; }
    [[nodiscard]] GO3dObjBC* GetSamplingSource() const { return mpSamplingSource; }
    void SetParent(GRMotionTrail* pParent);
    [[nodiscard]] GRMotionTrail* GetParent() const { return mpParentMotionTrail; }
    void IncrementChildCount() { ++miChildCount; }
    [[nodiscard]] int GetChildCount() const { return miChildCount; }
    void UpdateLastFrameMat();

    /// Whether the trail samples in this frame; it may adjust the step.
    bool PreUpdate(float& fDeltaT);
    /// Without parameters it gathers them from its object.
    void Update(float fDeltaT, GRMotionTrailUpdateParams* pParams);
    void SuperSample(float fDeltaT, u32 uiSample, float fSampleTime);
    [[nodiscard]] float GetSampleFreqForSS() const;
    [[nodiscard]] bool IsPausedByDistance() const;

    // Trails of the logic.
    void UpdateGLTrail(float fDeltaT);
    void AddGLPosition(const BUVector3& vPosition);
    void SetGLOpacity(float fOpacity) { mfGLOpacity = fOpacity; }

    [[nodiscard]] float GetOpacity(const RZMotionTrail* pResource, const GRCamera* pCam,
                                   float fDistance) const;
    void GetColorFactorAndSection(float fAge, float& fFactor, u32& uiSection) const;
    [[nodiscard]] RZMotionTrail* GetResource() const { return mpMTResource; }
    [[nodiscard]] const GRMotionTrailFrame* GetNewestFrame() const
    {
        return mSystem.mMTFrameBuffer.GetNewest();
    }

    // Drawing, through the transparency list of a camera.
    void PreRender(GRCamera* pCam, GRTransparencyList* pList, float fDistance);
    static void BeginRender();
    void Render(GRCamera* pCam, float fDistance, bool bHeat);
    static void EndRender();

    GRTrailSystem mSystem;
    BUVector3 mGLNewFramePos = kvZero;

private:
    /// The trail whose frames it draws, and the system that holds them: a copy's parent.
    [[nodiscard]] const GRMotionTrail* GetDrawnTrail() const;
    void ReadBones(BUMatrix* pBones) const;
    void SyncClipEntry();

    GO3dObjBC* mpSamplingSource = nullptr;
    RZMotionTrail* mpMTResource = nullptr; ///< Holds a usage.
    GRMotionTrail* mpParentMotionTrail = nullptr;
    int miChildCount = 0;
    float mfGLOpacity = kNoGLOpacity;
};
