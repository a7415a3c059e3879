#pragma once

#include "BaseUtils/Containers/BUDoubleList.h"
#include "Platform/Types.h"

/// A message on its way to the logic. It carries nothing yet.
class GLPostedMessage : public BUDoubleListNode<GLPostedMessage> {
public:
    virtual ~GLPostedMessage() = default;
};

class GLPostedDelayedMessage : public GLPostedMessage {
public:
    u32 muiFrameCount = 0;       ///< The frame in which it is due.
    u32 muiEngineFrameCount = 0; ///< The frame in which it was posted.
};
