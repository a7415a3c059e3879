/*
 * Puts the sayings on the disc as one text file and, separately, adds three logics and the objects
 * that carry them to a package. The two halves share no state: the text goes to the disc under
 * kAlmanacFile, not into the package, and neither function calls the other.
 */
#include "Scenes/Almanac.h"

#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGameObj.h"

#include <string>

namespace {

/// Sunday first, as the console's clock counts the days of the week.
constexpr const char* kPages[] = {
    "en 1 Sunday: the fountain rests for no one.",
    "en 2 Monday: a crate knocked down early is a crate that stays down.",
    "en 3 Tuesday: the ball rolls best where the flagstones are dry.",
    "en 4 Wednesday: halfway through the week, halfway round the yard.",
    "en 5 Thursday: the lantern is lit long before it is needed.",
    "en 6 Friday: the garden gate opens for those who look for it.",
    "en 7 Saturday: save the game before the crows come.",
    "fr 1 Dimanche : la fontaine ne se repose pour personne.",
    "fr 2 Lundi : une caisse tombée tôt reste à terre.",
    "fr 3 Mardi : la balle roule mieux sur les dalles sèches.",
    "fr 4 Mercredi : à mi-semaine, à mi-chemin de la cour.",
    "fr 5 Jeudi : la lanterne s'allume bien avant la nuit.",
    "fr 6 Vendredi : la porte du jardin s'ouvre à qui la cherche.",
    "fr 7 Samedi : sauvegardez avant que les corbeaux arrivent.",
    "de 1 Sonntag: Der Brunnen ruht für niemanden.",
    "de 2 Montag: Eine früh gefallene Kiste bleibt liegen.",
    "de 3 Dienstag: Auf trockenen Platten rollt der Ball am besten.",
    "de 4 Mittwoch: Halbe Woche, halber Weg um den Hof.",
    "de 5 Donnerstag: Die Laterne brennt lange vor der Nacht.",
    "de 6 Freitag: Das Gartentor öffnet sich dem, der es sucht.",
    "de 7 Samstag: Speichere, bevor die Krähen kommen.",
};

} // namespace

void AddAlmanacPages(DWDisc& disc)
{
    std::string text;
    // Every saying gets its newline, the last one too, so the text is 21 complete lines.
    for (const char* pszPage : kPages)
        text.append(pszPage).push_back('\n');
    // The size counts bytes, not letters, so accented letters are written whole; the string's
    // closing null stays out of the file.
    disc.AddFile(kAlmanacFile, {reinterpret_cast<const u8*>(text.data()), text.size()});
}

void AddAlmanac(DWPackage& package)
{
    // One string names the logic code, the object and the object's entry for that logic, which is
    // what ties the three together.
    for (const char* pszName : {"Almanac", "Hourglass", "Departure"}) {
        package.Add(DWLogicCode(pszName));
        package.Add(DWGameObj{.name = pszName, .logics = {{pszName}}}.Resource());
    }
}
