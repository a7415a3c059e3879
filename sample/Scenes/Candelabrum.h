#pragma once

class DWPackage;
struct DWLightGrid;

/// A brass candelabrum at the front left of the materials scene. Its stand's geometry names
/// where its five candles go, and which candle and rig goes in each place, as sub-models; its
/// logic reads them and copies the one candle on the disc into the other places with the rig that
/// each asks for, so that the flame that hangs from each wick sits as high as its candle is tall.
/// The flames then catch one after another and flicker, and once all burn the brass takes the
/// candlelight baked about it as well as the lamps'. Needs CandlelightGrid among the scene's light
/// grids.
void AddCandelabrum(DWPackage& package);

/// The candles' light baked about the candelabrum: warm, and stronger nearer the flames.
DWLightGrid CandlelightGrid();
