#pragma once

#include "Platform/Online/zrByteBuffer.h"
#include "Platform/Online/zrCommonAddr.h"
#include "Platform/Online/zrSecurityKeyMap.h"

/// What a hosted game says about itself to searching consoles: the title, the security id and key
/// that its session is joined under, and the host's address. The game's class adds its own fields
/// after these. Main thread only.
class zrGameInfo : public zrReferencable {
public:
    /// Title (UInt32), id (64 raw bits), key (128 raw bits), address (296 raw bits).
    virtual void serialize(zrBitBuffer* pBuffer) const;
    /// False when a value is missing; the fields read so far keep their new values.
    [[nodiscard]] virtual bool deserialize(const zrReference<zrCommonAddr>& local,
                                           zrBitBuffer* pBuffer);

    u32 m_titleId = 0;
    zrSecurityID m_secID;
    zrSecurityKey m_secKey;
    zrCommonAddr m_hostAddress;
};

/// A session as the lobby keeps it for matchmaking: its id, the host's address (opaque, at most
/// 255 bytes), the game type and the players. The game's class adds its own fields.
class zrMatchMakingInfo {
public:
    static constexpr u32 kMaxAddressSize = 255;

    virtual ~zrMatchMakingInfo() = default;
    /// Id (u64), address (blob), game type, most and current players (u32).
    [[nodiscard]] virtual bool serialize(zrByteBuffer& out) const;
    [[nodiscard]] virtual bool deserialize(zrByteBuffer& in);
    [[nodiscard]] virtual u32 sizeOf() const { return sizeof(zrMatchMakingInfo); }

    /// The host's address kept as its 37-byte record; null when it holds no such record.
    [[nodiscard]] zrReference<zrCommonAddr> getHostAddrAsCommonAddr() const;
    void setHostAddr(const zrCommonAddr& address);

    u64 m_sessionId = 0;
    u8 m_hostAddress[kMaxAddressSize] = {};
    u8 m_hostAddressSize = 0;
    u32 m_gameType = 0;
    u32 m_maxPlayers = 0;
    u32 m_numPlayers = 0;
};

/// What a search asks the lobby for; the game's class writes its own fields.
class zrSessionParams {
public:
    virtual ~zrSessionParams() = default;
    virtual void serialize(zrByteBuffer&) const {}
    [[nodiscard]] virtual u32 sizeOf() const { return sizeof(zrSessionParams); }
};

/// Makes objects of the game's class in place of the kit's.
template <class Base>
class zrCreatorBase {
public:
    virtual ~zrCreatorBase() = default;
    [[nodiscard]] virtual Base* create() const = 0;
};

template <class Base, class Derived>
class zrCreator final : public zrCreatorBase<Base> {
public:
    [[nodiscard]] Base* create() const override { return new Derived; }
};

/// One creator for a kit class, set once for the program. Without one the kit's class is made.
template <class Base>
class zrFactory {
public:
    ~zrFactory() { delete mpCreator; }

    /// Keeps the first creator; a second is deleted, with a complaint on `szChannel`.
    void setClass(zrCreatorBase<Base>* pCreator, const char* szChannel, const char* szComplaint)
    {
        if (mpCreator) {
            zrLog::write(szChannel, "%s", szComplaint);
            delete pCreator;
            return;
        }
        mpCreator = pCreator;
    }
    [[nodiscard]] zrReference<Base> create() const
    {
        return zrReference<Base>(mpCreator ? mpCreator->create() : new Base);
    }

private:
    zrCreatorBase<Base>* mpCreator = nullptr;
};

class zrGameInfoFactoryImpl : public zrFactory<zrGameInfo> {
public:
    [[nodiscard]] static zrGameInfoFactoryImpl& getInstance()
    {
        static zrGameInfoFactoryImpl factory;
        return factory;
    }
    void setClass(zrCreatorBase<zrGameInfo>* pCreator)
    {
        zrFactory::setClass(pCreator, "gameInfoFactory",
                            "Game info class already set, it should only be set once.");
    }
};
