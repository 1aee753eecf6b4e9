/* A library preloaded into a program under test (LD_PRELOAD) that counts the
 * program's calls of the C library's file functions and, at the Nth counted
 * call, fails it with an errno, shortens its transfer or kills the program.
 *
 * Set by the environment:
 *   VIDMEND_FAULT_FUNCTIONS  comma-separated names to count ("read,pread");
 *                            unset or empty: every function below
 *   VIDMEND_FAULT_AT         the counted call (from 1) to act on; unset: none
 *   VIDMEND_FAULT_ACTION     an errno name (EIO, ENOSPC, EACCES, EINTR, EFBIG,
 *                            ...), "short" (a read or write of fewer bytes;
 *                            no other function changes with it) or
 *                            "kill" (SIGKILL before the call is made) or
 *                            "swap" (before a call that names a path, the
 *                            file VIDMEND_FAULT_SWAP_IN is renamed to that
 *                            path: another file put in place meanwhile)
 *   VIDMEND_FAULT_ONWARD     when set, every counted call from the Nth on is
 *                            acted on, as by a failure that lasts
 *   VIDMEND_FAULT_TRACE      a file that gets one line per counted call:
 *                            "N function argument", the argument a path (an
 *                            open that makes a file adds "(create)" or
 *                            "(unnamed)") or "fd=N"; its line count is the
 *                            number of calls a run made, even a killed one
 *   VIDMEND_FAULT_NO_TMPFILE when set, every open with O_TMPFILE fails with
 *                            EOPNOTSUPP, as on file systems without it
 *   VIDMEND_FAULT_SKIP_FLUSH when set, fsync and fdatasync do nothing and
 *                            report success, as a disk that lies about its
 *                            cache does: the power-cut walk must catch it
 *
 * Only calls that go through the dynamic linker are seen: the program's own
 * and those of other libraries, not the C library's calls of itself (the
 * writes of fflush, the opens of fopen). A sanitizer's interceptors sit after
 * this library and still see every call it passes on. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

enum Action { kNone, kFail, kShort, kKill, kSwap };

static struct {
  int ready;
  long at;
  enum Action action;
  int error;
  char functions[1024]; /* ",read,write," or empty for all */
  int traceFd;
  int noTmpfile;
  int onward;
  int skipFlush;
  char swapIn[1024];
  atomic_long count;
} config = {.traceFd = -1};

struct ErrorName {
  const char* name;
  int value;
};

static const struct ErrorName kErrors[] = {
    {"EIO", EIO},         {"ENOSPC", ENOSPC}, {"EACCES", EACCES},   {"EPERM", EPERM},
    {"EINTR", EINTR},     {"EFBIG", EFBIG},   {"EROFS", EROFS},     {"ENOENT", ENOENT},
    {"ENOMEM", ENOMEM},   {"EDQUOT", EDQUOT}, {"ENOTDIR", ENOTDIR}, {"EEXIST", EEXIST},
    {"ENAMETOOLONG", ENAMETOOLONG}, {"EOPNOTSUPP", EOPNOTSUPP}, {"ENOLCK", ENOLCK},
    {"EAGAIN", EAGAIN},   {"EBADF", EBADF},   {"EINVAL", EINVAL},   {"ESTALE", ESTALE},
};

static void* Next(const char* name) { return dlsym(RTLD_NEXT, name); }

