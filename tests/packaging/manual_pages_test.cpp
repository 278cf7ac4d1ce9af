// SPDX-License-Identifier: MIT
// The manual pages as the build makes them, read against the program's own tables: every
// message the error box can show is listed in each page's DIAGNOSTICS, and nothing else is;
// the OPTIONS list no option, as the programs take none.
#include <gtest/gtest.h>

#include <fstream>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FileError.h"

namespace velmora {
namespace {

// The lines of section `name` (".SH name" up to the next ".SH") of the page `path`.
std::vector<std::string> Section(const std::string& path, const std::string& name) {
  std::ifstream page(path);
  EXPECT_TRUE(page) << "cannot read " << path;
  std::vector<std::string> lines;
  bool inside = false;
  for (std::string line; std::getline(page, line);) {
    if (line.rfind(".SH ", 0) == 0) {
      inside = line == ".SH " + name;
      continue;
    }
    if (inside) lines.push_back(line);
  }
  EXPECT_FALSE(lines.empty()) << path << " has no section " << name;
  return lines;
}

// The text a request line such as `.B File not found.` or `.BI "I/O error " N .` prints:
// its arguments joined without spaces (quotes removed), "\-" read as "-".
std::string Printed(const std::string& line) {
  std::istringstream in(line.substr(line.find(' ') + 1));
  std::string text;
  if (line.rfind(".B ", 0) == 0) {  // one argument: the rest of the line
    std::getline(in, text);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
      text = text.substr(1, text.size() - 2);
  } else {
    for (char c; in.get(c);) {
      if (c == '"') {
        std::string quoted;
        std::getline(in, quoted, '"');
        text += quoted;
      } else if (c != ' ') {
        text += c;
      }
    }
  }
  for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.replace(at, 2, "-");
  return text;
}

// The tags of the .TP entries of a section.
std::set<std::string> Tags(const std::vector<std::string>& lines) {
  std::set<std::string> tags;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i] == ".TP") tags.insert(Printed(lines[i + 1]));
  return tags;
}

// Every message the error box can show, as it shows it: the codes' own messages, the
// message for memory that ran out, and "I/O error N." for any other code.
std::set<std::string> ErrorBoxMessages() {
  std::set<std::string> messages;
  for (int code = 0; code < 2000; ++code) {
    const std::string message = FileErrorMessage(code);
    if (message != "I/O error " + std::to_string(code)) messages.insert(WithFullStop(message));
  }
  messages.insert(WithFullStop(ErrorMessage(std::bad_alloc())));
  messages.insert("I/O error N.");
  // Code 106 has its message in the table, but no operation of Velmora fails with it.
  messages.erase(WithFullStop(FileErrorMessage(kInvalidNumericInput)));
  return messages;
}

class ManualPageTest : public ::testing::TestWithParam<const char*> {
 protected:
  std::string Page() const { return std::string(VELMORA_MANUAL_PAGES) + "/" + GetParam(); }
};

TEST_P(ManualPageTest, ListsEveryMessageOfTheErrorBoxAndNoOther) {
  const std::set<std::string> listed = Tags(Section(Page(), "DIAGNOSTICS"));
  EXPECT_EQ(listed, ErrorBoxMessages());
  EXPECT_TRUE(listed.count("Out of memory.")) << "the page misses \"Out of memory.\"";
}

TEST_P(ManualPageTest, ListsNoOption) {
  for (const std::string& line : Section(Page(), "OPTIONS"))
    EXPECT_NE(line, ".TP") << "an option is listed, but the programs take none";
}

INSTANTIATE_TEST_SUITE_P(Pages, ManualPageTest, ::testing::Values("velmora.1", "velmora-0.5.1"),
                         [](const auto& info) {
                           return std::string(info.param) == "velmora.1" ? "Velmora" : "Velmora05";
                         });

}  // namespace
}  // namespace velmora
