#pragma once

#include "Platform/Types.h"

class BUStream;
class GLLogicInstance;
class GOGameObj;
class LDChunk;
struct BaseArgs;

/// A view of all the logic instances of one game object, which stores only the first. Each
/// operation goes to every instance in turn; a chain may be empty.
class GLLogicChain {
public:
    explicit GLLogicChain(GLLogicInstance* pFirst = nullptr) : mpFirst(pFirst) {}

    [[nodiscard]] GLLogicInstance* GetFirst() const { return mpFirst; }

    /// Appends the instance that a logic-instance chunk describes.
    bool Load(LDChunk& chunk, BUStream& stream, GOGameObj* pOwner);

    /// New, unconstructed instances of the same classes.
    [[nodiscard]] GLLogicChain Copy(GOGameObj* pOwner) const;

    /// Builds the logic objects, from their own arguments unless others are given.
    void Construct(const BaseArgs* pArgs = nullptr) const;
    void Init() const;
    void PostInit() const;

    /// The owner enters or leaves the world: updates start or stop, and the logic is told. The
    /// flags are the owner's; unless they have 0x1, leaving exits the states, and coming back
    /// enters them again.
    void Activate(u32 uiFlags) const;
    void Deactivate(u32 uiFlags) const;

    /// The owner was killed: no state function runs any more. Messages still arrive.
    void StopUpdating() const;

    /// Returns the last answer that is not zero.
    u32 SendMessage(u32 uiMessage, void* pData) const;

    /// Exits the states and destroys the logic objects.
    void Terminate() const;

    /// Terminates and frees the instances, and leaves the chain empty.
    void Destroy();

private:
    GLLogicInstance* mpFirst;
};
