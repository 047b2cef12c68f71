// The log's text: the shared escaping walk over the system's converter, asked once per distinct
// character and cached, since the result listing encodes millions of paths that share few
// characters.
#include <mutex>
#include <unordered_map>

#include "base/text.h"
#include "platform/cp932_codec.h"

namespace qm {
namespace {

class Cp932Table {
 public:
  // The code page 932 bytes of one character given as its UTF-8 bytes, or empty when the
  // character has none that read back as itself.
  const std::string& Lookup(uint32_t codePoint, std::string_view utf8) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = cache_.find(codePoint);
    if (it != cache_.end()) return it->second;
    return cache_.emplace(codePoint, Cp932Bytes(utf8)).first->second;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<uint32_t, std::string> cache_;
};

Cp932Table& Table() {
  static Cp932Table table;
  return table;
}

void WriteCp932(uint32_t cp, std::string_view bytes, std::string& out) {
  // U+0080..U+009F are controls: Windows' code page 932 would pass U+0080 on as the raw byte
  // 0x80, which no reader takes for that character.
  if (cp <= 0x9F) {
    AppendCodePoint(cp, out);
    return;
  }
  const std::string& cp932 = Table().Lookup(cp, bytes);
  if (cp932.empty()) {
    AppendCodePoint(cp, out);
  } else {
    out += cp932;
  }
}

}  // namespace

std::string EncodeCp932(std::string_view utf8) {
  return EscapeText(utf8, WriteCp932);
}

}  // namespace qm
