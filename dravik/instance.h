/* Running copies of the program, its version record and its build date.
 *
 * The program runs one copy at a time: before it starts the toolkit it
 * counts the running processes whose name matches its own, itself included.
 * Linux keeps the processes in /proc: a process's name is its command name
 * ("comm"), the name the program was started under, cut to 15 characters. */
#ifndef DRAVIK_INSTANCE_H
#define DRAVIK_INSTANCE_H

#include <stddef.h>
#include <stdint.h>

/* {version, release, modification}: {5, 2, 1} in this program. */
struct VersionRecord {
  int32_t version;
  int32_t release;
  int32_t modification;
};

/* {year, month (1 to 12), day}. */
struct BuildDate {
  int32_t year;
  int32_t month;
  int32_t day;
};

/* The number of characters of a program name of length n that a process
 * name must share with it: n for up to 7 characters, n - 2 from 8 on. */
size_t ComparedNameLength(size_t n);

/* Whether a process named processName counts as a copy of the program
 * named programName. Both are upper-cased byte by byte; the first
 * ComparedNameLength bytes of the program name, compared with the process
 * name's bytes including its terminator, must be equal: so a longer process
 * name counts when it begins with them, a shorter one never does. */
bool ProcessNameMatches(const char *programName, const char *processName);

/* The number of running processes named like `name` (the caller included),
 * or -1 when the process list cannot be read. Processes that have ended but
 * not been reaped do not count, nor one that ends while it is looked at. */
int16_t CountProgramInstances(const char *name);
/* The same over the process list at procRoot (a folder laid out as /proc:
 * a folder per process id holding its "stat" file). */
int16_t CountProgramInstancesIn(const char *procRoot, const char *name);

/* Mode 1 stores *record as the program's version record; any other mode
 * copies the program's record into *record. */
void AccessVersionRecord(int32_t mode, VersionRecord *record);

/* The program's build date, from its fixed text "May 12 2016". */
void GetBuildDate(BuildDate *record);
/* Reads a build-date text "month-name day year" (the month an English
 * three-letter name, exact case) into *record; a month name that is not one
 * of them leaves the record's month as it was. */
void ParseBuildDate(const char *text, BuildDate *record);

#endif
