#pragma once

#include "Platform/Types.h"

/// Conditions of the disc drive. Of these, the logic hears of FatalError, NoDisk, WrongDisk and
/// Retry.
enum IOErrorCodes_e : u32 {
    kIOErrorCode_NoError,
    kIOErrorCode_FatalError,
    kIOErrorCode_Busy,
    kIOErrorCode_NoDisk,
    kIOErrorCode_WrongDisk,
    kIOErrorCode_MotorSpeed,
    kIOErrorCode_Pausing,
    kIOErrorCode_Retry,
    kIOErrorCode_Dirty,
    kIOErrorCode_WrongMedia,
    kIOErrorCode_Count,
};

struct IOError_MsgData {
    IOErrorCodes_e uiErrorCode;
};
