#include "Platform/GX/GXDevice.h"

#include "Platform/GX/GXRaster.h"
#include "Platform/GX/GXReport.h"
#include "Platform/GX/GXTexels.h"
#include "Platform/OS/OSArena.h"

#include <algorithm>
#include <cmath>

void GXDevice::Execute(GXBytes commands)
{
    if (mCapture.IsOpen())
        mCapture.AddCommands(commands);
    if (const char* pszFault = mPipeCommands.Parse(commands, mState.layout, true))
        GXRefuse(pszFault);
    if (!mPipeCommands.mIndices.empty())
        mPipeMesh.Decode({mPipeCommands, commands, mState.layout, mState.arrays});
    Run(mPipeCommands, &mPipeMesh, commands);
}

void GXDevice::CallList(GXBytes list)
{
    if (GXReadableSize(list.data(), list.size()) < list.size())
        return GXRefuse("a display list does not lie in memory");
    if (mCapture.IsOpen())
        mCapture.AddCommands(list);
    const auto [commands, pMesh] = mLists.Find(list, mState.layout, mState.arrays);
    Run(commands, pMesh, list);
}

void GXDevice::CallListAt(u32 uiAddress, u32 uiSize)
{
    const bool bInMemory = gpOSArenaBase && uiAddress < kOSArenasSize;
    CallList({bInMemory ? gpOSArenaBase + uiAddress : nullptr, uiSize});
}

void GXDevice::Run(const GXCommandList& list, const GXMesh* pMesh, GXBytes bytes)
{
    PositionsRead eRead = PositionsRead::kNotYet;
    for (const GXCommand& command : list.mCommands) {
        switch (command.eKind) {
        case GXCommand::kTriangles:
        case GXCommand::kLines:
            if (mCapture.IsOpen()) {
                CaptureDraw(command, *pMesh);
            } else if (mbOnlyMeasure) {
                if (pMesh->IsSound()) {
                    CopyCurrentMatrices();
                    NoteBounds(list, command, bytes, eRead);
                }
            } else if (pMesh->IsSound() && PrepareDraw()) {
                pMesh->Draw(command);
                if (mBounds)
                    NoteBounds(list, command, bytes, eRead);
                HandOnDraws();
            }
            break;
        case GXCommand::kCombiner: LoadCombinerWord(command.uiFirst); break;
        case GXCommand::kAmbient:
            mState.rows[kRow_Ambient + command.uiFirst] =
                GXToUnitRow(GXColor::FromRGBA(command.uiSecond));
            break;
        case GXCommand::kCall:
            CallListAt(command.uiFirst, command.uiSecond);
            eRead = PositionsRead::kNotYet; // The list called may have read its own.
            break;
        }
    }
}

/// What the draw would read, with the state worked out as PrepareDraw would, but for OpenGL's.
void GXDevice::CaptureDraw(const GXCommand& command, const GXMesh& mesh)
{
    if (mState.shader.bConstantAlpha != mState.raster.StoresConstantAlpha())
        mState.ChangeShader().bConstantAlpha = mState.raster.StoresConstantAlpha();
    UpdateCoordScales();
    CopyCurrentMatrices();
    mCapture.AddDraw(command, mState, mesh, mShaders.Find(mState.shader), mTextures);
}

