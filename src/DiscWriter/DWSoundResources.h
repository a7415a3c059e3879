#pragma once

// Writers of the resources that carry sound: banks with their events, and media files.

#include "DiscWriter/DWPackage.h"
#include "Engine/Resources/RZAudioEvent.h"
#include "Engine/Resources/RZAudioSample.h"

struct DWBankEvent {
    std::string name;
    RZAudioEventFlags_e uiFlags{};
    float fMaxDistance = 0.0f;             ///< 0 for no limit.
    std::string bus = {};                  ///< Named by its CRC; none for the master bus.
    std::vector<std::string> samples = {}; ///< The media it plays, by name.
};

struct DWBankHeader {
    u16 uiVersion = 7;             ///< Before 7 the Doppler settings are left out.
    u32 uiDopplerCRC = 0xFFFFFFFF; ///< The game parameter of Doppler pitch; all ones keeps it.
    float fReverbFactor = 1.0f;
    float fDopplerDistanceThreshold = 1.0f;
    float fDopplerUpdatePeriod = 0.25f; ///< Seconds.
    float fMaxDistanceFactor = 1.0f;
};

/// A bank resource: its events, then the kit's image of the bank, when it has one.
DWResource DWSoundBankResource(const std::string& name, const std::vector<DWBankEvent>& events,
                               std::span<const u8> image, const DWBankHeader& header = {});

struct DWMediaHeader {
    std::string bank = {}; ///< The bank it belongs to.
    CMWwiseMediaFlags_e uiFlags{};
};

/// A media resource whose second stage holds the file; an empty file makes it streamed.
DWResource DWSoundMediaResource(const std::string& name, std::span<const u8> file,
                                const DWMediaHeader& header = {});
