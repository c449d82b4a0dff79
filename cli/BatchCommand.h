// skivcrop --batch: the batch run of the window program for scripts. The command
// line becomes the run's request; the run prints its log in the order of the
// targets whatever the number of workers.
#pragma once

class CProgramArguments;

// The whole command: exit status 0 (every target saved or skipped on purpose),
// 1 (a file failed to load or save), 2 (cancelled or interrupted), 64 (usage).
int RunBatchCommand(CProgramArguments& args);
