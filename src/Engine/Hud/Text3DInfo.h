#pragma once

#include "BaseUtils/Containers/BUDoubleList.h"

/// A text that is drawn on a material. It holds no string yet.
struct Text3DInfo : BUDoubleListNode<Text3DInfo> {};
