#pragma once

/// Keeps the sound banks. Owned by the engine root. It loads no bank yet.
class ADAudioBankMgr {
public:
    void StartStreamingSamplesParsing() {}
    void UpdateActiveLanguage() {}
    void Terminate() {}
};

inline ADAudioBankMgr* gpAudioBankMgrPtr = nullptr;
