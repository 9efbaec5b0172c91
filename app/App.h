#pragma once

struct Options;

/// The game process: start-up in a fixed order (device, preference store,
/// saved switches, seed, wall clock, audio, renderer, physics, scenes), the
/// main loop (windowed with real frame times, or headless with a fixed frame
/// time and no sleeping), the script runner, and an orderly shutdown that
/// unloads the scenes so their clean-up and saves run.
namespace App {
/// Runs the game with the command line (argv[0] is the program name).
/// Returns the exit status: 0 done, 2 option or script error, 3 failed
/// expectation.
int Main(int argc, char** argv);
/// Runs the game with parsed options.
int Run(const Options& options);
}  // namespace App
