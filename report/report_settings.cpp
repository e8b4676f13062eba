/*
 * Loads and saves the report settings in three groups, each of which opens the settings key for
 * itself, and compares two sets of them. A load overwrites fields in place, so what a missing
 * value does depends on its helper: numbers and font faces keep what they held, texts become
 * empty. A save reports one result for its whole group.
 */
#include "report/report_settings.h"

#include <optional>

#include "plat/core/settings.h"

namespace kv {

namespace {

// Size handed to getSz for every text and face; texts come back with at most 255 bytes.
constexpr std::size_t kTextBuffer = 256;

// Loading uses this too, so the key is opened with Create even when it is only read.
std::optional<plat::reg::Key> settingsKey() {
  return plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
}

void readDword(const plat::reg::Key& k, const char* name, std::uint32_t& v) {
  if (auto d = k.getDword(name)) v = *d;
}

// A header, footer or user text: whatever the buffer holds, empty when missing.
void readText(const plat::reg::Key& k, const char* name, plat::gbk& v) {
  // The status is ignored on purpose here, unlike in readFace: a text that is gone must not leave
  // the old one standing.
  v = k.getSz(name, kTextBuffer).text;
}

// A font face: kept unless read.
void readFace(const plat::reg::Key& k, const char* name, plat::gbk& v) {
  plat::reg::SzResult r = k.getSz(name, kTextBuffer);
  if (r.status == plat::reg::SzStatus::Ok) v = r.text;
}

}  // namespace

// These faces remain in force until loadPicture reads others; the literals are converted because
// the fields hold GBK.
ReportSettings::ReportSettings()
    : font(plat::utf8ToGbk("宋体")), pageHeadFont(plat::utf8ToGbk("黑体")) {}

void ReportSettings::loadContents() {
  auto k = settingsKey();
  if (!k) return;
  readDword(*k, "ReportShow", show);
  readText(*k, "ReportHead", head);
  readText(*k, "ReportTail", tail);
  readText(*k, "ReportUserDefine", userDefine);
  readDword(*k, "ReportUDShow", udShow);
}

void ReportSettings::loadPicture() {
  auto k = settingsKey();
  if (!k) return;
  readDword(*k, "ReportPictureShow", pictureShow);
  readDword(*k, "ReportNote", note);
  readFace(*k, "ReportFont", font);
  readFace(*k, "ReportPageHeadFont", pageHeadFont);
  readDword(*k, "ReportFontSize", fontSize);
}

void ReportSettings::loadColumns() {
  auto k = settingsKey();
  if (!k) return;
  readDword(*k, "ReportARShow", arShow);
  readDword(*k, "ReportPFShow", pfShow);
  readDword(*k, "ReportInfoShow", infoShow);
}

bool ReportSettings::saveContents() const {
  auto k = settingsKey();
  if (!k) return false;
  bool ok = k->setDword("ReportShow", show);
  // The write stands before "&& ok" so that it still runs after an earlier failure; swapped round,
  // one failed value would keep the rest of the group from being saved.
  ok = k->setSz("ReportHead", head) && ok;
  ok = k->setSz("ReportTail", tail) && ok;
  ok = k->setSz("ReportUserDefine", userDefine) && ok;
  ok = k->setDword("ReportUDShow", udShow) && ok;
  return ok;
}

bool ReportSettings::savePicture() const {
  auto k = settingsKey();
  if (!k) return false;
  bool ok = k->setDword("ReportPictureShow", pictureShow);
  ok = k->setDword("ReportNote", note) && ok;
  ok = k->setSz("ReportFont", font) && ok;
  ok = k->setSz("ReportPageHeadFont", pageHeadFont) && ok;
  ok = k->setDword("ReportFontSize", fontSize) && ok;
  return ok;
}

bool ReportSettings::saveColumns() const {
  auto k = settingsKey();
  if (!k) return false;
  bool ok = k->setDword("ReportARShow", arShow);
  ok = k->setDword("ReportPFShow", pfShow) && ok;
  ok = k->setDword("ReportInfoShow", infoShow) && ok;
  return ok;
}

ReportSettingsChange compareSettings(const ReportSettings& a, const ReportSettings& b) {
  ReportSettingsChange c;
  c.contents = a.head != b.head || a.tail != b.tail || a.show != b.show ||
               a.pictureShow != b.pictureShow || a.note != b.note || a.udShow != b.udShow ||
               a.userDefine != b.userDefine || a.arShow != b.arShow || a.pfShow != b.pfShow ||
               a.infoShow != b.infoShow;
  // The size word is compared whole, so going from 0x180F to 0x1810, a change of body size alone
  // (15 to 16), sets pageHeadFont too, and through it fonts.
  c.pageHeadFont = a.pageHeadFont != b.pageHeadFont || a.fontSize != b.fontSize;
  c.fonts = c.pageHeadFont || a.font != b.font;
  return c;
}

}  // namespace kv
