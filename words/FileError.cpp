// SPDX-License-Identifier: MIT
#include "FileError.h"

#include <cerrno>
#include <new>

namespace velmora {

std::string FileErrorMessage(int code) {
  switch (code) {
    case kFileNotFound:
      return "File not found";
    case kInvalidFilename:
      return "Invalid filename";
    case kTooManyOpenFiles:
      return "Too many open files";
    case kAccessDenied:
      return "File access denied";
    case kReadBeyondEnd:
      return "Read beyond end of file";
    case kDiskFull:
      return "Disk full";
    case kInvalidNumericInput:
      return "Invalid numeric input";
    default:
      return "I/O error " + std::to_string(code);
  }
}

std::string WithFullStop(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

FileError::FileError(int code) : std::runtime_error(FileErrorMessage(code)), code_(code) {}

std::string ErrorMessage(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error)) return "Out of memory";
  return error.what();
}

#ifndef _WIN32
int CodeFromErrno(int err, FileOp op) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kInvalidFilename;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case ENXIO:
      // Opening a socket, a FIFO for writing with no reader, or a device that is not there:
      // no file to read or append to.
      if (op == FileOp::kOpen) return kAccessDenied;
      break;
    case EIO:
      return op == FileOp::kWrite || op == FileOp::kClose ? kDiskFull : kReadFault;
    default:
      break;
  }
  // Any other errno is shown by number, but never under a number whose message means
  // something else (ESRCH is 3, ENETDOWN 100, ...): those move out of the way.
  switch (err) {
    case kFileNotFound:
    case kInvalidFilename:
    case kTooManyOpenFiles:
    case kAccessDenied:
    case kReadFault:
    case kReadBeyondEnd:
    case kDiskFull:
    case kInvalidNumericInput:
      return 1000 + err;
    default:
      return err;
  }
}
#endif

}  // namespace velmora
