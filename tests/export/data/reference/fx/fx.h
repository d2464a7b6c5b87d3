/* A header of the reference check's cases: each name of page.md is
 * declared here, only mentioned here, or kept out of the install. */
#ifndef FX_FX_H
#define FX_FX_H

/* rpc_fx_in_comment is named in this comment only. */
#define rpc_fx_macro 1  // rpc_fx_in_line_comment too; /* opens nothing
typedef struct rpc_fx_record {
  int rpc_fx_field;
} rpc_fx_t;
void rpc_fx_call(int a, int b);
static const char rpc_fx_text[] = "rpc_fx_in_string // /*";
static const char rpc_fx_quote = '"';
int rpc_fx_after_the_literals;

#endif