/// Widens the bounds to hold every pixel that the draw can write: its vertices are taken through
/// the matrices and the projection as the vertex program takes them, and the rectangle around them
/// is widened for the rounding of both sides. A draw that cannot be bounded so (lines, whose width
/// reaches past their ends; a vertex at or behind the eye, which projects to no point of the
/// screen) may reach all that the viewport and the scissor leave.
void GXDevice::NoteBounds(const GXCommandList& list, const GXCommand& command, GXBytes bytes,
                          PositionsRead& eRead)
{
    const GXRasterState& raster = mState.raster;
    const GXRect area = GXDrawArea(raster);
    GXRect reach = area;
    const auto widen = [&] {
        const s32 iRight = std::max(mBounds->iLeft + mBounds->iWidth, reach.iLeft + reach.iWidth);
        const s32 iBottom = std::max(mBounds->iTop + mBounds->iHeight, reach.iTop + reach.iHeight);
        if (reach.iWidth == 0 || reach.iHeight == 0)
            return;
        if (mBounds->iWidth == 0 || mBounds->iHeight == 0)
            return void(*mBounds = reach);
        mBounds->iLeft = std::min(mBounds->iLeft, reach.iLeft);
        mBounds->iTop = std::min(mBounds->iTop, reach.iTop);
        mBounds->iWidth = iRight - mBounds->iLeft;
        mBounds->iHeight = iBottom - mBounds->iTop;
    };
    if (command.eKind != GXCommand::kTriangles)
        return widen();
    if (eRead == PositionsRead::kNotYet) {
        const bool bRead =
            GXMesh::ReadPositions({list, bytes, mState.layout, mState.arrays}, mPositions);
        eRead = bRead ? PositionsRead::kRead : PositionsRead::kUnreadable;
    }
    if (eRead == PositionsRead::kUnreadable)
        return widen();

    GXRow projection[4];
    GXViewportProjection(raster, projection);
    const GXRows& rows = mState.rows;
    const auto dot = [](const GXRow& row, double fX, double fY, double fZ, double fW) {
        return row[0] * fX + row[1] * fY + row[2] * fZ + row[3] * fW;
    };
    double fLeft = HUGE_VAL, fTop = HUGE_VAL, fRight = -HUGE_VAL, fBottom = -HUGE_VAL;
    // Nearer to the eye than this, a vertex is taken to be at or behind it.
    constexpr double kNearestW = 1e-6;
    for (u32 i = command.uiFirst; i < command.uiFirst + command.uiSecond; ++i) {
        const GXMesh::Position& vertex = mPositions[list.mIndices[i]];
        const u32 uiRow =
            vertex.fMatrix < 0 ? u32(kRow_CurrentMatrix) : u32(kRow_Matrices) + u32(vertex.fMatrix);
        double view[3];
        for (u32 r = 0; r < 3; ++r)
            view[r] = dot(rows[uiRow + r], vertex.fX, vertex.fY, vertex.fZ, 1.0);
        const double fW = dot(projection[3], view[0], view[1], view[2], 1.0);
        if (!(fW > kNearestW))
            return widen();
        const double fX =
            (dot(projection[0], view[0], view[1], view[2], 1.0) / fW + 1.0) * 0.5 * kGXFrameWidth;
        const double fY =
            (dot(projection[1], view[0], view[1], view[2], 1.0) / fW + 1.0) * 0.5 * kGXFrameHeight;
        if (!std::isfinite(fX) || !std::isfinite(fY))
            return widen();
        fLeft = std::min(fLeft, fX);
        fRight = std::max(fRight, fX);
        fTop = std::min(fTop, fY);
        fBottom = std::max(fBottom, fY);
    }
    if (command.uiSecond == 0)
        return;
    // A pixel is drawn when its centre lies in a triangle; two pixels around the vertices' own
    // hold what the GPU's rounding and its single precision can add.
    constexpr double kMargin = 2.0;
    const auto clamp = [](double f) { return s32(std::clamp(f, -1.0, double(kGXFrameWidth) * 2)); };
    const s32 iLeft = clamp(std::floor(fLeft - kMargin)), iTop = clamp(std::floor(fTop - kMargin));
    const s32 iRight = clamp(std::ceil(fRight + kMargin));
    const s32 iBottom = clamp(std::ceil(fBottom + kMargin));
    reach = GXIntersect({iLeft, iTop, iRight - iLeft, iBottom - iTop}, area);
    widen();
}

void GXDevice::HandOnDraws()
{
    // The console's GPU starts on each command as it comes, but the host's software renderer keeps
    // its draws until it is told to flush, and its threads idle in the meantime. Handing them on at
    // most once a millisecond, by the host's clock, lets it draw the start of a picture while the
    // rest is still being sent. How the draws are split up changes no pixel. While pixels are
    // discarded there is nothing to draw, and a flush would only be a cost.
    if (mFrameBuffer.DiscardsPixels())
        return;
    constexpr auto kHandOnPeriod = std::chrono::milliseconds(1);
    const auto now = std::chrono::steady_clock::now();
    if (now - mLastHandedOn < kHandOnPeriod)
        return;
    glFlush();
    mLastHandedOn = now;
}

void GXDevice::LoadCombinerWord(u32 uiWord)
{
    const u32 uiRegister = (uiWord >> 24) - GXColorCombiner::kFirstRegister;
    GXTevStage& stage = mState.ChangeShader().stages[uiRegister / 2];
    (uiRegister % 2 == 0 ? stage.uiColorWord : stage.uiAlphaWord) = uiWord;
}

