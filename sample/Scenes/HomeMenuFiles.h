#pragma once

class DWPackage;

/// The HOME menu's files (docs/formats/home-menu.md), in English, French and German, with its
/// sounds, and the object whose logic hands them to the engine.
void AddHomeMenuFiles(DWPackage& package);
