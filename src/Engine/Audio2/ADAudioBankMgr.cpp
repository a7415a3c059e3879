#include "Engine/Audio2/ADAudioBankMgr.h"

#include "Engine/Streaming/STStreamMgr.h"

void ADAudioBankMgr::StartStreamingSamplesParsing()
{
    gpStreamMgrPtr->muiStreamMgrLoadedFlags |=
        kStreamMgrFlag_StreamsFileParsed | kStreamMgrFlag_StreamsParsingEnded;
}
