/*
 * Holds a constant table with one row for each kind of procedural record and looks a row up by
 * struct id. A row tells the caller which record sizes to accept, how many records to keep, in
 * which chain the controller runs and which function constructs it. The lookup reads no record; it
 * answers from the id alone.
 */
#include "Engine/Animation/AnimType/ANProceduralKinds.h"

#include "Engine/Animation/AnimType/ANProcedural.h"
#include "Engine/Animation/Procedural/ANProceduralAutoAddInertia.h"
#include "Engine/Animation/Procedural/ANProceduralBanking.h"
#include "Engine/Animation/Procedural/ANProceduralBoneTrack.h"
#include "Engine/Animation/Procedural/ANProceduralInertia.h"
#include "Engine/Animation/Procedural/ANProceduralPhoneme.h"
#include "Engine/Animation/Procedural/ANProceduralUser.h"

namespace {

using Chain = ANProcKind::Chain;
constexpr u32 kFirstOfAny = ANProcKind::kFirstOfAny;

// One line a kind. The transitions are not here: the cue routes them to their own factory.
const ANProcKind kKinds[] = {
    {kSId_ProceduralBoneTrack, sizeof(AnimCueProcBoneTrack), sizeof(AnimCueProcBoneTrack),
     ANProceduralBoneTrack::kMaxRecords, Chain::ByFlags, &ANProceduralBoneTrack::Make},
    {kSId_ProceduralIK, sizeof(AnimCueProcIK), sizeof(AnimCueProcIK), ANProceduralIK::kMaxLimbs,
     Chain::Post, &ANProceduralIK::Make},
    {kSId_ProceduralBanking, sizeof(AnimCueProcBanking), sizeof(AnimCueProcBanking), kFirstOfAny,
     Chain::Post, &ANProceduralBanking::Make},
    {kSId_ProceduralInertia, sizeof(AnimCueProcInertia), sizeof(AnimCueProcInertia), kFirstOfAny,
     Chain::Post, &ANProceduralInertia::Make},
    // Auto-additive: the earlier 136-byte layout is taken too.
    {kSId_ProceduralAutoAdd, sizeof(AnimCueProcAutoAdd), kAnimCueProcAutoAddV1Size, kFirstOfAny,
     Chain::PreOrTree, &ANProceduralAutoAdd::Make},
    // Auto-additive inertia.
    {kSId_ProceduralAutoAddInertia, sizeof(AnimCueProcAutoAddInertia),
     sizeof(AnimCueProcAutoAddInertia), kFirstOfAny, Chain::Post,
     &ANProceduralAutoAddInertia::Make},
    {kSId_ProceduralMultiBoneTrack, sizeof(AnimCueProcMultiBoneTrack),
     sizeof(AnimCueProcMultiBoneTrack), kFirstOfAny, Chain::ByFlags,
     &ANProceduralMultiBoneTrack::Make},
    // The user kind takes a tag in its longer form.
    {kSId_ProceduralUser, sizeof(AnimCueProcPlayParams), sizeof(AnimCueProcUser), kFirstOfAny,
     Chain::ByFlags, &ANProceduralUser::Make},
    // Phoneme lip-sync.
    {kSId_ProceduralPhoneme, sizeof(AnimCueProcPlayParams), sizeof(AnimCueProcPlayParams),
     kFirstOfAny, Chain::PreOrTree, &ANProceduralPhoneme::Make},
};

} // namespace

// The pointer leads into the static table, so it stays valid for the whole run and is not the
// caller's to delete.
const ANProcKind* ANProcKind::Find(u32 uiStructId)
{
    // The first row with the id decides, so ids must not repeat in the table. A row with a null
    // maker answers just like an unknown id, which lets the caller use pfnMake of a found row
    // without testing it.
    for (const ANProcKind& kind : kKinds)
        if (kind.eId == uiStructId)
            return kind.pfnMake ? &kind : nullptr;
    return nullptr;
}
