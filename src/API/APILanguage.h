/*
 * Numbers the languages from 1, with regional variants as values of their own and 0 for none.
 */
#pragma once

#include "Platform/Types.h"

enum Languages_e : u32 {
    kLanguage_None,
    kLanguage_Dutch,
    kLanguage_EnglishUK,
    kLanguage_EnglishUS,
    kLanguage_FrenchCanada,
    kLanguage_FrenchFrance,
    kLanguage_German,
    kLanguage_Italian,
    kLanguage_Polish,
    kLanguage_PortugueseBrazil,
    kLanguage_Russian,
    kLanguage_SpanishSpain,
    kLanguage_SpanishUS,
    kLanguage_Swedish,
    kLanguage_Japanese,
    kLanguage_Danish,
    kLanguage_Finnish,
    kLanguage_Norwegian,
    /* 18: it counts kLanguage_None too, so the real languages are 1 to 17. */
    kLanguage_Count,
};
