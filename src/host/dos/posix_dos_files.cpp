// The handle and name services of PosixDos: files, directories, searches
// and file times.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "host/clock/local_zone.h"
#include "host/dos/dos_errors.h"
#include "host/dos/posix_dos.h"

namespace kvt::host {
namespace {

constexpr std::size_t kMaxTransfer = 0xFFFF;  // a DOS count is 16 bits

DosResult<bool> Done() {
  return {kDosOk, true};
}

// A read or write on a handle of the table: the descriptor is valid, so
// EBADF means the file was not opened for that direction.
std::uint16_t AccessCode(int error) {
  return error == EBADF ? std::uint16_t{kDosAccessDenied} : DosCodeFromErrno(error, false);
}

}  // namespace

std::uint16_t PosixDos::Failure(int error, bool parent_missing) {
  last_errno_ = error;
  return DosCodeFromErrno(error, parent_missing);
}

std::uint16_t PosixDos::Refused(std::uint16_t code) {
  // DOS itself refused the call: the host has no words for it.
  last_errno_ = 0;
  return code;
}

std::string_view PosixDos::LastFailure() const {
  return last_errno_ == 0 ? std::string_view() : std::string_view(std::strerror(last_errno_));
}

bool PosixDos::ResolveNamed(DosName name, HostPath& path) {
  paths_.Resolve(name, path);
  if (path.ok() && !path.named) path.code = kDosPathNotFound;
  return path.ok();
}

DosResult<std::uint16_t> PosixDos::OpenHandle(DosName name, int flags, unsigned mode) {
  HostPath path;
  if (!ResolveNamed(name, path)) return {Refused(path.code)};
  if (handles_.Full()) return {Refused(kDosTooManyOpenFiles)};
  // Non-blocking for the open itself, so a pipe without a writer cannot
  // hang the program; reads and writes block as DOS calls do.
  int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
  if (fd < 0) {
    // Create new: whatever holds the name, a link among them, refuses it.
    if (errno == EEXIST && (flags & O_EXCL) != 0) {
      last_errno_ = EEXIST;
      return {kDosFileExists};
    }
    return {Failure(errno, path.parent_missing)};
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    last_errno_ = EISDIR;
    return {kDosAccessDenied};
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return {kDosOk, handles_.Add(fd)};
}

DosResult<std::uint16_t> PosixDos::Create(DosName name, std::uint8_t attribute) {
  unsigned mode = (attribute & kAttrReadOnly) != 0 ? 0444 : 0666;
  return OpenHandle(name, O_RDWR | O_CREAT | O_TRUNC, mode);
}

DosResult<std::uint16_t> PosixDos::CreateNew(DosName name, std::uint8_t attribute) {
  unsigned mode = (attribute & kAttrReadOnly) != 0 ? 0444 : 0666;
  return OpenHandle(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
}

DosResult<std::uint16_t> PosixDos::CreateUnique(DosName directory, UniqueName name) {
  std::fill(name.begin(), name.end(), 0);
  constexpr std::size_t kDirectoryMax = 127;
  if (directory.size() > kDirectoryMax) return {Refused(kDosPathNotFound)};
  // "KV" and six hex digits that differ between processes and tries, ".TMP".
  std::array<std::uint8_t, kDirectoryMax + kUniqueNameSize> full{};
  std::copy(directory.begin(), directory.end(), full.begin());
  constexpr int kTries = 64;
  constexpr std::uint32_t kSixDigits = 0xFFFFFF;
  const auto pid = static_cast<std::uint32_t>(getpid());
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const std::uint32_t serial = (pid * 2654435761U + ++unique_serial_ * 40503U) & kSixDigits;
    std::array<char, kUniqueNameSize> picked{};
    std::snprintf(picked.data(), picked.size(), "KV%06X.TMP", static_cast<unsigned>(serial));
    const std::size_t length = std::strlen(picked.data());
    std::copy_n(picked.data(), length,
                full.begin() + static_cast<std::ptrdiff_t>(directory.size()));
    DosResult<std::uint16_t> r =
        CreateNew(DosName(full.data(), directory.size() + length), kAttrArchive);
    if (r.code == kDosFileExists) continue;
    if (r.ok()) std::copy_n(picked.data(), length, name.begin());
    return r;
  }
  return {Refused(kDosFileExists)};
}

DosResult<std::uint16_t> PosixDos::Open(DosName name, std::uint8_t access) {
  static constexpr int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
  if (access > 2) return {Refused(kDosInvalidAccess)};
  return OpenHandle(name, kFlags[access], 0);
}

DosResult<bool> PosixDos::Close(std::uint16_t handle) {
  DosHandle* entry = handles_.Find(handle);
  if (entry == nullptr) return {Refused(kDosInvalidHandle)};
  if (entry->stamp_pending) {
    // Writes after the time was set moved it; DOS stores it at the close.
    SetFileStamp(handle, entry->stamp);
  }
  int result = close(entry->fd);
  int error = errno;
  // The descriptor is gone even when close reports an error.
  handles_.Remove(handle);
  if (result != 0 && error != EINTR) return {Failure(error)};
  return Done();
}

DosResult<std::uint16_t> PosixDos::Read(std::uint16_t handle, std::span<std::uint8_t> buffer) {
  DosHandle* entry = handles_.Find(handle);
  if (entry == nullptr) return {Refused(kDosInvalidHandle)};
  std::size_t want = std::min(buffer.size(), kMaxTransfer);
  std::size_t got = 0;
  while (got < want) {
    ssize_t n = read(entry->fd, buffer.data() + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (got > 0) break;
      last_errno_ = errno;
      return {AccessCode(errno)};
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return {kDosOk, static_cast<std::uint16_t>(got)};
}

DosResult<std::uint16_t> PosixDos::Write(std::uint16_t handle, std::span<const std::uint8_t> data) {
  DosHandle* entry = handles_.Find(handle);
  if (entry == nullptr) return {Refused(kDosInvalidHandle)};
  if (data.empty()) {
    // A write of no bytes sets the file's size to the current position.
    off_t at = lseek(entry->fd, 0, SEEK_CUR);
    if (at < 0 || ftruncate(entry->fd, at) != 0) return {Failure(errno)};
    return {kDosOk, 0};
  }
  std::size_t want = std::min(data.size(), kMaxTransfer);
  std::size_t put = 0;
  while (put < want) {
    ssize_t n = write(entry->fd, data.data() + put, want - put);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // A full disk or the file size limit: DOS reports the bytes that fit.
      last_errno_ = errno;
      if (errno == ENOSPC || errno == EFBIG || put > 0) break;
      return {AccessCode(last_errno_)};
    }
    if (n == 0) break;
    put += static_cast<std::size_t>(n);
  }
  return {kDosOk, static_cast<std::uint16_t>(put)};
}

DosResult<std::uint32_t> PosixDos::Seek(std::uint16_t handle, std::uint8_t method,
                                        std::int32_t offset) {
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  DosHandle* entry = handles_.Find(handle);
  if (entry == nullptr) return {Refused(kDosInvalidHandle)};
  if (method > 2) return {Refused(kDosInvalidFunction)};
  off_t at = lseek(entry->fd, offset, kWhence[method]);
  if (at < 0)
    return {errno == EINVAL ? std::uint16_t{kDosSeekError} : DosCodeFromErrno(errno, false)};
  return {kDosOk, static_cast<std::uint32_t>(at)};
}

DosResult<FileStamp> PosixDos::GetFileStamp(std::uint16_t handle) {
  DosHandle* entry = handles_.Find(handle);
  if (entry == nullptr) return {Refused(kDosInvalidHandle)};
  struct stat st;
  if (fstat(entry->fd, &st) != 0) return {DosCodeFromErrno(errno, false)};
  std::time_t mtime = st.st_mtime;
  std::tm tm{};
  localtime_r(&mtime, &tm);
  FileStamp stamp;
  stamp.time = PackTime(tm.tm_hour, tm.tm_min, tm.tm_sec);
  stamp.date = PackDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return {kDosOk, stamp};
}

DosResult<bool> PosixDos::SetFileStamp(std::uint16_t handle, FileStamp stamp) {
  DosHandle* entry = handles_.Find(handle);
  if (entry == nullptr) return {Refused(kDosInvalidHandle)};
  std::tm tm = FieldsToTm(UnpackStamp(stamp.date, stamp.time));
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = mktime(&tm);
  times[1].tv_nsec = 0;
  if (futimens(entry->fd, times) != 0) return {Failure(errno)};
  entry->stamp_pending = true;
  entry->stamp = stamp;
  return Done();
}

DosResult<bool> PosixDos::Delete(DosName name) {
  HostPath path;
  if (!ResolveNamed(name, path)) return {Refused(path.code)};
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return {Failure(errno, path.parent_missing)};
  // DOS deletes neither directories nor read-only files.
  if (S_ISDIR(st.st_mode)) return {Refused(kDosAccessDenied)};
  if (!S_ISLNK(st.st_mode) && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    return {Refused(kDosAccessDenied)};
  }
  if (unlink(path.c_str()) != 0) return {Failure(errno, path.parent_missing)};
  return Done();
}

DosResult<bool> PosixDos::Rename(DosName from, DosName to) {
  HostPath source;
  HostPath target;
  if (!ResolveNamed(from, source)) return {Refused(source.code)};
  if (!ResolveNamed(to, target)) return {Refused(target.code)};
  if (source.drive != target.drive) return {Refused(kDosNotSameDevice)};
  int result = renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without the no-replace flag: check, then rename.
    struct stat st;
    if (lstat(target.c_str(), &st) == 0) return {Refused(kDosAccessDenied)};
    result = rename(source.c_str(), target.c_str());
  }
  if (result != 0) {
    int error = errno;
    if (error == ENOENT && !source.parent_missing) {
      struct stat st;
      // The source is there: what is missing is the target's directory.
      if (lstat(source.c_str(), &st) == 0) return {Failure(error, true)};
    }
    return {Failure(error, source.parent_missing)};
  }
  return Done();
}

DosResult<bool> PosixDos::Replace(DosName from, DosName to) {
  HostPath source;
  HostPath target;
  if (!ResolveNamed(from, source)) return {Refused(source.code)};
  if (!ResolveNamed(to, target)) return {Refused(target.code)};
  if (source.drive != target.drive) return {Refused(kDosNotSameDevice)};
  struct stat st;
  if (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    last_errno_ = EISDIR;
    return {kDosAccessDenied};
  }
  // The new file takes the old one's permissions, so a file the user kept
  // private stays so, and is on the disk before it takes the old one's
  // place: a crash right after leaves the old file or the whole new one.
  struct stat old_file;
  const bool had_file = lstat(target.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode);
  const int fd = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {Failure(errno, source.parent_missing)};
  if (had_file) fchmod(fd, old_file.st_mode & 07777);
  const bool synced = fsync(fd) == 0;
  const int sync_error = errno;
  close(fd);
  if (!synced) return {Failure(sync_error)};
  // rename() puts the new file in the old one's place in one step; a link
  // at the target is replaced, never written through.
  if (rename(source.c_str(), target.c_str()) != 0) return {Failure(errno, source.parent_missing)};
  return Done();
}

DosResult<bool> PosixDos::IsDevice(std::uint16_t handle) {
  DosHandle* entry = handles_.Find(handle);
  if (entry == nullptr) return {Refused(kDosInvalidHandle)};
  struct stat st;
  if (fstat(entry->fd, &st) != 0) return {Failure(errno)};
  return {kDosOk, !S_ISREG(st.st_mode)};
}

DosResult<bool> PosixDos::MakeDirectory(DosName name) {
  HostPath path;
  if (!ResolveNamed(name, path)) return {Refused(path.code)};
  if (mkdir(path.c_str(), 0777) != 0) return {Failure(errno, path.parent_missing)};
  return Done();
}

DosResult<bool> PosixDos::FindFirst(DosName pattern, std::uint8_t attributes,
                                    std::span<std::uint8_t, kFindRecordSize> record) {
  // A failed start must not leave the record continuing an older search.
  std::fill(record.begin(), record.begin() + FindRecordLayout::kAttribute, 0);
  HostPath directory;
  DosName last = paths_.ResolveDirectory(pattern, directory);
  if (!directory.ok()) return {Refused(directory.code)};
  ShortName form;
  if (!ParsePattern(last, form)) return {Refused(kDosPathNotFound)};
  DIR* dir = opendir(directory.c_str());
  // Whatever is missing, it is the directory of the pattern.
  if (dir == nullptr) return {Failure(errno, true)};
  return searches_.First(dir, form, attributes, record);
}

DosResult<bool> PosixDos::FindNext(std::span<std::uint8_t, kFindRecordSize> record) {
  return searches_.Next(record);
}

}  // namespace kvt::host
