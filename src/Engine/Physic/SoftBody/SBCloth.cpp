/*
 * Builds a cloth as a grid of particles, stored row by row, and the links that hold it together.
 * The constructor places the particles, links neighbours, then adds bending links, which are found
 * by walking the neighbour links and so must come after them. FinalizeInit runs once all particles
 * and links exist.
 */
#include "Engine/Physic/SoftBody/SBCloth.h"

#include "Engine/Memory/MMWorkBuffer.h"

namespace {

constexpr float kfParticleMass = 0.46875f;
constexpr u32 kMinBendingDistance = 2;
// One link to the right, one down and one diagonal.
constexpr u32 kMaxLinksPerCell = 3;
constexpr u32 kUnreached = 0xFFFFFFFF;

/// Gives the number `uiHops` to the particles one link beyond those reached last. False if none.
bool Spread(std::span<const SBLink> links, std::span<u32> hops, u32 uiHops)
{
    bool bSpread = false;
    for (const SBLink& link : links) {
        u32 &uiFirst = hops[link.mParticles[0]], &uiSecond = hops[link.mParticles[1]];
        // Particles numbered in this pass get uiHops, not uiHops - 1, so they do not spread
        // further until the next pass, whatever the order of the links.
        if (BUMin(uiFirst, uiSecond) == uiHops - 1 && BUMax(uiFirst, uiSecond) == kUnreached) {
            (uiFirst == kUnreached ? uiFirst : uiSecond) = uiHops;
            bSpread = true;
        }
    }
    return bSpread;
}

} // namespace

bool SBCloth::CanBuild(const SBClothParams& params)
{
    // The sums are 64-bit so that adding 2 cannot wrap, and the limit is divided by the rows so
    // that no product can overflow.
    const u64 uiNbColumns = params.uiNbSubdivisionsX + u64{2},
              uiNbRows = params.uiNbSubdivisionsY + u64{2};
    // Two finite corners can still differ by more than a float holds, and the interpolation
    // between them would not stay finite.
    return uiNbColumns <= kMaxParticles / uiNbRows &&
           IsFinite(params.vCorner01 - params.vCorner00) &&
           IsFinite(params.vCorner11 - params.vCorner10);
}

SBCloth::SBCloth(SBCreationFlags_e uiCreationFlags, const SBClothParams& params)
    : PSSoftBody(uiCreationFlags, kSBSpringSystemType_Cloth)
{
    const u32 uiNbColumns = params.uiNbSubdivisionsX + 2, uiNbRows = params.uiNbSubdivisionsY + 2;
    PlaceParticles(params, uiNbColumns, uiNbRows);
    LinkNeighbours(uiNbColumns, uiNbRows, params.uiFlags & kSBClothFlag_Shear);
    if (params.uiBendingConstraintDistance >= kMinBendingDistance)
        AddBendingLinks(params.uiBendingConstraintDistance);
    FinalizeInit();
}

void SBCloth::PlaceParticles(const SBClothParams& params, u32 uiNbColumns, u32 uiNbRows)
{
    const u32 uiCount = uiNbColumns * uiNbRows;
    AllocSpringParticles(uiCount);
    for (u32 i = 0; i < uiCount; ++i) {
        // There are at least 2 columns and 2 rows, so neither divisor is 0. In a grid of 3 columns
        // and 2 rows, particle 4 is at column 1, row 1: 0.5 across and 1 down, midway between
        // vCorner01 and vCorner11.
        const float fAcross =
            static_cast<float>(i % uiNbColumns) / static_cast<float>(uiNbColumns - 1);
        const float fDown = static_cast<float>(i / uiNbColumns) / static_cast<float>(uiNbRows - 1);
        mSpringParticlesArray[i].Place(Lerp(Lerp(params.vCorner00, params.vCorner01, fDown),
                                            Lerp(params.vCorner10, params.vCorner11, fDown),
                                            fAcross));
        mSpringParticlesArray[i].SetMass(kfParticleMass);
    }

    // Mass 0 holds a particle in place. This has to follow the loop above, which gives every
    // particle its mass.
    const auto Pin = [&](u32 uiFlag, u32 uiParticle) {
        if (params.uiFlags & uiFlag)
            mSpringParticlesArray[uiParticle].SetMass(0.0f);
    };
    Pin(kSBClothFlag_Pin00, 0);
    Pin(kSBClothFlag_Pin01, uiCount - uiNbColumns);
    Pin(kSBClothFlag_Pin10, uiNbColumns - 1);
    Pin(kSBClothFlag_Pin11, uiCount - 1);
}

void SBCloth::LinkNeighbours(u32 uiNbColumns, u32 uiNbRows, bool bShear)
{
    mLinkArray.Reallocate(uiNbColumns * uiNbRows * kMaxLinksPerCell);
    // Each particle links only to the right and downwards, so no pair is linked twice.
    for (u32 uiHere = 0; uiHere < uiNbColumns * uiNbRows; ++uiHere) {
        const u32 uiColumn = uiHere % uiNbColumns, uiRow = uiHere / uiNbColumns;
        const u32 uiBelow = uiHere + uiNbColumns;
        const bool bHasNext = uiColumn + 1 < uiNbColumns, bHasBelow = uiRow + 1 < uiNbRows;
        if (bHasNext)
            CreateNewLink(uiHere, uiHere + 1);
        if (bHasBelow)
            CreateNewLink(uiHere, uiBelow);
        if (!bShear || !bHasNext || !bHasBelow)
            continue;

        // Diagonals that alternate leave the cloth no direction in which it folds more easily.
        if ((uiColumn + uiRow) % 2 == 0)
            CreateNewLink(uiHere + 1, uiBelow);
        else
            CreateNewLink(uiHere, uiBelow + 1);
    }
}

void SBCloth::AddBendingLinks(u32 uiDistance)
{
    // The count of woven links is fixed here, so that bending links added below do not serve as
    // shortcuts in later searches.
    const u32 uiCount = mSpringParticlesArray.GetCount(), uiNbWoven = mLinkArray.GetCount();
    // The shortest way between two particles has at most uiCount - 1 links.
    if (uiDistance >= uiCount)
        return;

    MMAutoWorkBuffer<u32> hops(uiCount);
    for (u32 uiFrom = 0; uiFrom < uiCount; ++uiFrom) {
        hops.Fill(kUnreached);
        hops[uiFrom] = 0;
        u32 uiHops = 1;
        while (uiHops <= uiDistance &&
               Spread(mLinkArray.Span().first(uiNbWoven), hops.Span(), uiHops))
            ++uiHops;

        // Looking only at higher numbers makes each pair once. In a 3 by 3 grid without shear,
        // distance 2 links particle 0 to 2, 4 and 6.
        for (u32 uiTo = uiFrom + 1; uiTo < uiCount; ++uiTo) {
            if (hops[uiTo] == uiDistance)
                CreateNewLink(uiTo, uiFrom);
        }
    }
}
