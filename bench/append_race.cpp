// SPDX-License-Identifier: MIT
// append_race: appends that race each other on one dictionary file, in real processes, many
// times over, and counts the trials in which a token of one writer ran into a token of
// another. Two kinds of race, each on a file that ends in the end mark 26 and on one that
// does not:
//   velmora  two processes call TWordList::AppendToFile at the same moment;
//   other    one process calls AppendToFile while another program appends a token of its own
//            (" othtok", one write through O_APPEND), either right after the end mark is
//            replaced or after a random short pause.
// Prints the glue rate of each race and fails (exit 1) when any trial glued, lost or changed a
// token. Usage: append_race [--trials N] [--words N] [--dir FOLDER]
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FileError.h"
#include "WordUnit.h"

namespace {

using velmora::TWordList;

struct Shared {
  std::atomic<int> ready;
  std::atomic<bool> go;
};

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The tokens of `text` between blanks.
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    tokens.push_back(text.substr(at, end - at));
    at = end;
  }
  return tokens;
}

// Whether the tokens after "known" are exactly the writers' tokens, each writer's in its own
// order, none changed, glued or lost, and no byte 26 is left. When another program appended
// before this program opened the file, the 26 is no longer its last byte and stays, as it
// should (`markMayStay`).
bool Intact(const std::string& text, const std::vector<std::vector<std::string>>& writers,
            bool markMayStay) {
  const std::vector<std::string> tokens = Tokens(text);
  if (tokens.empty() || (tokens[0] != "known" && !(markMayStay && tokens[0] == "known\x1a")))
    return false;
  std::vector<std::size_t> next(writers.size(), 0);
  for (std::size_t t = 1; t < tokens.size(); ++t) {
    bool matched = false;
    for (std::size_t w = 0; w < writers.size() && !matched; ++w) {
      if (next[w] < writers[w].size() && tokens[t] == writers[w][next[w]]) {
        ++next[w];
        matched = true;
      }
    }
    if (!matched) return false;
  }
  for (std::size_t w = 0; w < writers.size(); ++w)
    if (next[w] != writers[w].size()) return false;
  return text.find('\x1a') == std::string::npos || tokens[0] == "known\x1a";
}

// `text` with control bytes shown as \NNN.
std::string Shown(const std::string& text) {
  std::string shown;
  for (unsigned char c : text.substr(0, 200)) {
    if (c < ' ' || c > '~') {
      char code[8];
      std::snprintf(code, sizeof code, "\\%03o", c);
      shown += code;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

// Waits in a child until every child is ready and the parent says go.
void StartTogether(Shared* shared) {
  ++shared->ready;
  while (!shared->go.load(std::memory_order_acquire)) {
  }
}

int Append(const TWordList& list, const std::filesystem::path& file) {
  try {
    list.AppendToFile(file);
    return 0;
  } catch (const velmora::FileError& error) {
    std::fprintf(stderr, "append failed: %s\n", error.what());
    return 2;
  }
}

// Runs `children` as processes started at the same moment; false when one failed.
bool RunTogether(Shared* shared, const std::vector<std::function<int()>>& children) {
  shared->ready = 0;
  shared->go = false;
  std::vector<pid_t> pids;
  for (const auto& child : children) {
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
      StartTogether(shared);
      ::_exit(child());
    }
    pids.push_back(pid);
  }
  while (shared->ready.load() < static_cast<int>(children.size())) {
  }
  shared->go.store(true, std::memory_order_release);
  bool ok = true;
  for (pid_t pid : pids) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      ok = false;
  }
  return ok;
}

std::unique_ptr<TWordList> ListOf(const std::vector<std::string>& words) {
  auto list = std::make_unique<TWordList>();
  for (const auto& word : words) list->Add(word);
  return list;
}

std::vector<std::string> Numbered(const char* prefix, int count) {
  std::vector<std::string> words;
  for (int i = 0; i < count; ++i) words.push_back(prefix + std::to_string(i));
  return words;
}

}  // namespace

