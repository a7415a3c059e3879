/*
 * Keeps the console's links and passes their work on to the network object, which does the
 * connecting, sending and disconnecting. The store finds or makes a connection, connect() then
 * starts it, and notify() tells the listeners how it went. Listeners and interceptors are held as
 * plain pointers, so they must unregister before they are destroyed.
 */
#include "Platform/Online/zrConnection.h"

#include "Platform/Online/zrNetImpl.h"

#include <algorithm>

zrConnection::zrConnection(zrNetImpl& net, const zrCommonAddr& address, const zrSecurityID& id)
    : mNet(net), mAddress(new zrCommonAddr(address)), mID(id)
{
    const zrReference<zrCommonAddr> local = net.getLocalCommonAddr();
    // Decided once, here: a local address that appears or changes later does not alter it.
    mbLocal = local && *local == address;
}

bool zrConnection::connect()
{
    // Only a link that was never started gets past this, so one that reached ZR_DISCONNECTED is
    // refused too.
    if (meStatus != ZR_NOT_CONNECTED)
        return false;
    // The key must be registered before connecting; a link to this console itself needs none.
    if (!mbLocal && !mNet.getSocketRouter().getKeyMap().find(mID))
        return false;
    return mNet.connect(*this);
}

void zrConnection::disconnect()
{
    mNet.disconnect(*this);
}

bool zrConnection::send(const zrReference<zrMessage>& message, bool bReliable)
{
    return message && mNet.send(*this, *message, bReliable);
}

void zrConnection::registerListener(zrConnectionListener* pListener)
{
    // A second registration is ignored, so a listener hears an event once.
    if (!hasListener(pListener))
        mListeners.push_back(pListener);
}

void zrConnection::unregisterListener(zrConnectionListener* pListener)
{
    std::erase(mListeners, pListener);
}

bool zrConnection::hasListener(const zrConnectionListener* pListener) const
{
    return std::ranges::find(mListeners, pListener) != mListeners.end();
}

void zrConnection::notify(Event_e eEvent)
{
    // A listener may unregister itself or another while being told, and may drop the last
    // reference to this connection.
    const zrReference<zrConnection> self(this);
    // The loop walks a copy because callbacks may change mListeners. A listener added during the
    // event is not told of it.
    const std::vector<zrConnectionListener*> listeners = mListeners;
    for (zrConnectionListener* pListener : listeners) {
        // If the first listener unregisters and deletes the second, the copy still holds the
        // second's pointer; this check skips it without dereferencing it.
        if (!hasListener(pListener))
            continue;
        switch (eEvent) {
        case Event_e::kConnect: pListener->onConnect(self); break;
        case Event_e::kConnectFailed: pListener->onConnectFailed(self); break;
        case Event_e::kDisconnect: pListener->onDisconnect(self); break;
        }
    }
}

zrReference<zrConnection> zrConnectionStore::create(const zrReference<zrCommonAddr>& address,
                                                    const zrSecurityID& id)
{
    if (!address || !address->isValid())
        return nullptr;
    // A live link keeps the security id it was made with, and `id` is not used.
    if (zrReference<zrConnection> live = find(*address))
        return live;
    zrReference<zrConnection> connection(new zrConnection(mNet, *address, id));
    mConnections.push_back(connection);
    return connection;
}

zrReference<zrConnection> zrConnectionStore::find(const zrCommonAddr& address) const
{
    for (const auto& connection : mConnections) {
        const zrConnectionStatus eStatus = connection->getStatus();
        // A link that has not started or is ending does not count, so create() makes a new one
        // beside it.
        if ((eStatus == ZR_CONNECTING || eStatus == ZR_CONNECTED) &&
            *connection->getAddress() == address)
            return connection;
    }
    return nullptr;
}

void zrConnectionStore::registerDispatchInterceptor(zrDispatchInterceptor* pInterceptor)
{
    if (std::ranges::find(mInterceptors, pInterceptor) == mInterceptors.end())
        mInterceptors.push_back(pInterceptor);
}

void zrConnectionStore::unregisterDispatchInterceptor(zrDispatchInterceptor* pInterceptor)
{
    std::erase(mInterceptors, pInterceptor);
}
