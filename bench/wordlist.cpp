// SPDX-License-Identifier: MIT
// wordlist: the word lists from the command line, so that the library can be checked end to
// end and timed against other tools, whole process against whole process. A developer tool,
// not part of the product; it is not installed.
//
//   wordlist [--stats] [--occurrences] extract FILE        the words of FILE, one a line, in
//                                                          list order
//   wordlist [--stats] [--occurrences] unknown DICT FILE   the words of FILE that are not in
//                                                          DICT, in order
//
// An error prints its message as the error box shows it (with the full-stop rule; "Out of
// memory." when memory ran out) on standard error and exits 1; a wrong command line exits 2.
// --stats adds a line on standard error with the number of words printed, the time taken and
// the peak memory. --occurrences reads FILE as the window reads the compare file: with each
// word's occurrences (how often, where first), which the output does not show.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FileError.h"
#include "WordUnit.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace {

using velmora::TWordList;

int Usage() {
  std::fputs(
      "usage: wordlist [--stats] [--occurrences] extract FILE\n"
      "       wordlist [--stats] [--occurrences] unknown DICT FILE\n",
      stderr);
  return 2;
}

// Writes the `size` bytes at `data` to standard output.
void Write(const char* data, std::size_t size) {
#ifdef _WIN32
  if (std::fwrite(data, 1, size, stdout) != size || std::fflush(stdout) != 0)
    throw velmora::FileError(velmora::kDiskFull);
#else
  const char* p = data;
  std::size_t left = size;
  while (left > 0) {
    ssize_t put = ::write(STDOUT_FILENO, p, left);
    if (put < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      throw velmora::FileError(velmora::CodeFromErrno(errno, velmora::FileOp::kWrite));
    }
    if (put == 0) throw velmora::FileError(velmora::kDiskFull);
    p += put;
    left -= static_cast<std::size_t>(put);
  }
#endif
}

// All words, one a line, written in pieces of about 128 KiB (a buffer that stays in the
// processor's cache and takes few pages of memory). A word is copied with one call
// (a string's append costs two, and its checks), or, when it is short and 16 bytes from its
// start lie within the list's words (which follow each other in one block), with one 16-byte
// copy; the bytes past its end are overwritten next.
void Print(const TWordList& list) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  constexpr std::size_t kPiece = 1 << 17;
  constexpr std::size_t kBlock = 16;
  const int count = list.Count();
  if (count == 0) return;
  const std::string_view last = list.Word(count - 1);
  const char* const wordsEnd = last.data() + last.size();
  constexpr std::size_t kRoom = kPiece + (1 << 16);  // a piece, then room for one more word
  std::unique_ptr<char[]> buffer(new char[kRoom]);
  char* const out = buffer.get();
  char* at = out;
  for (int i = 0; i < count; ++i) {
    const std::string_view word = list.Word(i);
    if (word.size() < kBlock && wordsEnd - word.data() >= static_cast<std::ptrdiff_t>(kBlock)) {
      std::memcpy(at, word.data(), kBlock);
    } else if (word.size() < kRoom - kPiece) {
      std::memcpy(at, word.data(), word.size());
    } else {  // a word longer than the room after a piece goes straight out
      Write(out, static_cast<std::size_t>(at - out));
      Write(word.data(), word.size());
      at = out;
      *at++ = '\n';
      continue;
    }
    at += word.size();
    *at++ = '\n';
    if (static_cast<std::size_t>(at - out) >= kPiece) {
      Write(out, static_cast<std::size_t>(at - out));
      at = out;
    }
  }
  Write(out, static_cast<std::size_t>(at - out));
}

// Peak resident memory in KiB, or -1 where it is not known.
long PeakMemoryKiB() {
#ifdef _WIN32
  return -1;
#else
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return -1;
#ifdef __APPLE__
  return usage.ru_maxrss / 1024;
#else
  return usage.ru_maxrss;
#endif
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  bool stats = false;
  TWordList::TReading reading = TWordList::kWordsOnly;
  for (;;) {
    if (!args.empty() && args.front() == "--stats") {
      stats = true;
    } else if (!args.empty() && args.front() == "--occurrences") {
      reading = TWordList::kWithOccurrences;
    } else {
      break;
    }
    args.erase(args.begin());
  }
  if (args.empty()) return Usage();
  const std::string_view command = args.front();
  const bool extract = command == "extract" && args.size() == 2;
  const bool unknown = command == "unknown" && args.size() == 3;
  if (!extract && !unknown) return Usage();

  const auto start = std::chrono::steady_clock::now();
  std::size_t printed = 0;
  try {
    std::unique_ptr<TWordList> list;
    if (extract) {
      list = TWordList::CreateFromFile(std::filesystem::path(args[1]), reading);
    } else {
      auto dictionary = TWordList::CreateFromFile(std::filesystem::path(args[1]));
      list = TWordList::CreateFromFile(std::filesystem::path(args[2]), reading);
      list->Subtract(*dictionary);
    }
    Print(*list);
    printed = static_cast<std::size_t>(list->Count());
  } catch (const std::exception& e) {
    std::string message = velmora::WithFullStop(velmora::ErrorMessage(e));
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  if (stats) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "stats: words=%zu seconds=%.3f peak_memory_kib=%ld\n", printed, seconds,
                 PeakMemoryKiB());
  }
  return 0;
}