static void Configure(void) {
  const char* functions = getenv("VIDMEND_FAULT_FUNCTIONS");
  if (functions != NULL && functions[0] != '\0') {
    snprintf(config.functions, sizeof config.functions, ",%s,", functions);
  }
  const char* at = getenv("VIDMEND_FAULT_AT");
  const char* action = getenv("VIDMEND_FAULT_ACTION");
  if (at != NULL && action != NULL) {
    config.at = strtol(at, NULL, 10);
    if (strcmp(action, "kill") == 0) {
      config.action = kKill;
    } else if (strcmp(action, "short") == 0) {
      config.action = kShort;
    } else if (strcmp(action, "swap") == 0 && getenv("VIDMEND_FAULT_SWAP_IN") != NULL) {
      config.action = kSwap;
      snprintf(config.swapIn, sizeof config.swapIn, "%s", getenv("VIDMEND_FAULT_SWAP_IN"));
    } else {
      for (size_t i = 0; i < sizeof kErrors / sizeof kErrors[0]; ++i) {
        if (strcmp(action, kErrors[i].name) == 0) {
          config.action = kFail;
          config.error = kErrors[i].value;
        }
      }
      if (config.action == kNone) {
        fprintf(stderr, "fault injector: unknown action %s\n", action);
        abort();
      }
    }
  }
  const char* trace = getenv("VIDMEND_FAULT_TRACE");
  if (trace != NULL) {
    int (*realOpen)(const char*, int, ...) = Next("open");
    config.traceFd = realOpen(trace, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  }
  config.noTmpfile = getenv("VIDMEND_FAULT_NO_TMPFILE") != NULL;
  config.onward = getenv("VIDMEND_FAULT_ONWARD") != NULL;
  config.skipFlush = getenv("VIDMEND_FAULT_SKIP_FLUSH") != NULL;
  config.ready = 1;
}

__attribute__((constructor)) static void Start(void) { Configure(); }

static int Counted(const char* name) {
  if (config.functions[0] == '\0') return 1;
  char key[64];
  snprintf(key, sizeof key, ",%s,", name);
  return strstr(config.functions, key) != NULL;
}

static void Trace(long n, const char* name, const char* argument) {
  if (config.traceFd < 0) return;
  char line[512];
  const int length = snprintf(line, sizeof line, "%ld %s %s\n", n, name, argument);
  static ssize_t (*realWrite)(int, const void*, size_t);
  if (realWrite == NULL) realWrite = Next("write");
  if (length > 0) realWrite(config.traceFd, line, (size_t)length < sizeof line ? (size_t)length : sizeof line - 1);
}

/* What to do at this call of name; argument describes it in the trace. */
static enum Action Decide(const char* name, const char* argument) {
  if (!config.ready) Configure();
  if (!Counted(name)) return kNone;
  const long n = atomic_fetch_add(&config.count, 1) + 1;
  Trace(n, name, argument);
  if (n != config.at && !(config.onward && config.at > 0 && n > config.at)) return kNone;
  if (config.action == kKill) {
    kill(getpid(), SIGKILL);
  }
  return config.action;
}

static const char* FdText(int fd, char* text, size_t size) {
  snprintf(text, size, "fd=%d", fd);
  return text;
}

/* A transfer cut short, never to nothing and never on a block boundary. */
static size_t Shortened(size_t count) { return count > 2 ? count / 2 - 1 : count; }

#define FAIL_WITH(value)      \
  do {                        \
    errno = config.error;     \
    return value;             \
  } while (0)

/* Puts the file to swap in at path, where path names a file. */
static void SwapInto(const char* path) {
  static int (*realRename)(const char*, const char*);
  if (realRename == NULL) realRename = Next("rename");
  if (strchr(path, '/') != NULL) realRename(config.swapIn, path);
}

/* Functions that name a path and return an int. */
#define PATH_CALL(name, params, args, path)                                    \
  int name params {                                                            \
    static int(*real) params;                                                  \
    if (real == NULL) real = Next(#name);                                      \
    const enum Action action = Decide(#name, path);                            \
    if (action == kFail) FAIL_WITH(-1);                                        \
    if (action == kSwap) SwapInto(path);                                       \
    return real args;                                                          \
  }

/* Functions of a descriptor that return an int. */
#define FD_CALL(name, params, args, fd)                                        \
  int name params {                                                            \
    static int(*real) params;                                                  \
    if (real == NULL) real = Next(#name);                                      \
    char text[32];                                                             \
    if (Decide(#name, FdText(fd, text, sizeof text)) == kFail) FAIL_WITH(-1);  \
    return real args;                                                          \
  }

/* The path of an open, marked where the open makes a file. */
static const char* OpenText(const char* path, int flags, char* text, size_t size) {
  const char* mark = (flags & O_TMPFILE) == O_TMPFILE ? " (unnamed)"
                     : (flags & O_CREAT) != 0         ? " (create)"
                                                      : "";
  snprintf(text, size, "%s%s", path, mark);
  return text;
}

static mode_t ModeOf(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

static int RefusedTmpfile(int flags) {
  return config.noTmpfile && (flags & O_TMPFILE) == O_TMPFILE;
}

/* Before the real open: -1 with errno set where the open fails, else 0. */
static int BeforeOpen(const char* name, const char* path, int flags) {
  char text[512];
  const enum Action action = Decide(name, OpenText(path, flags, text, sizeof text));
  if (action == kFail) FAIL_WITH(-1);
  if (action == kSwap) SwapInto(path);
  if (RefusedTmpfile(flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return 0;
}

/* The opens: params end in "const char* path, int flags, ...". */
#define OPEN_CALL(name, params, args)                                          \
  int name params {                                                            \
    static int(*real) params;                                                  \
    if (real == NULL) real = Next(#name);                                      \
    va_list arguments;                                                         \
    va_start(arguments, flags);                                                \
    const mode_t mode = ModeOf(flags, arguments);                              \
    va_end(arguments);                                                         \
    if (BeforeOpen(#name, path, flags) != 0) return -1;                        \
    return real args;                                                          \
  }

OPEN_CALL(open, (const char* path, int flags, ...), (path, flags, mode))
OPEN_CALL(open64, (const char* path, int flags, ...), (path, flags, mode))
OPEN_CALL(openat, (int dirFd, const char* path, int flags, ...), (dirFd, path, flags, mode))
OPEN_CALL(openat64, (int dirFd, const char* path, int flags, ...), (dirFd, path, flags, mode))

/* Transfers: read(fd, buffer, count) and their relatives. */
#define TRANSFER_CALL(name, bufferType, extraParams, extraArgs)                \
  ssize_t name(int fd, bufferType buffer, size_t count extraParams) {          \
    static ssize_t (*real)(int, bufferType, size_t extraParams);               \
    if (real == NULL) real = Next(#name);                                      \
    char text[32];                                                             \
    switch (Decide(#name, FdText(fd, text, sizeof text))) {                    \
      case kFail: FAIL_WITH(-1);                                               \
      case kShort: count = Shortened(count); break;                            \
      default: break;                                                          \
    }                                                                          \
    return real(fd, buffer, count extraArgs);                                  \
  }

#define COMMA ,
TRANSFER_CALL(read, void*, , )
TRANSFER_CALL(write, const void*, , )
TRANSFER_CALL(pread, void*, COMMA off_t offset, COMMA offset)
TRANSFER_CALL(pread64, void*, COMMA off_t offset, COMMA offset)
TRANSFER_CALL(pwrite, const void*, COMMA off_t offset, COMMA offset)
TRANSFER_CALL(pwrite64, const void*, COMMA off_t offset, COMMA offset)

ssize_t copy_file_range(int in, off_t* inOffset, int out, off_t* outOffset, size_t count,
                        unsigned flags) {
  static ssize_t (*real)(int, off_t*, int, off_t*, size_t, unsigned);
  if (real == NULL) real = Next("copy_file_range");
  char text[32];
  switch (Decide("copy_file_range", FdText(out, text, sizeof text))) {
    case kFail: FAIL_WITH(-1);
    case kShort: count = Shortened(count); break;
    default: break;
  }
  return real(in, inOffset, out, outOffset, count, flags);
}

/* A stream whose write failed says so from then on, as ferror() tells. */
static void MarkFailed(FILE* file) {
  if (file != NULL) file->_flags |= _IO_ERR_SEEN;
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* file) {
  static size_t (*real)(const void*, size_t, size_t, FILE*);
  if (real == NULL) real = Next("fwrite");
  char text[32];
  if (Decide("fwrite", FdText(fileno(file), text, sizeof text)) == kFail) {
    MarkFailed(file);
    FAIL_WITH(0);
  }
  return real(data, size, count, file);
}

int fflush(FILE* file) {
  static int (*real)(FILE*);
  if (real == NULL) real = Next("fflush");
  char text[32];
  if (Decide("fflush", FdText(file != NULL ? fileno(file) : -1, text, sizeof text)) == kFail) {
    MarkFailed(file);
    FAIL_WITH(EOF);
  }
  return real(file);
}

/* The flushes: counted and faulted as the rest, or skipped altogether. */
#define FLUSH_CALL(name)                                                       \
  int name(int fd) {                                                           \
    static int (*real)(int);                                                   \
    if (real == NULL) real = Next(#name);                                      \
    char text[32];                                                             \
    if (Decide(#name, FdText(fd, text, sizeof text)) == kFail) FAIL_WITH(-1);  \
    return config.skipFlush ? 0 : real(fd);                                    \
  }
FLUSH_CALL(fsync)
FLUSH_CALL(fdatasync)
/* A close that fails has still released the descriptor. */
int close(int fd) {
  static int (*real)(int);
  if (real == NULL) real = Next("close");
  char text[32];
  const enum Action action = Decide("close", FdText(fd, text, sizeof text));
  const int closed = real(fd);
  if (action == kFail) FAIL_WITH(-1);
  return closed;
}
FD_CALL(flock, (int fd, int operation), (fd, operation), fd)
FD_CALL(ftruncate, (int fd, off_t length), (fd, length), fd)
FD_CALL(ftruncate64, (int fd, off_t length), (fd, length), fd)
FD_CALL(fstat, (int fd, struct stat* st), (fd, st), fd)
FD_CALL(fstat64, (int fd, struct stat64* st), (fd, st), fd)
FD_CALL(futimens, (int fd, const struct timespec times[2]), (fd, times), fd)
FD_CALL(fstatfs, (int fd, struct statfs* st), (fd, st), fd)
FD_CALL(fsetxattr, (int fd, const char* name, const void* value, size_t size, int flags),
        (fd, name, value, size, flags), fd)
FD_CALL(fremovexattr, (int fd, const char* name), (fd, name), fd)

ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) {
  static ssize_t (*real)(int, const char*, void*, size_t);
  if (real == NULL) real = Next("fgetxattr");
  char text[32];
  if (Decide("fgetxattr", FdText(fd, text, sizeof text)) == kFail) FAIL_WITH(-1);
  return real(fd, name, value, size);
}

off_t lseek(int fd, off_t offset, int whence) {
  static off_t (*real)(int, off_t, int);
  if (real == NULL) real = Next("lseek");
  char text[32];
  if (Decide("lseek", FdText(fd, text, sizeof text)) == kFail) FAIL_WITH(-1);
  return real(fd, offset, whence);
}

PATH_CALL(stat, (const char* path, struct stat* st), (path, st), path)
PATH_CALL(stat64, (const char* path, struct stat64* st), (path, st), path)
PATH_CALL(lstat, (const char* path, struct stat* st), (path, st), path)
PATH_CALL(lstat64, (const char* path, struct stat64* st), (path, st), path)
PATH_CALL(fstatat, (int dirFd, const char* path, struct stat* st, int flags),
          (dirFd, path, st, flags), path)
PATH_CALL(fstatat64, (int dirFd, const char* path, struct stat64* st, int flags),
          (dirFd, path, st, flags), path)
PATH_CALL(statx, (int dirFd, const char* path, int flags, unsigned mask, struct statx* st),
          (dirFd, path, flags, mask, st), path[0] != '\0' ? path : "(fd)")
PATH_CALL(statfs, (const char* path, struct statfs* st), (path, st), path)
PATH_CALL(utimensat, (int dirFd, const char* path, const struct timespec times[2], int flags),
          (dirFd, path, times, flags), path != NULL ? path : "(fd)")
PATH_CALL(access, (const char* path, int mode), (path, mode), path)
PATH_CALL(faccessat, (int dirFd, const char* path, int mode, int flags),
          (dirFd, path, mode, flags), path)
PATH_CALL(mkdir, (const char* path, mode_t mode), (path, mode), path)
PATH_CALL(mkdirat, (int dirFd, const char* path, mode_t mode), (dirFd, path, mode), path)
PATH_CALL(rmdir, (const char* path), (path), path)
PATH_CALL(unlink, (const char* path), (path), path)
PATH_CALL(unlinkat, (int dirFd, const char* path, int flags), (dirFd, path, flags), path)
PATH_CALL(link, (const char* from, const char* to), (from, to), to)
PATH_CALL(linkat, (int fromDir, const char* from, int toDir, const char* to, int flags),
          (fromDir, from, toDir, to, flags), to)
PATH_CALL(rename, (const char* from, const char* to), (from, to), to)
PATH_CALL(renameat, (int fromDir, const char* from, int toDir, const char* to),
          (fromDir, from, toDir, to), to)
PATH_CALL(renameat2,
          (int fromDir, const char* from, int toDir, const char* to, unsigned flags),
          (fromDir, from, toDir, to, flags), to)
PATH_CALL(removexattr, (const char* path, const char* name), (path, name), path)
PATH_CALL(setxattr, (const char* path, const char* name, const void* value, size_t size, int flags),
          (path, name, value, size, flags), path)

ssize_t readlink(const char* path, char* buffer, size_t size) {
  static ssize_t (*real)(const char*, char*, size_t);
  if (real == NULL) real = Next("readlink");
  if (Decide("readlink", path) == kFail) FAIL_WITH(-1);
  return real(path, buffer, size);
}

ssize_t getxattr(const char* path, const char* name, void* value, size_t size) {
  static ssize_t (*real)(const char*, const char*, void*, size_t);
  if (real == NULL) real = Next("getxattr");
  if (Decide("getxattr", path) == kFail) FAIL_WITH(-1);
  return real(path, name, value, size);
}

char* realpath(const char* path, char* resolved) {
  static char* (*real)(const char*, char*);
  if (real == NULL) real = Next("realpath");
  if (Decide("realpath", path) == kFail) FAIL_WITH(NULL);
  return real(path, resolved);
}

FILE* fopen(const char* path, const char* mode) {
  static FILE* (*real)(const char*, const char*);
  if (real == NULL) real = Next("fopen");
  if (Decide("fopen", path) == kFail) FAIL_WITH(NULL);
  return real(path, mode);
}

FILE* fdopen(int fd, const char* mode) {
  static FILE* (*real)(int, const char*);
  if (real == NULL) real = Next("fdopen");
  char text[32];
  if (Decide("fdopen", FdText(fd, text, sizeof text)) == kFail) FAIL_WITH(NULL);
  return real(fd, mode);
}

DIR* opendir(const char* path) {
  static DIR* (*real)(const char*);
  if (real == NULL) real = Next("opendir");
  if (Decide("opendir", path) == kFail) FAIL_WITH(NULL);
  return real(path);
}

DIR* fdopendir(int fd) {
  static DIR* (*real)(int);
  if (real == NULL) real = Next("fdopendir");
  char text[32];
  if (Decide("fdopendir", FdText(fd, text, sizeof text)) == kFail) FAIL_WITH(NULL);
  return real(fd);
}

/* A failed listing returns NULL with errno set, as the end of a folder
 * returns NULL with errno left alone. */
#define READDIR_CALL(name, entryType)                                          \
  entryType* name(DIR* dir) {                                                  \
    static entryType* (*real)(DIR*);                                           \
    if (real == NULL) real = Next(#name);                                      \
    char text[32];                                                             \
    if (Decide(#name, FdText(dirfd(dir), text, sizeof text)) == kFail) {       \
      FAIL_WITH(NULL);                                                         \
    }                                                                          \
    return real(dir);                                                          \
  }

READDIR_CALL(readdir, struct dirent)
READDIR_CALL(readdir64, struct dirent64)

int closedir(DIR* dir) {
  static int (*real)(DIR*);
  if (real == NULL) real = Next("closedir");
  char text[32];
  const enum Action action = Decide("closedir", FdText(dirfd(dir), text, sizeof text));
  const int closed = real(dir);
  if (action == kFail) FAIL_WITH(-1);
  return closed;
}
