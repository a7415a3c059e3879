#pragma once

#include "Platform/Online/zrCommonAddr.h"

/// What a hosted game says about itself to searching consoles. The game's own class replaces both
/// operations; the base carries nothing. Main thread only.
class zrGameInfo : public zrReferencable {
public:
    virtual void serialize(zrBitBuffer*) const {}
    [[nodiscard]] virtual bool deserialize(const zrReference<zrCommonAddr>&, zrBitBuffer*)
    {
        return true;
    }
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
