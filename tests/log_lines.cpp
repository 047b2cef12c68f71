// Log reading for tests.
#include "tests/log_lines.h"

#ifdef _WIN32
#include <windows.h>

#include "base/utf16.h"
#else
#include <iconv.h>
#endif

#include "platform/cp932_codec.h"
#include "tests/temp_tree.h"

namespace qm::test {

// Read back by the system's own converter, not the program's.
#ifdef _WIN32
std::string DecodeCp932(const std::string& bytes) {
  // For an empty input the size query below would return 0, which the check would report as
  // undecodable.
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  // The call with no buffer only measures the UTF-16 length. MB_ERR_INVALID_CHARS makes bytes that
  // are not code page 932 fail instead of being replaced.
  const int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (n <= 0) return "UNDECODABLE";
  std::u16string wide(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), size,
                      reinterpret_cast<wchar_t*>(wide.data()), n);
  return Utf16ToUtf8(wide);
}

#else
std::string DecodeCp932(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  // A code page 932 character, whether one byte or two, becomes at most three UTF-8 bytes, so
  // three times the input plus some slack is enough room.
  std::string out(bytes.size() * 3 + 16, '\0');
  char* src = const_cast<char*>(bytes.data());
  size_t srcLeft = bytes.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  // Any invalid or incomplete sequence makes iconv return -1, and the whole result becomes
  // "UNDECODABLE".
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1))
    out = "UNDECODABLE";
  else
    out.resize(out.size() - dstLeft);
  iconv_close(cd);
  return out;
}

#endif

std::string AsLogged(const std::string& text) {
  return DecodeCp932(EncodeCp932(text));
}

// A last piece with no CR LF still counts as a line. A trailing CR LF adds no empty line, because
// start then equals the size.
std::vector<std::string> LogLines(const std::string& path) {
  const std::string text = DecodeCp932(ReadBytes(path));
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // "yyyy/mm/dd hh:nn:ss "
    bool ok = line.size() >= 20 && line[4] == '/' && line[7] == '/' && line[10] == ' ' &&
              line[13] == ':' && line[16] == ':' && line[19] == ' ';
    // The stamp "yyyy/mm/dd hh:nn:ss " is 20 characters long, so the text from index 20 on is the
    // message.
    lines.push_back(ok ? line.substr(20) : "BAD:" + line);
    start = end + 2;
  }
  return lines;
}

}  // namespace qm::test
