/* Running copies of the program, its version record and its build date.
 *
 * The program runs one copy at a time per user: before it starts the
 * toolkit it counts the running processes of the same real user whose name
 * matches its own, itself included. Linux keeps the processes in /proc: a
 * process's name is its command name ("comm"), the name the program was
 * started under, cut to 15 characters. */
#ifndef DRAVIK_INSTANCE_H
#define DRAVIK_INSTANCE_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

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

/* Whether a process named processName counts as a copy of the program
 * named programName: the names are equal without regard to case (bytes
 * upper-cased one by one), the program's name cut to 15 bytes as the
 * system cuts command names. A longer or shorter name never
 * counts: a launcher script "dravik.sh" is not a copy of "dravik". */
bool ProcessNameMatches(const char *programName, const char *processName);

/* The number of running processes of the calling user (same real user id)
 * named like `name` (the caller included), or -1 when the process list
 * cannot be read. Processes that have ended but not been reaped do not
 * count, nor one that ends while it is looked at. */
int16_t CountProgramInstances(const char *name);
/* The same over the process list at procRoot (a folder laid out as /proc:
 * a folder per process id holding its "stat" and "status" files), counting
 * the processes whose real user id is `user`. */
int16_t CountProgramInstancesIn(const char *procRoot, const char *name, uid_t user);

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
