#pragma once

#include "Platform/OS/SCSettings.h"

#include <string>
#include <vector>

/// The values are those that the video interface reports.
enum HostTVFormat_e : u8 {
    kHostTVFormat_NTSC = 0,
    kHostTVFormat_PAL = 1,
    kHostTVFormat_MPAL = 2,
    kHostTVFormat_EURGB60 = 5,
};

/// How the stand-in console is set up. The defaults suit a test; the command line has its own.
struct HostOptions {
    std::string discDir;
    u32 uiDiscLatencyMs = 0;    ///< How long each disc read seeks before its transfer.
    u32 uiDiscLatencyFrame = 0; ///< The frame from which that latency holds; 0 from the start.
    std::string storageDir;
    SCLanguage_e eLanguage = kSCLanguage_English;
    bool bWidescreen = false;
    HostTVFormat_e eTVFormat = kHostTVFormat_NTSC;
    bool bHeadless = true;
    bool bVirtualClock = true;
    u32 uiFrames = 0; ///< Frames until the power button is pressed; 0 for never.
    std::string screenshotFile;
    std::string inputFile;
    std::string soundFile; ///< Where the mix is written as WAV; empty for nowhere.
    bool bMute = false;    ///< No audio device; the mix is still made.
    std::string lobbyHost; ///< Where the online services are; empty for where the game says.
    u16 uiLobbyPort = 0;
    bool bLan = false;     ///< Play on the local network: listen beyond loopback.
    u16 uiNetPort = 3078;  ///< This console's game port.
    u16 uiLanPort = 50000; ///< Where hosts on the local network answer searches.

    std::vector<std::string> engineArguments; ///< The program's name, then all that is not ours.
};

/// The options that the console was switched on with; the defaults before that.
[[nodiscard]] const HostOptions& HostGetOptions();

/// Switches the console on, once in a program's life. The caller becomes its main thread.
void HostSwitchOn(const HostOptions& options = {});
