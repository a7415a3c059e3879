#pragma once

#include "API/APINetworkTypes.h"
#include "Platform/Online/zrGameInfo.h"

#include <memory>
#include <span>
#include <vector>

/// How the logic lays out the game-defined part of a game's information: its fields, the block's
/// size and the logic's network version. Replaced as a whole when the logic describes it anew;
/// game infos keep the layout they were built with.
struct NWGameInfoLayout {
    std::vector<CompressibleFieldDesc> fields;
    std::vector<u32> offsets; ///< of each field in the block
    u32 uiSize = 0;           ///< the block's bytes: the last field's end, not rounded further
    u16 uiGLNetworkVersion = 0;

    /// Walks the fields: align the running offset (replica alignment), place, advance.
    [[nodiscard]] static std::shared_ptr<const NWGameInfoLayout>
    Make(std::span<const CompressibleFieldDesc> fields, u16 uiGLNetworkVersion);
};

/// A hosted game as consoles describe it to each other: the kit's fields, the engine's and the
/// logic's network versions, engine flags, the game mode and the logic's block. Counted; main
/// thread only.
class NWGameInfo : public zrGameInfo {
public:
    static constexpr u16 kEngineNetworkVersion = 4;

    /// With no layout the block is empty.
    explicit NWGameInfo(std::shared_ptr<const NWGameInfoLayout> layout = nullptr);

    void serialize(zrBitBuffer* pBuffer) const override;
    [[nodiscard]] bool deserialize(const zrReference<zrCommonAddr>& local,
                                   zrBitBuffer* pBuffer) override;
    /// The versions, flags, mode and the block's fields (the game-info-changed message).
    void serializeInfo(zrBitBuffer& buffer) const;
    /// Reads them in place; a value that is missing leaves its field as it was. True when the
    /// buffer reports no read error.
    [[nodiscard]] bool deserializeInfo(zrBitBuffer& buffer);

    /// Copies the block out or in: `GetGameInfoSize()` bytes.
    void GetGameInfo(void* pOut) const;
    void SetGameInfo(const void* pIn);
    [[nodiscard]] u32 GetGameInfoSize() const { return u32(mGameInfo.size()); }

    float mfDiscoveredTimeStamp = 0.0f;
    u16 muiEngineNetworkVersion = kEngineNetworkVersion;
    u16 muiGameLogicNetworkVersion = 0;
    u8 muiEngineFlags = 0;
    u8 muiGameMode = 0;
    zrReference<NWGameInfo> mpNext;

private:
    std::shared_ptr<const NWGameInfoLayout> mLayout;
    std::vector<u8> mGameInfo;
};

/// An advertised session as the lobby keeps it: the kit's fields, then the security key, the
/// member session's name, the matchmaking version and whether the game and session have started.
class NWMatchMakingInfo : public zrMatchMakingInfo {
public:
    static constexpr u32 kMaxNameLength = 32;

    [[nodiscard]] bool serialize(zrByteBuffer& out) const override;
    [[nodiscard]] bool deserialize(zrByteBuffer& in) override;
    [[nodiscard]] u32 sizeOf() const override { return sizeof(NWMatchMakingInfo); }

    /// Keeps at most the first 32 characters; null is ignored.
    void SetSessionName(const char* szName);
    void SetSessionStarted(bool b) { muiSessionStarted = b ? 1 : 0; }
    void SetGameStarted(bool b) { muiGameStarted = b ? 1 : 0; }

    zrSecurityKey mSecurityKey;
    char mszMemberSessionName[kMaxNameLength + 1] = {};
    u32 muiVersion = 0;
    u32 muiGameStarted = 0;
    u32 muiSessionStarted = 0;
};

/// A search for sessions of one matchmaking version.
class NWMatchMakingQuery : public zrSessionParams {
public:
    void serialize(zrByteBuffer& out) const override { out.writeUInt32(muiVersion); }
    [[nodiscard]] u32 sizeOf() const override { return sizeof(NWMatchMakingQuery); }

    u32 muiVersion = 0;
};
