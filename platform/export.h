/* Linkage of the platform layer's functions.
 *
 * Every function the layer offers has C linkage and default visibility, as a
 * system library's would; the layer's own helpers stay hidden. */
#ifndef PLATFORM_EXPORT_H
#define PLATFORM_EXPORT_H

#ifdef __cplusplus
#define PLATFORM_EXTERN_C extern "C"
#else
#define PLATFORM_EXTERN_C
#endif

#define WINAPI
#define CALLBACK
#define APIENTRY
#define WINAPIV
#define PLATFORM_API PLATFORM_EXTERN_C __attribute__((visibility("default")))

#endif
