#include "Scenes/Texts.h"

#include "DiscWriter/DWFontRaster.h"
#include "DiscWriter/DWStringTable.h"

namespace {

/// Each string's sub-strings in one language.
struct Language {
    Languages_e eLanguage;
    std::vector<DWString> strings;
};

// Placeholders: 0xE008 an integer, 0xE00F with the low byte of the next unit a zero-padded one.
const Language kLanguages[] = {
    {kLanguage_EnglishUS,
     {{"Welcome", {{u"Welcome to Tarrow"}}},
      {"CourtyardSign", {{u"Tarrow Courtyard\nMind the crates"}}},
      {"Saved", {{u"Saved"}}},
      {"Loaded", {{u"Loaded"}}},
      {"Paused", {{u"Paused"}}},
      {"FallenCrates", {{u"Fallen crates: \xE008"}}},
      {"Clock", {{u"\xE00F\x0002:\xE00F\x0002"}}},
      {"VoiceLine",
       {{u"Mind the crates,", 0.0f, 1.2f},
        {u"they fall when the ball pushes them.", 1.2f, 3.0f}}}}},
    {kLanguage_FrenchFrance,
     {{"Welcome", {{u"Bienvenue à Tarrow"}}},
      {"CourtyardSign", {{u"Cour de Tarrow\nAttention aux caisses"}}},
      {"Saved", {{u"Sauvegardé"}}},
      {"Loaded", {{u"Chargé"}}},
      {"Paused", {{u"Pause"}}},
      {"FallenCrates", {{u"Caisses tombées : \xE008"}}},
      {"Clock", {{u"\xE00F\x0002:\xE00F\x0002"}}},
      {"VoiceLine",
       {{u"Attention aux caisses,", 0.0f, 1.2f},
        {u"elles tombent quand la balle les pousse.", 1.2f, 3.0f}}}}},
    {kLanguage_German,
     {{"Welcome", {{u"Willkommen in Tarrow"}}},
      {"CourtyardSign", {{u"Hof von Tarrow\nVorsicht, Kisten"}}},
      {"Saved", {{u"Gespeichert"}}},
      {"Loaded", {{u"Geladen"}}},
      {"Paused", {{u"Pause"}}},
      {"FallenCrates", {{u"Gefallene Kisten: \xE008"}}},
      {"Clock", {{u"\xE00F\x0002:\xE00F\x0002"}}},
      {"VoiceLine",
       {{u"Vorsicht mit den Kisten,", 0.0f, 1.2f},
        {u"sie fallen, wenn der Ball sie schiebt.", 1.2f, 3.0f}}}}},
};

/// Latin-1 is enough for the sample's three languages.
const std::vector<std::pair<char16_t, char16_t>> kCharacters = {{0x20, 0x7E}, {0xA0, 0xFF}};

void AddFont(DWPackage& main, const std::string& name, const char* pszFile, u32 uiPixelHeight)
{
    const DWRasterFont font = DWRasteriseFont(
        name, {.file = pszFile, .uiPixelHeight = uiPixelHeight, .ranges = kCharacters});
    for (const DWResource& texture : font.textures)
        main.Add(texture);
    main.Add(font.font);
}

} // namespace

void AddTexts(DWPackage& main)
{
    AddFont(main, "Sans", kDWSansFont, 24);
    AddFont(main, "SansBold", kDWSansBoldFont, 28);
    // The sign is seen large, and from near.
    AddFont(main, "SignFont", kDWSansBoldFont, 48);
    main.Add(DWTextStyle("HudText", {.font = "Sans",
                                     .vShadowOffset = {1.0f, 1.0f}, // Pixels.
                                     .uiShadowColor = 0xC0000000}));
    main.Add(DWTextStyle("Subtitle", {.font = "SansBold",
                                      .alignment = {kHUDHAlign_Center, kHUDVAlign_Bottom},
                                      .uiDefaultColor = 0xFFFFF0C0,
                                      .vShadowOffset = {2.0f, 2.0f},
                                      .uiShadowColor = 0xFF000000}));
    // On the sign, text is laid out in metres, and the font's sizes are fractions of a 640 × 480
    // screen: these scales make a texel 1/220 m each way.
    main.Add(DWTextStyle("SignText", {.font = "SignFont",
                                      .alignment = {kHUDHAlign_Center, kHUDVAlign_Center},
                                      .uiDefaultColor = 0xFF3A2A1A,
                                      .vScale = {640.0f / 220.0f, 480.0f / 220.0f}}));

    std::vector<Languages_e> languages;
    for (const Language& language : kLanguages) {
        main.Add(DWStringTable("Texts", language.strings, 1u << languages.size()));
        languages.push_back(language.eLanguage);
    }
    main.Languages(languages);
}
