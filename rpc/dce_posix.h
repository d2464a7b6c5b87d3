/* The few POSIX and BSD style routines the runtime offers that the system
 * does not have. The system's own getpid, fsync, rename (atomic: an existing
 * file of the new name is replaced, or kept when the move fails), unsetenv,
 * flock, ftruncate, bcopy and bzero serve as they are. */
#ifndef RPC_DCE_POSIX_H
#define RPC_DCE_POSIX_H

#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* Sets the environment entry prefix + value (the prefix carries the
 * variable's name and "="); the joined text stays allocated, as the
 * environment keeps it. putenv's result, or -1 when no memory. */
int putenv_concat(const char *prefix, const char *value);
/* Fills one static 10-byte record shared by all callers: the two bytes,
 * then name cut or zero-filled to 8 characters (not terminated when it has
 * 8 or more). Returns the record. */
unsigned char *make_name_record(const char *name, unsigned char first, unsigned char second);
/* 1 when the caller counts as an administrator (effective user 0), else 0. */
int token_in_administrators(void);
/* 0 when the caller is privileged, else -1. */
int check_admin_privilege(void);

RPC_END_DECLS

#endif
