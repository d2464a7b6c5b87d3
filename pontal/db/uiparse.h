/* The toolkit's one tokenizer for its text files (resource, string and
 * look-and-feel preference files), and the byte-order readers of the binary
 * formats.
 *
 * The tokenizer holds one file for the whole process: a reader opens it
 * (kind -1), takes tokens until kind -9999, and releases it (kind -2) before
 * any other file is opened. Every text output a caller passes must hold at
 * least UIP_PARSE_TOKEN_SIZE bytes: a longer token is cut to
 * UIP_PARSE_TOKEN_SIZE - 1 characters (the scan still runs to its end). */
#ifndef PONTAL_DB_UIPARSE_H
#define PONTAL_DB_UIPARSE_H

#include <stdint.h>

#include "pontal/export.h"
#include "pontal/uientdb.h"

#define UIP_PARSE_TOKEN_SIZE 1024

/* Requests passed in *kind. */
#define UIP_PARSE_OPEN (-1)
#define UIP_PARSE_RELEASE (-2)
#define UIP_PARSE_REWIND (-3)

/* Results of an open request. */
#define UIP_PARSE_NOT_OPENED 4
#define UIP_PARSE_OPENED 5

/* Token kinds. */
#define UIP_TOK_KEY 1         /* word or string ended by '=' */
#define UIP_TOK_END 2         /* word or string ended by ';' */
#define UIP_TOK_WORD 3        /* ended by ',' or a blank; a lone ',' */
#define UIP_TOK_LBRACE 4
#define UIP_TOK_RBRACE 5
#define UIP_TOK_LPAREN 6
#define UIP_TOK_RPAREN 7      /* a lone ')', or a word or string ended by ')' */
#define UIP_TOK_HEADER 8      /* ";;" */
#define UIP_TOK_LBRACKET 9
#define UIP_TOK_LIST_END 10   /* a word ended by ']' */
#define UIP_TOK_COMMENT 11
#define UIP_TOK_EQ 12
#define UIP_TOK_NE 13
#define UIP_TOK_AND 14
#define UIP_TOK_OR 15
#define UIP_TOK_LINE 16       /* word ended by a line break; every word in expression mode */
#define UIP_TOK_ASSIGN 17     /* expression mode */
#define UIP_TOK_STRING 18     /* expression mode */
#define UIP_TOK_SEMICOLON 19  /* expression mode */
#define UIP_TOK_EOF (-9999)

PONTAL_BEGIN_DECLS
/* 1 while the preferences reader wants operators and statement ends as
 * tokens of their own; 0 for every other reader. */
extern int32_t UIP_ParseExpressionMode;
PONTAL_END_DECLS

#ifdef __cplusplus
#include <cstddef>

/* Holds size bytes of text as an open request holds a file's bytes (in
 * place of a file, for the readers over a buffer); the held text is taken
 * and released as a file's is. UIP_PARSE_OPENED or UIP_PARSE_NOT_OPENED. */
int32_t UIP_ParseOpenBuffer(const char *data, size_t size);

/* The outputs of the tokenizer for a reader that walks the held file:
 * open() takes the file (its result is UIP_PARSE_OPENED or
 * UIP_PARSE_NOT_OPENED), next() reads a token and gives its kind,
 * release() lets the file go. */
struct ParseTokens {
  char upper[UIP_PARSE_TOKEN_SIZE];
  char token[UIP_PARSE_TOKEN_SIZE];
  char *start = nullptr;
  int32_t length = 0;
  int32_t kind = 0;
  int32_t number = 0;

  int32_t request(const char *path, int32_t what) {
    kind = what;
    UIP_Parse(path, upper, token, &start, &length, &kind, &number);
    return kind;
  }
  int32_t open(const char *path) { return request(path, UIP_PARSE_OPEN); }
  int32_t open(const char *data, size_t size) { return kind = UIP_ParseOpenBuffer(data, size); }
  int32_t next() { return request(nullptr, 0); }
  void release() { request(nullptr, UIP_PARSE_RELEASE); }
};
#endif

#endif
