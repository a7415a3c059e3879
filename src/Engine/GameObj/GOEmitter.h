#pragma once

#include "Engine/GameObj/wii/GOEmitter_wii.h"

/// A source of particles, of up to eight emission types, pushed about by up to 32 force fields.
/// Its package owns it, then the game-object manager; main thread only.
class GOEmitter final : public GOEmitterImp {
public:
    BU_POOLED(GOEmitter, 32, 448, 32, kMemoryHeap_Main);

    GOEmitter() = default;

    [[nodiscard]] GOGameObj* Clone() const override { return new GOEmitter(*this); }

    /// Throttled by its update frequency when that has delays.
    void Update(float fDeltaT) override;

private:
    GOEmitter(const GOEmitter& source) = default;

    bool LoadSubChunk(LDChunk& chunk, BUStream& stream) override;
    [[nodiscard]] bool IsComplete() const override { return muiNbTypes > 0; }
    void Register(u32 uiFlags) override;
    void Unregister(u32 uiFlags) override;

    bool LoadRecord(LDChunk& chunk, BUStream& stream);
    bool LoadField(LDChunk& chunk, BUStream& stream);

    /// Whether its update frequency lets it update now, and by how much.
    [[nodiscard]] bool IsUpdateDue(float& fDeltaT);

    /// Takes or gives up the texels of its particle types' textures.
    void HoldTexels(bool bHold);

    bool mbHoldsTexels = false;
};
