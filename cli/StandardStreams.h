// Standard input, output and error as the process finds them at start-up.
// One body per platform: StandardStreams_posix.cpp, StandardStreams_win.cpp.
#pragma once

// Gives each of standard input, output and error that the caller closed
// (skivcrop ... >&-) the null device. Natively a closed descriptor is the first
// one the next open() returns, so a worker's temporary file would become standard
// output and get the log written into it.
void OpenClosedStandardStreams();
