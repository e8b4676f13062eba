#include "plat/core/xls.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "plat/core/bytes.h"
#include "plat/core/files.h"
#include "plat/core/gbk.h"

namespace plat::xls {
namespace {

static_assert(std::numeric_limits<double>::is_iec559, "NUMBER cells hold IEEE doubles");

// BIFF8 record types.
enum : std::uint16_t {
  recBof = 0x0809,
  recEof = 0x000A,
  recCodepage = 0x0042,
  recWindow1 = 0x003D,
  recFont = 0x0031,
  recFormat = 0x041E,
  recXf = 0x00E0,
  recStyle = 0x0293,
  recBoundsheet = 0x0085,
  recSst = 0x00FC,
  recContinue = 0x003C,
  recExtsst = 0x00FF,
  recDimensions = 0x0200,
  recColinfo = 0x007D,
  recLabelsst = 0x00FD,
  recNumber = 0x0203,
  recBoolerr = 0x0205,
  recWindow2 = 0x023E,
};

constexpr std::size_t maxPayload = 8224;
constexpr int firstCustomFormat = 164;
constexpr int firstStyleXf = 16;  // 15 style XFs and the default cell XF come first
constexpr int defaultCellXf = 15;
constexpr std::uint16_t defaultFontHeight = 200;
constexpr char16_t defaultFace[] = u"Arial";

// Compound file: 512-byte sectors, FAT only in the header's 109 slots.
constexpr std::size_t sectorSize = 512;
constexpr std::size_t idsPerSector = sectorSize / 4;
constexpr std::size_t maxFatSectors = 109;
constexpr std::size_t minStreamSize = 4096;  // smaller streams would belong in a mini stream
// Stream sectors, one directory sector and the FAT sectors must all be mapped by 109 FAT sectors.
constexpr std::size_t maxStreamSize =
    (maxFatSectors * idsPerSector - maxFatSectors - 1) * sectorSize;
constexpr std::uint32_t freeSect = 0xFFFFFFFF;
constexpr std::uint32_t endOfChain = 0xFFFFFFFE;
constexpr std::uint32_t fatSect = 0xFFFFFFFD;
constexpr std::uint32_t noStream = 0xFFFFFFFF;

// The workbook stream and the compound file, built record by record.
class Bytes : public plat::bytes::Writer {
 public:
  // One record written in place: begin(), payload, end() patches the length.
  void begin(std::uint16_t type) {
    start_ = size();
    u16(type);
    u16(0);
  }
  void end() {
    const std::size_t n = size() - start_ - 4;
    if (n > maxPayload) tooLong_ = true;
    patchU16(start_ + 2, static_cast<std::uint16_t>(std::min(n, maxPayload)));
  }
  std::size_t recordStart() const { return start_; }
  std::size_t room() const { return maxPayload - (size() - start_ - 4); }
  // Every record kept to the payload limit.
  bool ok() const { return !tooLong_; }

