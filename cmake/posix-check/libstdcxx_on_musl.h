// What Debian's libstdc++ headers, made for glibc, take from glibc's own headers, given on
// top of musl's C headers for the strict POSIX compile check (.ci/run), which compiles the
// program's sources only, never links them. Nothing here is for the program's code: each
// name below is used only inside libstdc++'s headers.
#pragma once

// The glibc version test of libstdc++'s os_defines.h: no glibc.
#define __GLIBC_PREREQ(major, minor) 0

#include <locale.h>
#include <pthread.h>
#include <time.h>

// The "gnu" locale model's C locale type.
typedef locale_t __locale_t;

// glibc's ctype mask bits (little-endian layout), which ctype_base.h names.
enum {
  _ISupper = 1 << 8,
  _ISlower = 1 << 9,
  _ISalpha = 1 << 10,
  _ISdigit = 1 << 11,
  _ISxdigit = 1 << 12,
  _ISspace = 1 << 13,
  _ISprint = 1 << 14,
  _ISgraph = 1 << 15,
  _ISblank = 1 << 0,
  _IScntrl = 1 << 1,
  _ISpunct = 1 << 2,
  _ISalnum = 1 << 3
};

// Declared for std_mutex.h and atomic_wait.h, which glibc's libstdc++ build lets use them.
extern "C" int pthread_cond_clockwait(pthread_cond_t*, pthread_mutex_t*, clockid_t,
                                      const struct timespec*);
extern "C" long syscall(long, ...);
