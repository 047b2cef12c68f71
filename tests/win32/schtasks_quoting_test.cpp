// The README's schtasks commands, read as schtasks reads its own command line (the rules of
// CommandLineToArgvW), and the task command it keeps then read as quillmoor reads its own: a
// quote after a trailing backslash has to be written \\\" inside /tr "…".
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "base/utf16.h"

namespace qm {
namespace {

std::vector<std::string> Argv(const std::string& line) {
  const std::u16string wide = Utf8ToUtf16(line);
  int n = 0;
  wchar_t** argv = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(wide.c_str()), &n);
  std::vector<std::string> args;
  for (int i = 0; argv != nullptr && i < n; ++i) {
    args.push_back(Utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
  }
  LocalFree(argv);
  return args;
}

// The text schtasks keeps for /tr.
std::string TaskCommand(const std::string& tr) {
  const std::vector<std::string> args =
      Argv("schtasks /create /tn \"Quillmoor clean\" /sc daily /st 02:30 /ru SYSTEM /tr " + tr);
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "/tr") return args[i + 1];
  }
  return "(no /tr)";
}

TEST(SchtasksQuoting, TheReadmesTaskCommandsReachTheProgramAsWritten) {
  struct Case {
    const char* tr;           // as the README writes it after /tr
    const char* command;      // what the task then runs
    const char* pathSetting;  // the PATH= parameter quillmoor sees
  };
  const Case cases[] = {
      {R"("C:\tools\quillmoor.exe PATH=D:\share\tmp DAYS=30 LOG=D:\log\clean.log")",
       R"(C:\tools\quillmoor.exe PATH=D:\share\tmp DAYS=30 LOG=D:\log\clean.log)",
       R"(PATH=D:\share\tmp)"},
      {R"("C:\tools\quillmoor.exe PATH=\"D:\share\old logs\" DAYS=30")",
       R"(C:\tools\quillmoor.exe PATH="D:\share\old logs" DAYS=30)", R"(PATH=D:\share\old logs)"},
      {R"("C:\tools\quillmoor.exe PATH=\"D:\share\old logs\\\" DAYS=30 LOG=D:\log\clean.log")",
       R"(C:\tools\quillmoor.exe PATH="D:\share\old logs\" DAYS=30 LOG=D:\log\clean.log)",
       R"(PATH=D:\share\old logs\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tr);
    const std::string command = TaskCommand(c.tr);
    EXPECT_EQ(command, c.command);
    const std::vector<std::string> params = SplitCommandLine(command);
    ASSERT_GE(params.size(), 1u);
    EXPECT_EQ(params[0], c.pathSetting);
  }
  // Written \" after the trailing backslash, the quote ends the /tr text instead.
  EXPECT_EQ(TaskCommand(R"("C:\tools\quillmoor.exe PATH=\"D:\share\old logs\\" DAYS=30")"),
            R"(C:\tools\quillmoor.exe PATH="D:\share\old logs\)");
}

}  // namespace
}  // namespace qm