 private:
  std::size_t start_ = 0;
  bool tooLong_ = false;
};

bool wide(std::u16string_view s) {
  return std::any_of(s.begin(), s.end(), [](char16_t c) { return c > 0xFF; });
}

void putChars(Bytes& b, std::u16string_view s, bool isWide) {
  for (char16_t c : s) isWide ? b.u16(c) : b.u8(c);
}

// Unicode string with a 1- or 2-byte character count, 8-bit when every character allows it.
void putString(Bytes& b, std::u16string_view s, int countBytes) {
  const bool w = wide(s);
  countBytes == 1 ? b.u8(static_cast<unsigned>(s.size())) : b.u16(static_cast<unsigned>(s.size()));
  b.u8(w ? 1 : 0);
  putChars(b, s, w);
}

// At most n code units, never ending between the halves of a surrogate pair.
std::u16string_view cut(std::u16string_view s, std::size_t n) {
  if (s.size() <= n) return s;
  if (n > 0 && s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF) --n;
  return s.substr(0, n);
}

void bof(Bytes& b, unsigned kind) {
  b.begin(recBof);
  b.u16(0x0600);  // BIFF8
  b.u16(kind);    // 0x0005 workbook globals, 0x0010 worksheet
  b.u16(0x0DBB);  // build
  b.u16(0x07CC);  // year
  b.u32(0);       // file history
  b.u32(0x0006);  // lowest BIFF version that reads it
  b.end();
}

void eof(Bytes& b) {
  b.begin(recEof);
  b.end();
}

void font(Bytes& b, const Font& f) {
  b.begin(recFont);
  b.u16(f.height);
  b.u16(0);       // not italic, not struck out
  b.u16(0x7FFF);  // automatic colour
  b.u16(f.weight);
  b.u16(0);  // no super- or subscript
  b.u8(0);   // no underline
  b.u8(0);   // family
  b.u8(0);   // character set
  b.u8(0);
  putString(b, f.name.empty() ? std::u16string_view(defaultFace) : std::u16string_view(f.name), 1);
  b.end();
}

void xf(Bytes& b, unsigned fontIndex, unsigned format, bool style, unsigned align,
        unsigned usedFlags) {
  b.begin(recXf);
  b.u16(fontIndex);
  b.u16(format);
  b.u16(style ? 0xFFF5 : 0x0001);  // locked; a style has no parent, a cell's parent is Normal
  b.u8(align);                     // horizontal in bits 0-2, vertical in bits 4-6
  b.u8(0);                         // no rotation
  b.u8(0);                         // no indent
  b.u8(usedFlags);
  b.u32(0);       // no borders
  b.u32(0);       // no pattern
  b.u16(0x20C0);  // pattern colours: system window text and background
  b.end();
}

// Shared string table; a string that does not fit the record begins the next CONTINUE, so it is
// never split, unless it is longer than a whole record.
void sst(Bytes& b, const std::vector<std::u16string_view>& strings, std::uint32_t total) {
  const std::size_t n = strings.size();
  // Eight strings per EXTSST bucket, more when the bucket list would outgrow its record.
  const std::size_t perBucket = std::max<std::size_t>(8, (n + 1026) / 1027);
  std::vector<std::pair<std::uint32_t, unsigned>> buckets;
  b.begin(recSst);
  b.u32(total);
  b.u32(static_cast<std::uint32_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const std::u16string_view s = strings[i];
    const bool w = wide(s);
    const std::size_t unit = w ? 2 : 1;
    const std::size_t whole = 3 + s.size() * unit;
    if (whole > b.room() && (whole <= maxPayload || b.room() < 3 + unit)) {
      b.end();
      b.begin(recContinue);
    }
    if (i % perBucket == 0)
      buckets.emplace_back(static_cast<std::uint32_t>(b.size()),
                           static_cast<unsigned>(b.size() - b.recordStart()));
    b.u16(static_cast<unsigned>(s.size()));
    b.u8(w ? 1 : 0);
    std::size_t done = 0;
    for (;;) {
      const std::size_t fit = std::min(s.size() - done, b.room() / unit);
      putChars(b, s.substr(done, fit), w);
      done += fit;
      if (done == s.size()) break;
      // The rest of an overlong string continues after a repeated option byte.
      b.end();
      b.begin(recContinue);
      b.u8(w ? 1 : 0);
    }
    if (b.size() > maxStreamSize) break;  // the caller refuses it
  }
  b.end();
  b.begin(recExtsst);
  b.u16(static_cast<unsigned>(perBucket));
  for (const auto& [at, inRecord] : buckets) {
    b.u32(at);
    b.u16(inRecord);
    b.u16(0);
  }
  b.end();
}

void directoryEntry(Bytes& b, std::u16string_view name, unsigned type, std::uint32_t child,
                    std::uint32_t start, std::uint32_t size) {
  for (char16_t c : name) b.u16(c);
  b.zeros(64 - 2 * name.size());
  b.u16(name.empty() ? 0 : static_cast<unsigned>(2 * (name.size() + 1)));
  b.u8(type);               // 0 unused, 2 stream, 5 root
  b.u8(type == 0 ? 0 : 1);  // black
  b.u32(noStream);          // left sibling
  b.u32(noStream);          // right sibling
  b.u32(child);
  b.zeros(16 + 4 + 8 + 8);  // class id, state bits, creation and modification times
  b.u32(start);
  b.u32(size);
  b.u32(0);
}

// The compound file around one "Workbook" stream.
std::optional<std::string> compoundFile(std::string stream) {
  if (stream.size() < minStreamSize) stream.resize(minStreamSize, '\0');
  if (stream.size() > maxStreamSize) return std::nullopt;
  const std::size_t streamSectors = (stream.size() + sectorSize - 1) / sectorSize;
  std::size_t fatSectors = 1;
  while (fatSectors * idsPerSector < streamSectors + 1 + fatSectors) ++fatSectors;
  if (fatSectors > maxFatSectors) return std::nullopt;
  const auto dirSector = static_cast<std::uint32_t>(streamSectors);
  const auto firstFat = dirSector + 1;

  Bytes b;
  b.raw(std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  b.zeros(16);    // class id
  b.u16(0x003E);  // minor version
  b.u16(0x0003);  // major version 3: 512-byte sectors
  b.u16(0xFFFE);  // little-endian
  b.u16(9);       // sector size 2^9
  b.u16(6);       // mini sector size 2^6
  b.zeros(6);
  b.u32(0);  // directory sectors (always 0 in version 3)
  b.u32(static_cast<std::uint32_t>(fatSectors));
  b.u32(dirSector);
  b.u32(0);  // transaction signature
  b.u32(minStreamSize);
  b.u32(endOfChain);  // no mini FAT
  b.u32(0);
  b.u32(endOfChain);  // no DIFAT sectors
  b.u32(0);
  for (std::size_t i = 0; i < maxFatSectors; ++i)
    b.u32(i < fatSectors ? firstFat + static_cast<std::uint32_t>(i) : freeSect);

  b.raw(stream);
  b.zeros(streamSectors * sectorSize - stream.size());

  directoryEntry(b, u"Root Entry", 5, 1, endOfChain, 0);
  directoryEntry(b, u"Workbook", 2, noStream, 0, static_cast<std::uint32_t>(stream.size()));
  directoryEntry(b, u"", 0, noStream, 0, 0);
  directoryEntry(b, u"", 0, noStream, 0, 0);

  for (std::size_t i = 0; i < fatSectors * idsPerSector; ++i) {
    if (i + 1 < streamSectors)
      b.u32(static_cast<std::uint32_t>(i + 1));
    else if (i + 1 == streamSectors || i == dirSector)
      b.u32(endOfChain);
    else if (i >= firstFat && i < firstFat + fatSectors)
      b.u32(fatSect);
    else
      b.u32(freeSect);
  }
  return b.take();
}

struct BuiltinFormat {
  std::u16string_view code;
  int id;
};
constexpr std::array<BuiltinFormat, 9> builtinFormats{{
    {u"General", 0},
    {u"0", 1},
    {u"0.00", 2},
    {u"#,##0", 3},
    {u"#,##0.00", 4},
    {u"0%", 9},
    {u"0.00%", 10},
    {u"0.00E+00", 11},
    {u"@", 49},
}};

bool sameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

std::u16string asciiToU16(std::string_view s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

bool Sheet::accepts(int row, int col, StyleId style) const {
  return row >= 0 && row < maxRows && col >= 0 && col < maxCols && style >= defaultStyle &&
         style < book_.styleCount();
}

bool Sheet::setColWidth(int col, int w256) {
  if (col < 0 || col >= maxCols) return false;
  widths_[col] = static_cast<std::uint16_t>(std::clamp(w256, 0, 0xFFFF));
  return true;
}

bool Sheet::text(int row, int col, std::u16string value, StyleId style) {
  if (!accepts(row, col, style)) return false;
  value.resize(cut(value, maxTextLength).size());
  cells_[static_cast<std::uint32_t>(row) << 8 | static_cast<std::uint32_t>(col)] = {
      std::move(value), style};
  return true;
}

bool Sheet::number(int row, int col, double value, StyleId style) {
  if (!accepts(row, col, style)) return false;
  cells_[static_cast<std::uint32_t>(row) << 8 | static_cast<std::uint32_t>(col)] = {value, style};
  return true;
}

Sheet& Workbook::addSheet(std::u16string name) {
  for (char16_t& c : name)
    if (std::u16string_view(u":\\/?*[]").find(c) != std::u16string_view::npos || c < 0x20) c = u'_';
  name.resize(cut(name, maxSheetNameLength).size());
  if (name.empty()) name = u"Sheet" + asciiToU16(std::to_string(sheets_.size() + 1));
  auto taken = [&](std::u16string_view n) {
    return std::any_of(sheets_.begin(), sheets_.end(),
                       [&](const auto& s) { return sameNameIgnoringCase(s->name(), n); });
  };
  if (taken(name)) {
    for (int k = 2;; ++k) {
      const std::u16string suffix = u" (" + asciiToU16(std::to_string(k)) + u")";
      std::u16string candidate(cut(name, maxSheetNameLength - suffix.size()));
      candidate += suffix;
      if (!taken(candidate)) {
        name = std::move(candidate);
        break;
      }
    }
  }
  sheets_.push_back(std::unique_ptr<Sheet>(new Sheet(*this, std::move(name))));
  return *sheets_.back();
}

StyleId Workbook::addStyle(const Font& f, std::u16string_view format, HAlign h, VAlign v) {
  Font face = f;
  face.name.resize(cut(face.name, 31).size());
  face.height = std::clamp<std::uint16_t>(face.height, 20, 8191);  // 1 to 409.55 points
  face.weight = std::clamp<std::uint16_t>(face.weight, 100, 1000);
  auto fit = std::find(fonts_.begin(), fonts_.end(), face);
  if (fit == fonts_.end()) fit = fonts_.insert(fonts_.end(), face);

  format = cut(format, 255);
  int formatId = 0;
  if (!format.empty()) {
    const auto bit = std::find_if(builtinFormats.begin(), builtinFormats.end(),
                                  [&](const BuiltinFormat& b) { return b.code == format; });
    if (bit != builtinFormats.end()) {
      formatId = bit->id;
    } else {
      auto cit = std::find(formats_.begin(), formats_.end(), format);
      if (cit == formats_.end()) cit = formats_.insert(formats_.end(), std::u16string(format));
      formatId = firstCustomFormat + static_cast<int>(cit - formats_.begin());
    }
  }
  styles_.push_back({static_cast<int>(fit - fonts_.begin()), formatId, h, v});
  return static_cast<StyleId>(styles_.size() - 1);
}

std::optional<std::string> Workbook::bytes() const {
  if (sheets_.empty()) return std::nullopt;  // Excel opens no workbook without a sheet
  // Shared strings in order of first use.
  std::vector<std::u16string_view> strings;
  std::unordered_map<std::u16string_view, std::uint32_t> index;
  std::uint32_t textCells = 0;
  for (const auto& sheet : sheets_) {
    for (const auto& [key, cell] : sheet->cells_) {
      if (const auto* s = std::get_if<std::u16string>(&cell.value)) {
        ++textCells;
        if (index.emplace(*s, static_cast<std::uint32_t>(strings.size())).second)
          strings.push_back(*s);
      }
    }
  }

  Bytes b;
  bof(b, 0x0005);
  b.begin(recCodepage);
  b.u16(1200);  // UTF-16
  b.end();
  b.begin(recWindow1);
  for (unsigned v : {0x01E0u, 0x005Au, 0x3FCFu, 0x2A4Eu, 0x0038u, 0u, 0u, 1u, 0x0258u}) b.u16(v);
  b.end();
  for (int i = 0; i < 4; ++i) font(b, Font{{}, defaultFontHeight, 400});
  for (const Font& f : fonts_) font(b, f);
  for (std::size_t i = 0; i < formats_.size(); ++i) {
    b.begin(recFormat);
    b.u16(firstCustomFormat + static_cast<unsigned>(i));
    putString(b, formats_[i], 2);
    b.end();
  }
  xf(b, 0, 0, true, 0x20, 0x00);  // Normal
  for (int i = 1; i < 15; ++i) xf(b, 0, 0, true, 0x20, 0xF4);
  xf(b, 0, 0, false, 0x20, 0x00);  // default cell format
  for (const Style& s : styles_) {
    // Font index 4 does not exist: our fonts are numbered from 5.
    xf(b, 5 + static_cast<unsigned>(s.font), static_cast<unsigned>(s.format), false,
       static_cast<unsigned>(s.h) | static_cast<unsigned>(s.v) << 4, 0x1C);
  }
  b.begin(recStyle);
  b.u16(0x8000);  // built-in style on XF 0
  b.u8(0);        // Normal
  b.u8(0xFF);
  b.end();
  std::vector<std::size_t> sheetOffsetAt;
  for (const auto& sheet : sheets_) {
    b.begin(recBoundsheet);
    sheetOffsetAt.push_back(b.size());
    b.u32(0);  // patched below
    b.u16(0);  // visible worksheet
    putString(b, sheet->name(), 1);
    b.end();
  }
  sst(b, strings, textCells);
  eof(b);

  for (std::size_t si = 0; si < sheets_.size(); ++si) {
    if (b.size() > maxStreamSize) return std::nullopt;
    const Sheet& sheet = *sheets_[si];
    b.patchU32(sheetOffsetAt[si], static_cast<std::uint32_t>(b.size()));
    bof(b, 0x0010);
    for (const auto& [col, width] : sheet.widths_) {
      b.begin(recColinfo);
      b.u16(static_cast<unsigned>(col));
      b.u16(static_cast<unsigned>(col));
      b.u16(width);
      b.u16(defaultCellXf);
      b.u16(0);  // shown
      b.u16(0);
      b.end();
    }
    std::uint32_t firstRow = 0, lastRow = 0;
    unsigned firstCol = 0, lastCol = 0;
    if (!sheet.cells_.empty()) {
      firstRow = sheet.cells_.begin()->first >> 8;
      lastRow = (sheet.cells_.rbegin()->first >> 8) + 1;
      firstCol = maxCols;
      for (const auto& [key, cell] : sheet.cells_) {
        firstCol = std::min(firstCol, key & 0xFFu);
        lastCol = std::max(lastCol, (key & 0xFFu) + 1);
      }
    }
    b.begin(recDimensions);
    b.u32(firstRow);
    b.u32(lastRow);
    b.u16(firstCol);
    b.u16(lastCol);
    b.u16(0);
    b.end();
    for (const auto& [key, cell] : sheet.cells_) {
      const unsigned row = key >> 8, col = key & 0xFFu;
      const unsigned xfIndex =
          cell.style == defaultStyle ? defaultCellXf : firstStyleXf + cell.style;
      if (const auto* s = std::get_if<std::u16string>(&cell.value)) {
        b.begin(recLabelsst);
        b.u16(row);
        b.u16(col);
        b.u16(xfIndex);
        b.u32(index.at(*s));
      } else if (const double d = std::get<double>(cell.value); std::isfinite(d)) {
        b.begin(recNumber);
        b.u16(row);
        b.u16(col);
        b.u16(xfIndex);
        b.f64(d);
      } else {
        // Excel has no infinities or NaN: the cell shows #NUM!.
        b.begin(recBoolerr);
        b.u16(row);
        b.u16(col);
        b.u16(xfIndex);
        b.u8(0x24);
        b.u8(1);  // an error, not a Boolean
      }
      b.end();
      if (b.size() > maxStreamSize) return std::nullopt;
    }
    b.begin(recWindow2);
    b.u16(si == 0 ? 0x06B6 : 0x04B6);  // grid, headers, zeros, outline; the first sheet selected
    b.u16(0);                          // top row
    b.u16(0);                          // left column
    b.u32(64);                         // automatic grid colour
    b.u16(0);
    b.u16(0);
    b.u32(0);
    b.end();
    eof(b);
  }
  if (!b.ok()) return std::nullopt;
  return compoundFile(b.take());
}

bool Workbook::save(const std::string& path) const {
  const auto file = bytes();
  if (!file) return false;
  fs::AtomicFile out(path);
  return out.isOpen() && out.write(*file) && out.commit();
}

std::u16string utf16FromUtf8(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80           ? 1
                      : (c >> 5) == 0x6  ? 2
                      : (c >> 4) == 0xE  ? 3
                      : (c >> 3) == 0x1E ? 4
                                         : 0;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool valid = len > 0 && i + len <= s.size();
    for (std::size_t k = 1; valid && k < len; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) valid = false;
      cp = cp << 6 | (t & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (valid && (cp < least[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
      valid = false;
    if (!valid) {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::u16string utf16FromGbk(std::string_view s) { return utf16FromUtf8(gbkToUtf8(s)); }

}  // namespace plat::xls
