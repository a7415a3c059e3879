#pragma once

#include "Platform/Types.h"

/// Keeps the sound banks. Owned by the engine root. It loads no bank yet.
class ADAudioBankMgr {
public:
    /// With no streamed sounds to parse, it only tells the packages that they need not wait.
    void StartStreamingSamplesParsing();
    void PostLoadStreamedFilesHeader(u32 /*uiPackageID*/) {}
    void UpdateActiveLanguage() {}
    void Terminate() {}
};

inline ADAudioBankMgr* gpAudioBankMgrPtr = nullptr;
