// Console command lines: split at LF or CR LF in whatever pieces the input comes, and bounded,
// so that endless input without line ends can't grow the session without limit.
#include "frontends/console/command_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

std::vector<std::string> Feed(const std::vector<std::string>& pieces) {
  CommandLines lines;
  std::vector<std::string> taken;
  for (const std::string& piece : pieces) {
    lines.Add(piece);
    for (std::string line; lines.Take(line);) taken.push_back(line);
  }
  return taken;
}

TEST(CommandLines, SplitAtLineEndsInAnyPieces) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(Feed({"list\r\nabout\n", "ex", "it\n", "unfinished"}),
            (Lines{"list", "about", "exit"}));
  EXPECT_EQ(Feed({"\n\n1\n"}), (Lines{"", "", "1"}));
}

TEST(CommandLines, AnOverLongLineKeepsItsStartAndTheNextLineComesWhole) {
  const size_t kMax = CommandLines::kMaxLine;
  const std::string exact(kMax, 'a');
  // 16 MiB without a line end, in read-sized pieces, then a command.
  std::vector<std::string> pieces(65536, std::string(256, '\0'));
  pieces.push_back("tail\nabout\n");
  const std::vector<std::string> taken = Feed(pieces);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0], std::string(kMax, '\0'));
  EXPECT_EQ(taken[1], "about");
  EXPECT_EQ(Feed({exact + "\n"}), std::vector<std::string>{exact});
  EXPECT_EQ(Feed({exact, "b\nx\n"}), (std::vector<std::string>{exact, "x"}));
}

TEST(CommandLines, EndedInputDropsTheUnfinishedLine) {
  CommandLines lines;
  lines.Add(std::string(CommandLines::kMaxLine + 10, 'z'));
  lines.Clear();
  lines.Add("list\n");
  std::string line;
  ASSERT_TRUE(lines.Take(line));
  EXPECT_EQ(line, "list");
  EXPECT_FALSE(lines.Take(line));
}

}  // namespace
}  // namespace qm
