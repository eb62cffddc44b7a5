/*
 * Folds the errno values of host calls into a few DOS error codes; a value not listed becomes a
 * general failure.
 */
#include "host/dos/dos_errors.h"

#include <cerrno>

#include "host/dos/dos_services.h"

namespace kvt::host {

std::uint16_t DosCodeFromErrno(int error, bool parent_missing) {
  switch (error) {
    // ENOENT alone does not tell a missing file from a missing directory, so the caller has to
    // find out and pass it in.
    case ENOENT:
      return parent_missing ? kDosPathNotFound : kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return kDosAccessDenied;
    case EBADF:
      return kDosInvalidHandle;
    case EXDEV:
      return kDosNotSameDevice;
    default:
      return kDosGeneralFailure;
  }
}

}  // namespace kvt::host
