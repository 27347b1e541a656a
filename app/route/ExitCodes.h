#pragma once
// The tool's exit codes, as --help lists them; 0 is success.
constexpr int ExitFailed = 1;         // out of memory, or an output not written
constexpr int ExitBadInput = 2;       // bad command line or input file
constexpr int ExitInterrupted = 130;  // Ctrl+C (and, on Windows, Ctrl+Break and closing the console)