int main(int argc, char** argv) {
  int trials = 200;
  int words = 20000;
  std::filesystem::path folder = std::filesystem::temp_directory_path();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--trials")
      trials = std::atoi(argv[i + 1]);
    else if (option == "--words")
      words = std::atoi(argv[i + 1]);
    else if (option == "--dir")
      folder = argv[i + 1];
    else {
      std::fprintf(stderr, "usage: append_race [--trials N] [--words N] [--dir FOLDER]\n");
      return 2;
    }
  }
  std::string pattern = (folder / "append-race-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 2;
  }
  const std::filesystem::path dir = pattern;
  const std::filesystem::path file = dir / "known.txt";
  void* memory =
      ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return 2;
  auto* shared = new (memory) Shared{{0}, {false}};

  const std::vector<std::string> ours = Numbered("pa", words);
  const std::vector<std::string> theirs = Numbered("pb", words);
  const auto listA = ListOf(ours);
  const auto listB = ListOf(theirs);
  const std::vector<std::string> few = {"alpha", "beta", "gamma"};
  const auto listFew = ListOf(few);
  const std::vector<std::string> other = {"othtok"};
  std::mt19937 random(12345);

  bool allIntact = true;
  for (const char* old : {"known\x1a", "known"}) {
    const bool mark = old[5] == 26;
    // Two appends of the program itself.
    int glued = 0, failed = 0;
    for (int t = 0; t < trials; ++t) {
      WriteAll(file, old);
      if (!RunTogether(
              shared, {[&] { return Append(*listA, file); }, [&] { return Append(*listB, file); }}))
        ++failed;
      else if (!Intact(ReadAll(file), {ours, theirs}, false))
        ++glued;
    }
    std::printf("velmora+velmora, %-9s %d of %d trials glued (%.1f per 1000), %d failed\n",
                mark ? "end mark:" : "plain end:", glued, trials, 1000.0 * glued / trials, failed);
    allIntact = allIntact && glued == 0 && failed == 0;

    // The program against another writer, five times as many trials (they are short).
    glued = failed = 0;
    const int otherTrials = trials * 5;
    for (int t = 0; t < otherTrials; ++t) {
      WriteAll(file, old);
      const bool watch = t % 2 == 0;
      const unsigned pause = random() % 2000;
      auto writer = [&] {
        const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
        if (fd < 0) return 3;
        if (watch) {
          // Right after the mark (or the old end) gives way to the program's first byte.
          const int reader = ::open(file.c_str(), O_RDONLY);
          char last = old[5 - (mark ? 0 : 1)];
          for (long spins = 0; spins < 20000000; ++spins) {
            struct stat st {};
            char now = 0;
            if (::fstat(reader, &st) != 0) break;
            if (st.st_size != 6 - (mark ? 0 : 1)) break;
            if (::pread(reader, &now, 1, st.st_size - 1) == 1 && now != last) break;
          }
          ::close(reader);
        } else {
          std::this_thread::sleep_for(std::chrono::microseconds(pause));
        }
        const char token[] = " othtok";
        const bool ok = ::write(fd, token, sizeof token - 1) == sizeof token - 1;
        ::close(fd);
        return ok ? 0 : 4;
      };
      if (!RunTogether(shared, {[&] { return Append(*listFew, file); }, writer}))
        ++failed;
      else if (const std::string text = ReadAll(file); !Intact(text, {few, other}, true)) {
        if (glued == 0) std::printf("  for instance: \"%s\"\n", Shown(text).c_str());
        ++glued;
      }
    }
    std::printf("velmora+other,   %-9s %d of %d trials glued (%.1f per 1000), %d failed\n",
                mark ? "end mark:" : "plain end:", glued, otherTrials, 1000.0 * glued / otherTrials,
                failed);
    allIntact = allIntact && glued == 0 && failed == 0;
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return allIntact ? 0 : 1;
}
