#pragma once
// The track chart of a battle, drawn with cairo: the coastlines and shoals, each ship's track
// with its name and minute marks, where ships sank, were wrecked or ran aground, the torpedo
// spreads, the salvos that hit, a scale bar in nautical miles and a north arrow. Each side has
// its own shade and its own mark, so that the chart still reads when printed in grey.

#include <cstdio>
#include <string>
#include <utility>

#include "report/battle_record.h"

namespace kv {

inline constexpr int CHART_WIDTH = 1200;
inline constexpr int CHART_HEIGHT = 900;

// Where the point (x, y) of the sea, in nautical miles, lies on the chart, in pixels.
std::pair<double, double> chartPosition(const BattleRecord& b, float x, float y);

// Makes a new file at `path` to write a report's part into: a file or link already there is
// removed (a link's target is never touched) and the file is created exclusively, so that
// nothing is written through a link planted under that name. Null and a reason on a fault.
std::FILE* createReportFile(const std::string& path, std::string& error);

// Writes the chart as SVG to `svgPath` and as PNG to `pngPath` (each made by
// createReportFile); false and a reason on a fault.
bool writeTrackChart(const BattleRecord& b, const std::string& svgPath, const std::string& pngPath,
                     std::string& error);

}  // namespace kv
