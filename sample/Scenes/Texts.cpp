#include "Scenes/Texts.h"

#include "DiscWriter/DWFontRaster.h"
#include "DiscWriter/DWStringTable.h"

namespace {

/// The texts of one language, in the order of kNames; the voice line has two timed halves.
struct Language {
    Languages_e eLanguage;
    const char16_t* texts[9];
    const char16_t* voice[2];
    const char16_t* title; ///< The title movie's subtitle.
};

const char* const kNames[] = {"Welcome", "CourtyardSign",  "Saved",
                              "Loaded",  "Paused",         "FallenCrates",
                              "DiscOut", "DiscUnreadable", "NotSaved"};

// Placeholders: 0xE008 an integer, 0xE00F with the low byte of the next unit a zero-padded one.
const Language kLanguages[] = {
    {kLanguage_EnglishUS,
     {u"Welcome to Tarrow", u"Tarrow Courtyard\nMind the crates", u"Saved", u"Loaded", u"Paused",
      u"Fallen crates: \xE008", u"The disc is out. Put the Tarrow disc back in to go on.",
      u"The disc cannot be read. Take it out and check it for dirt and scratches.", u"Not saved"},
     {u"Mind the crates,", u"they fall when the ball pushes them."},
     u"Morning comes to Tarrow"},
    {kLanguage_FrenchFrance,
     {u"Bienvenue à Tarrow", u"Cour de Tarrow\nAttention aux caisses", u"Sauvegardé", u"Chargé",
      u"Pause", u"Caisses tombées : \xE008",
      u"Le disque est sorti. Remettez le disque de Tarrow pour continuer.",
      u"Impossible de lire le disque. Sortez-le et vérifiez qu'il n'est ni sale ni rayé.",
      u"Non sauvegardé"},
     {u"Attention aux caisses,", u"elles tombent quand la balle les pousse."},
     u"Le matin se lève sur Tarrow"},
    {kLanguage_German,
     {u"Willkommen in Tarrow", u"Hof von Tarrow\nVorsicht, Kisten", u"Gespeichert", u"Geladen",
      u"Pause", u"Gefallene Kisten: \xE008",
      u"Die Disc ist nicht eingelegt. Lege die Tarrow-Disc wieder ein, um weiterzuspielen.",
      u"Die Disc kann nicht gelesen werden. Nimm sie heraus und prüfe sie auf Schmutz und "
      u"Kratzer.",
      u"Nicht gespeichert"},
     {u"Vorsicht mit den Kisten,", u"sie fallen, wenn der Ball sie schiebt."},
     u"Der Morgen kommt nach Tarrow"},
};

/// The names of the materials scene's materials, in the order of kMaterials, in each language.
const char* const kMaterials[] = {"Added",     "Subtracted", "Masked", "AlphaTested", "LightMapped",
                                  "CelShaded", "Emissive",   "RimLit", "Scrolling",   "GridLit"};
const char16_t* const kMaterialNames[][std::size(kMaterials)] = {
    {u"Added", u"Subtracted", u"Masked", u"Alpha tested", u"Light map", u"Cel shaded", u"Emissive",
     u"Rim light", u"Scrolling", u"Light grid"},
    {u"Ajouté", u"Soustrait", u"Masqué", u"Test alpha", u"Carte de lumière", u"Ombrage cel",
     u"Émissif", u"Contre-jour", u"Défilant", u"Grille de lumière"},
    {u"Addiert", u"Subtrahiert", u"Maskiert", u"Alphatest", u"Lichtkarte", u"Cel-Shading",
     u"Leuchtend", u"Randlicht", u"Laufend", u"Lichtgitter"},
};

/// What each scene shows, named in its top left corner, in the order of kScenes, in each language.
const char* const kScenes[] = {"Courtyard", "Materials", "Effects", "Physics"};
const char16_t* const kCaptions[][std::size(kScenes)] = {
    {u"Courtyard\nAnimation, sound, HUD", u"Materials\nSurfaces, 3D text, HUD",
     u"Effects\nLight, particles, film", u"Physics\nBodies, joints, scripts"},
    {u"Cour\nAnimation, son, HUD", u"Matériaux\nSurfaces, texte 3D, HUD",
     u"Effets\nLumière, particules, film", u"Physique\nCorps, liaisons, scripts"},
    {u"Hof\nAnimation, Ton, HUD", u"Materialien\nFlächen, 3D-Text, HUD",
     u"Effekte\nLicht, Partikel, Film", u"Physik\nKörper, Gelenke, Skripte"},
};

/// Seconds: the voice line's first half, then its second.
constexpr float kVoiceSplit = 1.2f, kVoiceEnd = 3.0f;
/// Seconds of the title movie in which its subtitle shows.
constexpr float kTitleStart = 1.0f, kTitleEnd = 6.5f;

std::vector<DWString> Strings(const Language& language, size_t uiLanguage)
{
    std::vector<DWString> strings;
    for (size_t i = 0; i < std::size(kNames); ++i)
        strings.push_back({kNames[i], {{language.texts[i]}}});
    for (size_t i = 0; i < std::size(kMaterials); ++i)
        strings.push_back(
            {std::string("Material") + kMaterials[i], {{kMaterialNames[uiLanguage][i]}}});
    for (size_t i = 0; i < std::size(kScenes); ++i)
        strings.push_back({std::string("Caption") + kScenes[i], {{kCaptions[uiLanguage][i]}}});
    strings.push_back({"Clock", {{u"\xE00F\x0102:\xE00F\x0102"}}});
    strings.push_back(
        {"VoiceLine",
         {{language.voice[0], 0.0f, kVoiceSplit}, {language.voice[1], kVoiceSplit, kVoiceEnd}}});
    strings.push_back({"TitleLine", {{language.title, kTitleStart, kTitleEnd}}});
    return strings;
}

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
    // The materials scene's labels: the same letters a little smaller, a texel 1/300 m.
    main.Add(DWTextStyle("LabelText", {.font = "SignFont",
                                       .alignment = {kHUDHAlign_Center, kHUDVAlign_Center},
                                       .uiDefaultColor = 0xFF3A2A1A,
                                       .vScale = {640.0f / 300.0f, 480.0f / 300.0f}}));

    std::vector<Languages_e> languages;
    for (const Language& language : kLanguages) {
        main.Add(
            DWStringTable("Texts", Strings(language, languages.size()), 1u << languages.size()));
        languages.push_back(language.eLanguage);
    }
    main.Languages(languages);
}
