// skivcrop --batch's list of targets, read from a file or standard input
// (--files-from); the options are read by cli/CommandLine.h.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// Appends one path a record: a line (a carriage return before its line break and
// empty lines dropped), or with bNull a name ended by a NUL byte, as find -print0
// writes them. False with strError (which names the record) when a line holds a
// NUL byte (NUL-separated names read as lines would make one target of many), a
// NUL-separated name is empty, a record is longer than the longest path, or the
// list cannot be read to its end.
bool ReadTargetList(std::FILE* pFile, bool bNull, std::vector<std::string>& paths, std::string& strError);
