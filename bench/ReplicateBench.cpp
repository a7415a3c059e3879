/*
 * Measures the CPU cost and the traffic of replicating moving objects among eight collections held
 * in one process. Replicate fills the collections once; then each iteration lets one peer after
 * another change its fields, encode its dirty replicas into a reliable and an unreliable message,
 * and have the other seven decode both. Encode and Decode share one wire layout and have to change
 * together.
 */
#include "Engine/Network/Session/NWReplica.h"
#include "Platform/Online/zrBitBuffer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr u32 kNbPeers = 8;
constexpr u32 kNbReplicas = 64;
constexpr u32 kClass = 0xB0B;
constexpr float kRate = 10.0f; // replica updates a second

/// A moving object as games replicate it: a position sent always, a heading when it turns and a
/// state sent reliably when it changes.
struct Mover {
    float afPos[3];
    float afHeading[9];
    u32 uiState;
};

void RegisterMover()
{
    static ReplicaFieldDesc fields[3] = {};
    fields[0].fieldDesc.uiType = kCompressibleField_RangedVector3;
    // The bounds have to cover what Replicate writes: x runs from -200 to 199, y up to 63 and z up
    // to 1.75.
    fields[0].fieldDesc.rangedFloatDesc = {-200.0f, 200.0f, 0.01f};
    fields[1].fieldDesc.uiType = kCompressibleField_Heading;
    fields[1].uiGroupIdx = 1;
    fields[2].fieldDesc.uiType = kCompressibleField_RangedUInt32;
    fields[2].fieldDesc.rangedUInt32Desc = {0, 255};
    fields[2].uiGroupIdx = 2;
    // Indexed by a field's group. Field 0 keeps group 0 from the zero initialiser, so the position
    // goes unreliably, the heading in group 1 when dirty and the state in group 2 reliably.
    static const ReplicaGroupReplicationMethods_e methods[3] = {
        kReplicaGroupReplicationMethods_NonReliable,
        kReplicaGroupReplicationMethods_AutoReplicateWhenDirty,
        kReplicaGroupReplicationMethods_Reliable};
    NWReplicaClass::Register(new NWReplicaClass(kClass, {fields, methods, 3, 3}));
}

/// A dirty message as the session writes it: count, then class, handle, (sequence) and the data.
u32 Encode(NWReplicaCollection& collection, bool bReliable, std::vector<u8>& out)
{
    zrBitBuffer buffer;
    u32 uiCount = 0;
    // The count leads the message, so the flagged replicas are counted before any is written. Both
    // loops need the same test, or Decode would expect the wrong number of records.
    for (const NWReplica* p : collection.mDirtyReplicas)
        uiCount +=
            p->Has(bReliable ? kNWReplicaFlag_ReliableDirty : kNWReplicaFlag_NonReliableDirty);
    buffer.writeUInt16(u16(uiCount));
    for (NWReplica* p : collection.mDirtyReplicas) {
        if (!p->Has(bReliable ? kNWReplicaFlag_ReliableDirty : kNWReplicaFlag_NonReliableDirty))
            continue;
        buffer.writeUInt32(kClass);
        buffer.writeUInt32(p->GetKey());
        // Only unreliable records carry a sequence number, raised before it is written. Decode
        // reads it under the same condition.
        if (!bReliable)
            buffer.writeUInt32(++p->muiSeqNum);
        NWReplicaSerializer::SerializeDirty(*p, buffer, bReliable);
    }
    out.assign(buffer.getData().begin(), buffer.getData().end());
    return uiCount;
}

void Decode(NWReplicaCollection& collection, u32 uiSlot, const std::vector<u8>& bytes,
            bool bReliable)
{
    zrBitBuffer buffer(bytes);
    u16 uiCount = 0;
    (void)buffer.readUInt16(uiCount);
    for (u32 i = 0; i < uiCount; ++i) {
        u32 uiClass = 0, hData = 0, uiSeq = 0;
        // Records carry no length, so after a short read, an unknown handle or a failed field the
        // start of the next one is not known and the rest of the message is dropped.
        if (!buffer.readUInt32(uiClass) || !buffer.readUInt32(hData) ||
            (!bReliable && !buffer.readUInt32(uiSeq)))
            return;
        NWReplica* p = collection.FindRemoteReplica(uiSlot, hData);
        if (!p || !NWReplicaSerializer::DeserializeDirty(*p, buffer, bReliable))
            return;
        p->muiSeqLastReceived = uiSeq;
    }
}

