#include "Scenes/SampleDisc.h"

#include "DiscWriter/DWStringTable.h"

namespace {

void AddWelcome(DWPackage& package)
{
    const std::pair<Languages_e, std::u16string> texts[] = {
        {kLanguage_EnglishUS, u"Welcome to Tarrow"},
        {kLanguage_FrenchFrance, u"Bienvenue à Tarrow"},
        {kLanguage_German, u"Willkommen in Tarrow"},
    };
    std::vector<Languages_e> languages;
    for (const auto& [eLanguage, text] : texts) {
        package.Add(DWStringTable("Texts", {{"Welcome", {{text}}}}, 1u << languages.size()));
        languages.push_back(eLanguage);
    }
    package.Languages(languages);
}

} // namespace

DWDisc MakeSampleDisc()
{
    DWDisc disc;
    AddWelcome(disc.Main());
    disc.AddPackage({.uiID = kSamplePackage_Common, .name = "Common"});
    disc.AddPackage({.uiID = kSamplePackage_Level,
                     .name = "Level",
                     .dependencies = {kSamplePackage_Common},
                     .bCompress = true});
    return disc;
}
