/* Status texts: dce_error_inq_text turns a status into a readable text,
 * from a message catalogue of the status's facility and component when one
 * can be found, else from the built-in texts of the threads and exception
 * statuses.
 *
 * A catalogue is a file of the system's message-catalogue format (made with
 * gencat, read with catopen/catgets): set 1, message number = the status's
 * message number, named after facility and component ("dcerpc.cat"). It is
 * searched along NLSPATH (elements separated by ";", "@L" standing for the
 * value of LANG and "@N" for the catalogue's name), else as
 * DCEDIR "\bin\" name, else as the bare name in the current directory and
 * then as "/dce/bin/" name. A "\" in a path is read as "/". */
#ifndef RPC_DCE_ERROR_H
#define RPC_DCE_ERROR_H

#include <nl_types.h>

#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* Callers of dce_error_inq_text pass a buffer of at least this many bytes:
 * a message of up to 254 characters, its " (facility / component)" suffix
 * and the terminator. */
#define dce_c_error_string_len 267
typedef unsigned char dce_error_string_t[dce_c_error_string_len];

/* A catalogue path candidate is at most this long (terminator included);
 * longer candidates are skipped. */
#define DCE_MSG_PATH_MAX 256

typedef nl_catd dce_msg_cat_handle_t;
#define DCE_MSG_CAT_NONE ((dce_msg_cat_handle_t)-1)

/* Writes the text of status into text (dce_c_error_string_len bytes) and,
 * when status_out is not null, 0 when a text was produced or -1 when not. */
void dce_error_inq_text(unsigned32 status, unsigned char *text, int *status_out);
/* Opens a catalogue along the search path; DCE_MSG_CAT_NONE when none
 * opens. flag is not used. */
dce_msg_cat_handle_t dce_msg_cat_open(const char *name, int flag);
/* The message's text, or def when the handle is DCE_MSG_CAT_NONE or the
 * catalogue lacks the message. The text is in a buffer of the calling
 * thread, valid until its next call. set is not used (set 1 is read). */
const char *dce_msg_cat_get(dce_msg_cat_handle_t handle, int set, int number, const char *def);
int dce_msg_cat_close(dce_msg_cat_handle_t handle);
/* Expands the next element of a path list into candidate
 * (DCE_MSG_PATH_MAX bytes) and returns the rest of the list, or null after
 * the last element. The candidate is empty when its expansion does not
 * fit. */
const char *dce_msg_cat_next_path(const char *list, char *candidate, const char *name);

/* How catalogues are opened: catopen, unless a test puts a recorder here. */
extern dce_msg_cat_handle_t (*dce_msg_cat_loader)(const char *path);

RPC_END_DECLS

#endif
