#include "Platform/OS/SCSettings.h"

#include "Platform/Host/HostOptions.h"

SCLanguage_e SCGetLanguage()
{
    return HostGetOptions().eLanguage;
}

SCAspectRatio_e SCGetAspectRatio()
{
    return HostGetOptions().bWidescreen ? kSCAspectRatio_16x9 : kSCAspectRatio_4x3;
}

SCSoundMode_e SCGetSoundMode()
{
    return kSCSoundMode_Stereo;
}

u8 SCGetProgressiveMode()
{
    // A monitor shows whole frames, but the console has no progressive mode at 50 Hz.
    return HostGetOptions().eTVFormat != kHostTVFormat_PAL;
}

u8 SCGetEuRgb60Mode()
{
    return HostGetOptions().eTVFormat == kHostTVFormat_EURGB60;
}
