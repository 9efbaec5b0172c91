#pragma once

/// The record file tool, argv[0] being "record":
///   record encode DEVICE_ID JSON_TEXT OUT_FILE   writes a record file
///   record decode DEVICE_ID FILE                 prints its JSON text
/// DEVICE_ID is the identifier of the device the file belongs to. Returns 0,
/// or 1 after one error line on stderr. Never changes the file it decodes.
int RunRecordTool(int argc, char** argv);
