#pragma once

/// The notification command, argv[0] being "notify":
///   notify [--data-dir DIR] [--now YYYY-MM-DDTHH:MM:SS]
/// Shows the pending notifications of the data folder that are due on the
/// local wall clock (or at --now) through the desktop's notification
/// service, and forgets those shown. With no service running it logs one
/// line and keeps them for the next run. Returns 0, or 2 after one error
/// line for a bad command line.
int RunNotifyTool(int argc, char** argv);
