#pragma once

#include "API/APIGraphicsTypes.h"
#include "API/APIWebTypes.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "Engine/Graphics/Clipping/GRClippable.h"
#include "Engine/Graphics/FX/GRWebUtils.h"

#include <numbers>

class GRCamera;
class RZTexture;
struct GRWebStringData;

/// A textured tube along a smoothed line of base points, with thinner strings that may wind round
/// it: a web of the logic or the rope of a soft body. Owned by the web manager, strings by their
/// web; main thread. Lengths are in world units.
class GRWeb : public GRClippableBox {
public:
    static constexpr int kMaxBasePositions = 5120;
    static constexpr u16 kMaxVertices = 5000;
    static constexpr u16 suiWebLOD[kGRWebLOD_Count] = {3, 4, 8, 16, 32};

    GRWeb() = default;
    GRWeb(const GRWeb&) = delete;
    GRWeb& operator=(const GRWeb&) = delete;
    ~GRWeb();

    void AllocPositions(int iCount);
    void AllocLODPositions(int iCount);
    void RefreshLODPositions(int iCount);
    void RefreshBasePositions(int iCount, const BUVector3* pPositions);
    void RefreshWebStringPositions(int iCount, const BUVector3* pPositions);
    void SetLOD(GRWebLOD_e eLOD);
    void SetNbWebStrings(u32 uiCount);
    void AllocWebStrings();

    /// Rebuilds the curve and the strings if something has changed.
    void Update();
    void Reset();
    void UpdateClippingBBox();
    void SetRenderCamMask(u32 uiMask) { GRClippableBox::SetRenderCamMask(uiMask); }

    void Render(GRCamera* pCam, float fDistance);

    [[nodiscard]] std::span<GRWebStringData> GetStrings();
    [[nodiscard]] std::span<const BUVector3> GetCurve() const
    {
        return {mpPositions.data(), static_cast<size_t>(miNbInterpolatedPositions)};
    }
    [[nodiscard]] bool HasBasePositions() const { return !mpBasePositions.IsEmpty(); }

    u32 muiSlot = 0; ///< In the manager; 0 for a string.
    int miNbBasePositions = 0;
    int miNbPositions = 0; ///< Room in the curve.
    BUHeapArray<BUVector3> mpBasePositions;
    BUHeapArray<BUVector3> mpPositions;
    int miNbInterpolatedPositions = 0;
    int miNbSamplePoints = 20;
    int miCurNbSamplePoints = 20;
    GRWebLOD_e miLOD = kGRWebLOD_Medium;
    GRWebLOD_e miCurrentLOD = kGRWebLOD_Medium;
    float mfWidth = 0.0f; ///< The tube's radius.
    float mfVTiling = 1.0f;
    RZTexture* mpTexture = nullptr; ///< A web holds a usage; its strings share it without.
    BUHeapArray<GRWebStringData> mpWebStrings;
    u32 muiNbWebStrings = 0;
    CMRGBA mWebColor = {255, 255, 255, 255};
    float mfTextOffsetU = 0.0f;
    float mfTextOffsetV = 0.0f;
    GRWebFlags_e muiFlags = kGRWebFlag_None;
    bool mbUpdate = true;

private:
    void MarkForUpdate();
    void FreeArrays();
    void UpdateCurrentLOD();
    void RefreshWebStrings();
};

/// A string of a web: a web of its own, whose points wind round its parent's curve.
struct GRWebStringData {
    static constexpr u32 kNbKeys = 5;

    GRWeb mWebOffset;
    float mfOffsetDistance[kNbKeys] = {0.05f, 0.05f, 0.05f, 0.05f, 0.05f};
    float mfOffsetAngleCurvePerMeter[kNbKeys] = {
        std::numbers::pi_v<float>, std::numbers::pi_v<float>, std::numbers::pi_v<float>,
        std::numbers::pi_v<float>, std::numbers::pi_v<float>};
    float mfNumberOfSamplePointsPerMeter = 20.0f;
    float mfCurrentNumberOfSPPM = 20.0f;
    float mfStartAngle = 0.0f;
};

inline std::span<GRWebStringData> GRWeb::GetStrings()
{
    return {mpWebStrings.data(), mpWebStrings.GetCount()};
}
