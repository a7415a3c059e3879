#pragma once

#include "Platform/Types.h"

class BUStream;

/// What comes with a streamed sound beside its samples. The sizes are in bytes.
struct CMExtraHeader {
    u32 uiFileCRC;
    u32 uiAnimCRC; ///< The speaker's animation; all ones for none.
    u32 uiDataExtraHeaderSize;
    u32 uiSubtitleDataSize;
    u32 uiPhonemeDataSize;
};

/// Keeps the sound banks. Owned by the engine root. It loads no bank yet.
class ADAudioBankMgr {
public:
    /// With no streamed sounds to parse, it only tells the packages that they need not wait.
    void StartStreamingSamplesParsing();
    void PostLoadStreamedFilesHeader(u32 /*uiPackageID*/) {}
    void LoadExtraHeaderInfos(const CMExtraHeader&, BUStream&, u32 /*uiPackageID*/) {}
    void UpdateActiveLanguage() {}
    void Terminate() {}
};

inline ADAudioBankMgr* gpAudioBankMgrPtr = nullptr;
