// SPDX-License-Identifier: MIT
// EXPECT_FILE_ERROR(statement, code, message): `statement` throws a FileError with that code()
// and that what() (the message without the full stop the error box adds). A failure says what
// was thrown instead, or that nothing was.
//
// ThrowsFileError() is the same check as a value, for code that cannot report to GoogleTest
// itself (a forked child that hands its verdict back in its exit status).
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "FileError.h"

namespace velmora::testing {

template <typename Statement>
::testing::AssertionResult ThrowsFileError(const char* text, Statement&& statement, int code,
                                           const std::string& message) {
  const std::string expected = "Expected: " + std::string(text) + " throws FileError(" +
                               std::to_string(code) + ", \"" + message + "\").\n  Actual: ";
  try {
    statement();
  } catch (const FileError& e) {
    if (e.code() == code && e.what() == message) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << expected << "it throws FileError(" << e.code() << ", \"" << e.what() << "\").";
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure() << expected << "it throws " << e.what() << ".";
  } catch (...) {
    return ::testing::AssertionFailure() << expected << "it throws something else.";
  }
  return ::testing::AssertionFailure() << expected << "it throws nothing.";
}

}  // namespace velmora::testing

#define EXPECT_FILE_ERROR(statement, code, message)                 \
  GTEST_ASSERT_(::velmora::testing::ThrowsFileError(                \
                    #statement, [&] { statement; }, code, message), \
                GTEST_NONFATAL_FAILURE_)