bool GXDevice::PrepareDraw()
{
    GXRows& rows = mState.rows;
    if (std::exchange(mState.bRasterChanged, false)) {
        mFrameBuffer.Bind();
        GXApplyRasterState(mState.raster, &rows[kRow_Projection]);
        if (mState.shader.bConstantAlpha != mState.raster.StoresConstantAlpha())
            mState.ChangeShader().bConstantAlpha = mState.raster.StoresConstantAlpha();
    }
    if (std::exchange(mState.bShaderChanged, false))
        mpProgram = &mShaders.Find(mState.shader);
    if (!BindTextures())
        return false;

    UpdateCoordScales();
    CopyCurrentMatrices();
    mpProgram->Use(rows);
    return true;
}

bool GXDevice::BindTextures()
{
    for (u32 uiMap = 0; uiMap < GX_MAX_TEXMAP; ++uiMap)
        if (mpProgram->GetMaps() >> uiMap & 1 && !mTextures.Bind(mState.textures[uiMap], uiMap))
            return false;
    return true;
}

void GXDevice::CopyCurrentMatrices()
{
    GXRows& rows = mState.rows;
    std::copy_n(&rows[kRow_Matrices + mState.uiCurrentMatrix], 3, &rows[kRow_CurrentMatrix]);
    std::copy_n(&rows[kRow_NormalMatrices + mState.uiCurrentMatrix], 3,
                &rows[kRow_CurrentNormalMatrix]);
}

/// Unless it is scaled by hand, a coordinate spans the map that the last stage pairs it with.
void GXDevice::UpdateCoordScales()
{
    const GXShaderState& shader = mState.shader;
    const auto pair = [&](const auto& stage) {
        if (stage.uiCoord == kGXUnused || stage.uiMap == kGXUnused ||
            shader.texGens[stage.uiCoord].bScaledManually)
            return;
        const GXTexObj& texture = mState.textures[stage.uiMap];
        mState.rows[kRow_CoordScales + stage.uiCoord] = {float(texture.uiWidth),
                                                         float(texture.uiHeight)};
    };
    std::for_each_n(shader.indirectStages.begin(), shader.uiIndirectCount, pair);
    std::for_each_n(shader.stages.begin(), shader.uiStageCount, pair);
}

GXFrameBuffer& GXDevice::UseFrameBuffer()
{
    if (mCapture.IsOpen())
        mCapture.Spoil();
    mState.bRasterChanged = true;
    return mFrameBuffer;
}

void GXDevice::CopyToTexture(const void* pDestination, bool bClear)
{
    const GXCopyState& copy = mState.copy;
    if (mCapture.IsOpen())
        return mCapture.AddCopy(pDestination, bClear, copy, HasAlpha());
    const size_t uiSize = GXGetLevelSize(copy.uiWidth, copy.uiHeight, copy.format);
    if (uiSize == 0 || std::max(copy.uiWidth, copy.uiHeight) > kGXMaxTextureSize || !pDestination) {
        GXRefuse("a copy has an impossible destination");
    } else {
        const GXBytes destination(static_cast<const u8*>(pDestination), uiSize);
        const bool bHasAlpha = HasAlpha();
        const GLTarget& target =
            mTextures.TakeCopyTarget(destination, copy.uiWidth, copy.uiHeight,
                                     GXFrameBuffer::GetCopyChannels(copy.format, bHasAlpha));
        UseFrameBuffer().CopyToTexture(target, copy, bHasAlpha);
    }
    if (bClear)
        UseFrameBuffer().Clear(copy.textureSource, copy.clearColor, copy.uiClearDepth);
}

void GXDevice::CopyToDisplay(const void* pDisplayBuffer, bool bClear)
{
    const GXCopyState& copy = mState.copy;
    UseFrameBuffer().CopyToDisplay(pDisplayBuffer, copy);
    if (bClear)
        UseFrameBuffer().Clear(copy.displaySource, copy.clearColor, copy.uiClearDepth);
    mLists.EndFrame();
    mTextures.EndFrame();
    mShaders.EndFrame(mpProgram);
}

void GXDevice::RestoreCapturedState()
{
    mState = mCapture.GetStateAtBegin();
    // The calls are made again, and refuse again what they refused while they were weighed.
    gGXCounters.uiRefusals = mCapture.GetRefusalsAtBegin();
    mState.bShaderChanged = true;
    mState.bRasterChanged = true;
}
