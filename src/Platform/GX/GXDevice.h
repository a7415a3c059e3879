#pragma once

#include "Platform/GX/GXCapture.h"
#include "Platform/GX/GXFrameBuffer.h"
#include "Platform/GX/GXListCache.h"
#include "Platform/GX/GXShaderCache.h"
#include "Platform/GX/GXTextureCache.h"
#include "Platform/OS/OSHostCall.h"

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

/// The GPU: carries out commands with the state that the GX calls have set. Made by GXInit, and
/// like the console's never switched off. Drawing thread only, but for NoteMemoryChange.
class GXDevice {
public:
    explicit GXDevice(GXState& state) : mState(state) {}

    /// Carries out commands from the pipe, up to the first that is malformed.
    void Execute(GXBytes commands);
    void CallList(GXBytes list);

    void CopyToTexture(const void* pDestination, bool bClear);
    void ClearDepth(const GXRect& rect)
    {
        UseFrameBuffer().ClearDepth(rect, mState.copy.uiClearDepth);
    }
    void FillFrame(const GXRect& rect, GXColor color, u32 uiDepth)
    {
        if (mCapture.IsOpen())
            return mCapture.AddFill(rect, color, uiDepth);
        UseFrameBuffer().Clear(rect, color, uiDepth);
    }
    /// Also ends the frame, as far as the caches go.
    void CopyToDisplay(const void* pDisplayBuffer, bool bClear);

    void NoteMemoryChange(GXBytes bytes) { mWatch.NoteChange(bytes); }

    /// See GXBeginCapture.
    void BeginCapture() { mCapture.Begin(mState); }
    [[nodiscard]] std::optional<GXDigest> EndCapture() { return mCapture.End(); }
    void RestoreCapturedState();
    /// See GXBeginBounds.
    void BeginBounds(bool bDraw)
    {
        mBounds = GXRect{0, 0, 0, 0};
        mbOnlyMeasure = !bDraw;
    }
    [[nodiscard]] GXRect EndBounds()
    {
        mbOnlyMeasure = false;
        return std::exchange(mBounds, std::nullopt).value_or(GXRect{0, 0, 0, 0});
    }
    [[nodiscard]] bool HoldsCopy(const void* pDestination)
    {
        return mTextures.HoldsCopy(pDestination);
    }

    /// For passes of its own, after which OpenGL has to be set up again. Spoils a capture.
    [[nodiscard]] GXFrameBuffer& UseFrameBuffer();
    [[nodiscard]] bool HasAlpha() const { return mState.raster.HasAlpha(); }

private:
    void Run(const GXCommandList& list, const GXMesh* pMesh, GXBytes bytes);
    /// `eRead` says whether mPositions holds the list's positions yet, and is updated.
    enum class PositionsRead : u8 { kNotYet, kRead, kUnreadable };
    void NoteBounds(const GXCommandList& list, const GXCommand& command, GXBytes bytes,
                    PositionsRead& eRead);
    void CaptureDraw(const GXCommand& command, const GXMesh& mesh);
    void HandOnDraws();
    void LoadCombinerWord(u32 uiWord);
    void CallListAt(u32 uiAddress, u32 uiSize);

    [[nodiscard]] bool PrepareDraw();
    [[nodiscard]] bool BindTextures();
    void UpdateCoordScales();
    void CopyCurrentMatrices();

    GXState& mState;
    GXMemoryWatch mWatch;
    GXFrameBuffer mFrameBuffer;
    GXListCache mLists{mWatch};
    GXTextureCache mTextures{mWatch};
    GXShaderCache mShaders;
    GXCapture mCapture;
    std::optional<GXRect> mBounds;            ///< Where the draws since GXBeginBounds reached.
    bool mbOnlyMeasure = false;               ///< Those draws are bounded and not carried out.
    std::vector<GXMesh::Position> mPositions; ///< Of the list that NoteBounds reads.
    GXProgram* mpProgram = nullptr;
    GXCommandList mPipeCommands;
    GXMesh mPipeMesh;
    std::chrono::steady_clock::time_point mLastHandedOn;
};

/// Opens every call that works with the device: crosses into the host, and first carries out what
/// waits in the pipe. Fatal before GXInit.
class GXDeviceCall {
public:
    GXDeviceCall();
    GXDevice* operator->() const { return mpDevice; }

private:
    OSPlatformCall mPlatformCall;
    GXDevice* mpDevice;
};

/// The commands that wait in the pipe. They are gone from it, but last until its next write.
[[nodiscard]] GXBytes GXTakePipeCommands();
[[nodiscard]] bool GXHasPipeCommands();