/// Eight consoles, each owning 64 replicas and holding copies of the others': one replica update
/// (a tenth of a second) encodes every console's dirty messages and decodes them at the seven
/// others. Reports what one console sends in a second.
void Replicate(benchmark::State& state)
{
    RegisterMover();
    std::array<std::unique_ptr<NWReplicaCollection>, kNbPeers> peers;
    std::array<std::vector<ReplicaDataHandle>, kNbPeers> handles;
    // Only the addresses are used, each as the identity of one remote owner.
    static std::array<int, kNbPeers> owners;
    for (u32 p = 0; p < kNbPeers; ++p) {
        peers[p] = std::make_unique<NWReplicaCollection>();
        peers[p]->muiLocalUID = p;
    }
    Mover mover{{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0};
    for (u32 p = 0; p < kNbPeers; ++p) {
        for (u32 r = 0; r < kNbReplicas; ++r)
            handles[p].push_back(
                peers[p]->CreateLocalReplica(kClass, &mover, kReplicaUserFlag_None));
        peers[p]->CleanCollection();
        for (u32 q = 0; q < kNbPeers; ++q) {
            if (q == p)
                continue;
            peers[q]->AddRemoteOwner(&owners[p]);
            // The copies take the owner's handles, since Encode sends a replica's key and Decode
            // looks it up under that owner's slot.
            for (const ReplicaDataHandle h : handles[p])
                peers[q]->CreateRemoteReplica(&owners[p], h, kClass, &mover, kReplicaUserFlag_None);
        }
    }
    u64 uiBytes = 0;
    u32 uiFrame = 0;
    std::vector<u8> unreliable, reliable;
    for (auto _ : state) {
        ++uiFrame;
        for (u32 p = 0; p < kNbPeers; ++p) {
            for (u32 r = 0; r < kNbReplicas; ++r) {
                const float afPos[3] = {float(uiFrame % 400) - 200.0f, float(r), float(p) * 0.25f};
                peers[p]->SetLocalReplicaField(handles[p][r], 0, afPos);
                // Adding r spreads the turns over the frames: 8 of the 64 replicas turn in each.
                // In frame 1 these are 7, 15 and so on to 63, and of them 31 and 63 also change
                // state below.
                if ((r + uiFrame) % 8 == 0) {
                    // A replica turns every 8 frames and c repeats every 7, so two successive
                    // turns never write the same heading.
                    const float c = float(uiFrame % 7) * 0.1f;
                    const float afHeading[9] = {1 - c, 0, c, 0, 1, 0, -c, 0, 1 - c};
                    peers[p]->SetLocalReplicaField(handles[p][r], 1, afHeading);
                }
                if ((r + uiFrame) % 32 == 0) {
                    const u32 uiState = uiFrame % 256;
                    peers[p]->SetLocalReplicaField(handles[p][r], 2, &uiState);
                }
            }
            Encode(*peers[p], true, reliable);
            Encode(*peers[p], false, unreliable);
            uiBytes += (reliable.size() + unreliable.size()) * (kNbPeers - 1);
            for (u32 q = 0; q < kNbPeers; ++q) {
                if (q == p)
                    continue;
                const u32 uiSlot = peers[q]->GetLocalIndexFromRemoteOwner(&owners[p]);
                Decode(*peers[q], uiSlot, reliable, true);
                Decode(*peers[q], uiSlot, unreliable, false);
            }
            peers[p]->CleanCollection();
        }
    }
    // The sum covers all peers and iterations. If one iteration sends 5,600 bytes in total, a peer
    // sends 5,600 * 10 / 8 = 7,000 a second.
    state.counters["bytes/s/peer"] = {double(uiBytes) * kRate / kNbPeers,
                                      benchmark::Counter::kAvgIterations};
    // The library may call this function several times, so the class registered at the top is
    // removed again. The collections go first, as their replicas are of that class.
    peers = {};
    NWReplicaClass::UnregisterAll();
}

BENCHMARK(Replicate)->Name("Net/Replicate/8");

} // namespace
