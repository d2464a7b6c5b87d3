/* Linkage of the toolkit's interface.
 *
 * A function marked PONTAL_API is part of the library's interface: C linkage
 * and default visibility, so a C program or dlsym finds it by name. Everything
 * else in the library is hidden. */
#ifndef PONTAL_EXPORT_H
#define PONTAL_EXPORT_H

#ifdef __cplusplus
#define PONTAL_EXTERN_C extern "C"
#define PONTAL_BEGIN_DECLS extern "C" {
#define PONTAL_END_DECLS }
#else
#define PONTAL_EXTERN_C
#define PONTAL_BEGIN_DECLS
#define PONTAL_END_DECLS
#endif

#define PONTAL_API PONTAL_EXTERN_C __attribute__((visibility("default")))

#endif
