#pragma once
// The thirteen report settings under "Software\Kv7400\settings": which blocks a report holds,
// page header and footer, user text, chromatogram options, fonts and table columns.
#include <cstdint>

#include "plat/core/gbk.h"

namespace kv {

struct ReportSettings {
  std::uint32_t show = 1551;  // "ReportShow": block bits, 0x200 header, 0x400 footer
  plat::gbk head;             // "ReportHead"
  plat::gbk tail;             // "ReportTail"
  plat::gbk userDefine;       // "ReportUserDefine" (CR LF lines)
  std::uint32_t udShow = 0;   // "ReportUDShow": 0 top, 1 end
  std::uint32_t pictureShow = 1;
  std::uint32_t note = 1;
  plat::gbk font;                   // "ReportFont", 宋体
  plat::gbk pageHeadFont;           // "ReportPageHeadFont", 黑体
  std::uint32_t fontSize = 0x180F;  // body size in the low byte, page-head size in the next
  std::uint32_t arShow = 255;
  std::uint32_t pfShow = 63;
  std::uint32_t infoShow = 0;

  ReportSettings();
  int bodySize() const { return int(fontSize & 0xFF); }
  int pageHeadSize() const { return int((fontSize >> 8) & 0xFF); }

  // Reading: a missing number keeps its value; a missing header, footer or user text becomes
  // empty; the fonts and the size word change only when read. Texts are read as 255 bytes at
  // most. Nothing happens when the key cannot be opened.
  void loadContents();  // ReportShow, ReportHead, ReportTail, ReportUserDefine, ReportUDShow
  void
  loadPicture();  // ReportPictureShow, ReportNote, ReportFont, ReportPageHeadFont, ReportFontSize
  void loadColumns();  // ReportARShow, ReportPFShow, ReportInfoShow
  void load() {
    loadContents();
    loadPicture();
    loadColumns();
  }
  // Writing the same groups; false when the key cannot be opened or a write fails.
  bool saveContents() const;
  bool savePicture() const;
  bool saveColumns() const;
};

// What changed between two readings of the settings: the contents (rebuild the report), the
// fonts, and of those the page-head font.
struct ReportSettingsChange {
  bool contents = false;
  bool fonts = false;
  bool pageHeadFont = false;
  bool any() const { return contents || fonts; }
};
ReportSettingsChange compareSettings(const ReportSettings& before, const ReportSettings& after);

// Font sizes the settings accept (the page's spin ranges).
constexpr int kBodySizeMin = 10, kBodySizeMax = 20, kHeadSizeMin = 20, kHeadSizeMax = 28;

}  // namespace kv
