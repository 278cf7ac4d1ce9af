// SPDX-License-Identifier: MIT
// File errors: one exception type with the code and the message a user sees.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace velmora {

// Codes with a message of their own; any other code reads "I/O error <code>".
enum FileErrorCode : int {
  kFileNotFound = 2,
  kInvalidFilename = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kReadFault = 30,  // a device error while reading
  kReadBeyondEnd = 100,
  kDiskFull = 101,
  kInvalidNumericInput = 106,
};

// The message of a code, without a trailing full stop ("File not found", "I/O error 30").
std::string FileErrorMessage(int code);

// The text an error box shows: a full stop is appended when the last byte is above '.'.
std::string WithFullStop(std::string message);

// A failed file operation. what() is the message of code().
class FileError : public std::runtime_error {
 public:
  explicit FileError(int code);
  int code() const noexcept { return code_; }

 private:
  int code_;
};

// The message a user sees for an error that stopped an operation: its own for a FileError,
// "Out of memory" when memory ran out, the exception's text otherwise. No full stop added.
std::string ErrorMessage(const std::exception& error);

#ifndef _WIN32
// Which operation an errno came from; EIO means a read fault or a failed write.
enum class FileOp { kOpen, kRead, kWrite, kClose };

// The code a user on Windows would see for a POSIX errno.
int CodeFromErrno(int err, FileOp op);
#endif

}  // namespace velmora
