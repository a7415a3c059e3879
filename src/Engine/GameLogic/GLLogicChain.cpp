/*
 * Keeps the logic instances of one object in a singly linked list, in the order in which they were
 * loaded. Lifecycle calls and messages go to the instances one after another from the front. The
 * chain allocates its instances in Load and Copy and deletes them in Destroy.
 */
#include "Engine/GameLogic/GLLogicChain.h"

#include "Engine/GameLogic/GLLogicInstance.h"

namespace {

// Args is deduced from the method and from the arguments, and both must agree exactly, which is
// why Activate and Deactivate cast their flags. The next link is read after the call, so an
// operation must not delete its own instance.
template <class... Args>
void CallEach(GLLogicInstance* pFirst, void (GLLogicInstance::*pOperation)(Args...), Args... args)
{
    for (GLLogicInstance* pInstance = pFirst; pInstance; pInstance = pInstance->mpNext)
        (pInstance->*pOperation)(args...);
}

} // namespace

bool GLLogicChain::Load(LDChunk& chunk, BUStream& stream, GOGameObj* pOwner)
{
    auto* pInstance = new GLLogicInstance(pOwner);
    // A failed load leaves the chain as it was.
    if (!pInstance->Load(chunk, stream)) {
        delete pInstance;
        return false;
    }
    // Walks the links themselves rather than the instances, so an empty chain needs no special
    // case.
    GLLogicInstance** ppEnd = &mpFirst;
    while (*ppEnd)
        ppEnd = &(*ppEnd)->mpNext;
    *ppEnd = pInstance;
    return true;
}

GLLogicChain GLLogicChain::Copy(GOGameObj* pOwner) const
{
    GLLogicChain copy;
    GLLogicInstance** ppEnd = &copy.mpFirst;
    for (const GLLogicInstance* pSource = mpFirst; pSource; pSource = pSource->mpNext) {
        *ppEnd = new GLLogicInstance(pOwner, *pSource);
        // Moves on to the new copy's own link, which keeps the copies in the source's order.
        ppEnd = &(*ppEnd)->mpNext;
    }
    return copy;
}

void GLLogicChain::Construct(const BaseArgs* pArgs) const
{
    CallEach(mpFirst, &GLLogicInstance::Construct, pArgs);
}

void GLLogicChain::Init() const
{
    CallEach(mpFirst, &GLLogicInstance::Init);
}

void GLLogicChain::PostInit() const
{
    CallEach(mpFirst, &GLLogicInstance::PostInit);
}

void GLLogicChain::Activate(u32 uiFlags) const
{
    CallEach(mpFirst, &GLLogicInstance::Activate, ActivationFlags_e(uiFlags));
}

void GLLogicChain::Deactivate(u32 uiFlags) const
{
    CallEach(mpFirst, &GLLogicInstance::Deactivate, ActivationFlags_e(uiFlags));
}

void GLLogicChain::StopUpdating() const
{
    CallEach(mpFirst, &GLLogicInstance::StopUpdating);
}

u32 GLLogicChain::SendMessage(u32 uiMessage, void* pData) const
{
    u32 uiLastAnswer = 0;
    for (GLLogicInstance* pInstance = mpFirst; pInstance; pInstance = pInstance->mpNext) {
        // The whole chain gets the message, and the last answer that is not zero wins: 0, 5, 3, 0
        // gives 3. An empty chain answers 0.
        if (const u32 uiAnswer = pInstance->SendMessage(uiMessage, pData))
            uiLastAnswer = uiAnswer;
    }
    return uiLastAnswer;
}

void GLLogicChain::Terminate() const
{
    CallEach(mpFirst, &GLLogicInstance::Terminate);
}

void GLLogicChain::Destroy()
{
    // The last code of one logic object may still send messages along the whole chain.
    Terminate();
    // The head moves on before the delete, so a running destructor no longer finds its instance in
    // the chain. At the end mpFirst is null, and a second Destroy does nothing.
    while (mpFirst)
        delete std::exchange(mpFirst, mpFirst->mpNext);
}
