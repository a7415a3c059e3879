#pragma once

class DWDisc;
class DWPackage;

/// Where the almanac's pages lie, on drive L.
inline constexpr const char* kAlmanacFile = "Almanac.txt";

/// The almanac's pages, a loose text file: one saying for each day of the week in each of the
/// courtyard's languages, a line each, as "en 2 Monday's saying": the language's code, the day of
/// the week from 1 (Sunday), then the saying.
void AddAlmanacPages(DWDisc& disc);

/// The courtyard's keepers of time, none of which is seen: the almanac, which tells the date and
/// the saying of the day in the language that C turns to; the hourglass, which slows the game while
/// Z is held; and the departure, which leaves for another program when the command line asks it to.
void AddAlmanac(DWPackage& package);
