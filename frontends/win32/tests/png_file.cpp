// A plain PNG writer (stored deflate blocks: no compression library needed) over a screen grab.
#include "frontends/win32/tests/png_file.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace qm::win32::test {
namespace {

// Bitwise CRC-32 without a table. The mask 0u - (crc & 1u) is all ones only when the low bit is
// set, so the polynomial is XORed in without a branch. The caller inverts the result.
uint32_t Crc(const uint8_t* data, size_t n, uint32_t crc = 0xFFFFFFFFu) {
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}

// Writes most significant byte first, the byte order PNG uses for lengths and sizes.
void Be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The CRC covers the type and the data but not the length, so the two are joined into body before
// it is computed.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Be32(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  Be32(out, Crc(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

// rgbRows must already hold, for each row, a filter byte followed by RGB triplets; width and
// height go only into the header.
std::vector<uint8_t> Png(int width, int height, const std::vector<uint8_t>& rgbRows) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  Be32(header, static_cast<uint32_t>(width));
  Be32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  Chunk(out, "IHDR", header);
  // A two-byte zlib stream header ahead of the deflate blocks.
  std::vector<uint8_t> z = {0x78, 0x01};
  uint32_t a = 1, b = 0;
  // Stored blocks hold at most 65535 bytes each. The pos == 0 test makes empty data still yield
  // one final empty block. For example, 200,000 bytes give blocks of 65535, 65535, 65535 and 3395,
  // with only the last flagged.
  for (size_t pos = 0; pos < rgbRows.size() || pos == 0;) {
    const size_t n = std::min<size_t>(65535, rgbRows.size() - pos);
    const bool last = pos + n == rgbRows.size();
    z.push_back(last ? 1 : 0);
    // LEN, then its one's complement NLEN, each two bytes, low byte first.
    z.insert(z.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                       static_cast<uint8_t>(~n), static_cast<uint8_t>(~n >> 8)});
    for (size_t i = pos; i < pos + n; ++i) {
      z.push_back(rgbRows[i]);
      // Adler-32 over the raw bytes: two sums modulo 65521, written after the last block with b in
      // the high half.
      a = (a + rgbRows[i]) % 65521;
      b = (b + a) % 65521;
    }
    pos += n;
    if (last) break;
  }
  Be32(z, (b << 16) | a);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return out;
}

}  // namespace

// Copies from the screen, not from the window, so whatever covers the window is captured too. No
// directory or file is touched when the capture fails.
bool SaveWindowPng(HWND window, const std::wstring& dir, const std::wstring& name) {
  RECT r;
  if (!GetWindowRect(window, &r)) return false;
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top row first
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  const bool copied = BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY) != 0;
  std::vector<uint8_t> rows;
  if (copied) {
    const auto* px = static_cast<const uint8_t*>(bits);
    rows.reserve(static_cast<size_t>(h) * (1 + 3 * static_cast<size_t>(w)));
    for (int y = 0; y < h; ++y) {
      rows.push_back(0);  // no filter
      for (int x = 0; x < w; ++x) {
        // The DIB rows are 32-bit blue, green, red, unused, w * 4 bytes each with no padding. They
        // are reordered into RGB here.
        const uint8_t* p = px + (static_cast<size_t>(y) * w + x) * 4;
        rows.insert(rows.end(), {p[2], p[1], p[0]});
      }
    }
  }
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  if (!copied) return false;
  // The result is ignored: a directory that already exists is fine, and one that cannot be made
  // shows up as _wfopen failing.
  CreateDirectoryW(dir.c_str(), nullptr);
  const std::wstring path = dir + L"\\" + name + L".png";
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (f == nullptr) return false;
  const std::vector<uint8_t> png = Png(w, h, rows);
  const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // fclose is checked too, since buffered bytes can still fail to be written when the file is
  // closed.
  return std::fclose(f) == 0 && ok;
}

}  // namespace qm::win32::test
