#include "API/BaseObject.h"
#include "API/LogicModule.h"

#include <cstring>
#include <stdexcept>

namespace {

/// Reads through a null pointer in its first update.
class NullReader final : public BaseObject {
public:
    explicit NullReader(const BaseArgs*) : BaseObject(1)
    {
        SetStateFn(0, StateFn(&NullReader::Update));
        SetNextState(0);
    }

private:
    void Update(float) { mfCount += *mpfStep; }

    float* mpfStep = nullptr;
    float mfCount = 0.0f;
};

/// Throws as it enters its first state, and nothing catches it.
class Thrower final : public BaseObject {
public:
    explicit Thrower(const BaseArgs*) : BaseObject(1)
    {
        SetStateFn(0, nullptr, StateFn(&Thrower::Enter));
        SetNextState(0);
    }

private:
    void Enter(u32) { throw std::runtime_error("the thrower gives up"); }
};

/// Calls itself without end in its first update, until its thread's stack runs out.
class Recurser final : public BaseObject {
public:
    explicit Recurser(const BaseArgs*) : BaseObject(1)
    {
        SetStateFn(0, StateFn(&Recurser::Update));
        SetNextState(0);
    }

private:
    void Update(float) { muiDepth = Deeper(0); }

    // Not a tail call, as it reads its own frame after the call returns; and the end that it
    // never reaches keeps the compiler from calling the recursion infinite.
    [[gnu::noinline]] u32 Deeper(u32 uiDepth)
    {
        volatile u8 frame[256] = {};
        frame[uiDepth % sizeof(frame)] = static_cast<u8>(uiDepth);
        if (uiDepth == muiEnd)
            return uiDepth;
        return Deeper(uiDepth + 1) + frame[0];
    }

    u32 muiEnd = ~0u;
    u32 muiDepth = 0;
};

} // namespace

GLGetLogicFn GLStartModule(u32* puiAPIMajor, u32* puiAPIMinor, const void*)
{
    *puiAPIMajor = 1;
    *puiAPIMinor = 0;
    return [](const char* pszClassName) -> GLConstructorFn {
        if (std::strcmp(pszClassName, "NullReader") == 0)
            return [](const BaseArgs* pArgs) -> BaseObject* { return new NullReader(pArgs); };
        if (std::strcmp(pszClassName, "Thrower") == 0)
            return [](const BaseArgs* pArgs) -> BaseObject* { return new Thrower(pArgs); };
        if (std::strcmp(pszClassName, "Recurser") == 0)
            return [](const BaseArgs* pArgs) -> BaseObject* { return new Recurser(pArgs); };
        return nullptr;
    };
}
