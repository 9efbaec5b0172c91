#pragma once
// The benchmark's chart: each phase's frame times, drawn with cairo.
#include <string>
#include <vector>

namespace bench {

struct ChartPhase {
    std::string name;
    std::vector<double> sim, draw, floor;  ///< microseconds per frame
};

/// A PNG of one row per phase: the simulation and the drawing of every frame
/// as a strip of bars over the frames, the floor's median as a line. False
/// when the file cannot be written.
bool DrawChart(const std::vector<ChartPhase>& phases, const std::string& pngPath);

}  // namespace bench
