/*
 * Reads the main frame's stored settings into members, from the settings, temperature, pressure
 * and function keys. LoadSettings is the full pass and calls LoadReportSettings and
 * LoadCurveSettings, which can also be run alone to refresh their part. A value that is not stored
 * mostly leaves its member as it was, so the members' initial values act as defaults; texts read
 * by readText become empty instead. selectStation then copies one station's entries into the
 * current ones, so it belongs after LoadSettings.
 */
#include "app/frame_settings.h"

#include "instrument/texts.h"
#include "plat/core/format.h"
#include "plat/core/settings.h"
#include "plat/core/strings.h"
#include "app/texts.h"

using plat::reg::Key;
using plat::reg::Open;
using plat::reg::SzStatus;

namespace {

// Every access creates a missing key; a key that cannot be opened is skipped.
std::optional<Key> settingsKey(const std::string& path) {
  return plat::reg::openKey(path, Open::Create);
}

// A missing value leaves v untouched, so the caller's value is the default.
void readInt(const Key& k, const char* name, int& v) {
  if (auto d = k.getDword(name)) v = int(*d);
}

// A text read through a buffer of `bytes`: longer texts are cut at a character boundary.
void readText(const Key& k, const char* name, plat::gbk& v, std::size_t bytes) {
  auto r = k.getSz(name, bytes);
  // Unlike readInt, a missing text empties the member, so a reload does not keep an old one.
  v = r.status == SzStatus::Missing ? plat::gbk() : r.text;
}

// Missing keeps the member as it is.
void readTextKeep(const Key& k, const char* name, plat::gbk& v, std::size_t bytes) {
  auto r = k.getSz(name, bytes);
  if (r.status != SzStatus::Missing) v = r.text;
}

// Taking off single bytes cannot split a character: the second byte of a GBK pair is 0x40 or
// higher, never a space or a tab.
plat::gbk rtrim(plat::gbk s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

}  // namespace

// The default fonts are set here and last through loading, because LoadReportSettings reads both
// with readTextKeep.
MainFrameSettings::MainFrameSettings() {
  m_strReportFont = plat::utf8ToGbk("宋体");
  m_strReportPageHeadFont = plat::utf8ToGbk("黑体");
}

void MainFrameSettings::LoadReportSettings() {
  auto k = settingsKey(plat::SettingsKeys::settings());
  // Without the key every report member keeps its value, the texts included.
  if (!k) return;
  readInt(*k, "ReportShow", m_nReportShow);
  readText(*k, "ReportHead", m_strReportHead, 256);
  readText(*k, "ReportTail", m_strReportTail, 256);
  readText(*k, "ReportUserDefine", m_strReportUserDefine, 256);
  readTextKeep(*k, "ReportFont", m_strReportFont, 256);
  readTextKeep(*k, "ReportPageHeadFont", m_strReportPageHeadFont, 256);
  readInt(*k, "ReportFontSize", m_nReportFontSize);
  readInt(*k, "ReportPictureShow", m_nReportPictureShow);
  readInt(*k, "ReportNote", m_nReportNote);
  readInt(*k, "ReportUDShow", m_nReportUDShow);
  readInt(*k, "ReportARShow", m_nReportARShow);
  readInt(*k, "ReportPFShow", m_nReportPFShow);
  readInt(*k, "ReportInfoShow", m_nReportInfoShow);
}

void MainFrameSettings::LoadCurveSettings() {
  if (auto k = settingsKey(plat::SettingsKeys::settings())) {
    readInt(*k, "ShowVuCurve", m_bShowVuCurve);
    readInt(*k, "VuCurveMask", m_nVuCurveMask);
    readInt(*k, "ShowPumpVolt", m_bShowPumpVolt);
    readInt(*k, "InstallCQPump", m_bInstallCQPump);
    readInt(*k, "InstallCMCPump", m_bInstallCMCPump);
  }
  // Cleared first, since this method runs again after the curve dialog and the names would double.
  // The list is filled even when the key could not be opened.
  m_lstModuleNames.clear();
  for (plat::TextId name : {txt::app::ovenTitle, txt::app::pumpTitle, txt::app::derivTitle,
                            txt::app::cmcOvenTitle, txt::instrument::cmcPumpTitle})
    m_lstModuleNames.push_back(plat::utf8ToGbk(plat::text(name)));
}

void MainFrameSettings::LoadSettings() {
  if (auto k = settingsKey(plat::SettingsKeys::settings())) {
    readInt(*k, "COMM", m_nCommPort);
    readInt(*k, "Type", m_nLinkType);
    readInt(*k, "Sample1", m_nSampleRates[0]);
    readInt(*k, "Sample2", m_nSampleRates[1]);
    // A stored rate of 0 counts as not set and becomes 50.
    for (int i = 0; i < 2; ++i)
      if (m_nSampleRates[std::size_t(i)] == 0) m_nSampleRates[std::size_t(i)] = 50;
    readInt(*k, "DetStart", m_bDetStart);
    readInt(*k, "AutoPeak", m_bAutoPeak);
  }
  // Temperature zone names.
  if (auto k = settingsKey(plat::SettingsKeys::temperature())) {
    int show = 0, mask = 0;
    readInt(*k, "ShowTemp", show);
    readInt(*k, "TempMask", mask);
    if (show)
      for (int i = 1; i <= 8; ++i) {
        // Bit i - 1 of the mask selects zone i: a mask of 5 reads zones 1 and 3. The names are
        // stored under "1" to "8".
        if (!(mask & (1 << (i - 1)))) continue;
        plat::gbk name;
        readText(*k, std::to_string(i).c_str(), name, 32);
        name = rtrim(name);
        // A blank name adds no entry, so a zone found in the map has a name to show.
        if (!name.empty()) m_mapTempZoneName[i] = name;
      }
  }
  // Pressure and flow hardware.
  if (auto k = settingsKey(plat::SettingsKeys::pressure())) {
    readInt(*k, "EPC", m_nEPC);
    // The channels are read only when EPC is not 0. The map goes from the code in the table to the
    // stored number: "EPC1" stored as 3 gives entry 33 the value 3. Missing and zero values get no
    // entry.
    if (m_nEPC) {
      static const std::pair<const char*, int> channels[] = {
          {"INJ1", 1},    {"INJ2", 2},    {"DET1", 17},  {"DET2", 18}, {"DET3", 19},
          {"EPC1", 33},   {"EPC2", 34},   {"EPC3", 35},  {"EPC4", 36}, {"AUXJY1", 49},
          {"AUXJY2", 50}, {"AUXJY3", 51}, {"AUXJY4", 52}};
      for (auto [name, code] : channels)
        if (auto v = k->getDword(name); v && *v) m_mapPressureChannel[code] = int(*v);
    }
  }
  if (auto k = settingsKey(plat::SettingsKeys::settings())) {
    readInt(*k, "FileNameStyle", m_nFileNameStyles[0]);
    readInt(*k, "FileNameStyle2", m_nFileNameStyles[1]);
    readInt(*k, "FileNameStyle3", m_nFileNameStyles[2]);
    readText(*k, "UserDefine", m_strUserDefines[0], 32);
    readText(*k, "UserDefine2", m_strUserDefines[1], 32);
    readText(*k, "UserDefine3", m_strUserDefines[2], 32);
    readText(*k, "ARDir", m_strARDir, 128);
    readText(*k, "PDFDir", m_strPDFDir, 128);
    readInt(*k, "AutoARTxt", m_bAutoARTxt);
  }
  LoadReportSettings();
  if (auto k = settingsKey(plat::SettingsKeys::settings())) {
    readInt(*k, "CommMode", m_nCommMode);
    readInt(*k, "RCFilter", m_bRCFilter);
    readInt(*k, "RCPlan", m_nRCPlan);
    readInt(*k, "RCTime", m_nRCTime);
    // Only the low byte is kept: 0x1FF is stored as 0xFF. A missing value leaves the byte alone.
    if (auto v = k->getDword("DetChoice1")) m_byDetConfig[6] = std::uint8_t(*v & 0xFF);
    if (auto v = k->getDword("DetChoice2")) m_byDetConfig[7] = std::uint8_t(*v & 0xFF);
  }
  // Channel data functions.
  if (auto k = settingsKey(plat::SettingsKeys::function())) {
    for (int n = 1; n <= 2; ++n) {
      ChannelFunctionSetting& f = m_chlFunc[std::size_t(n - 1)];
      const std::string s = std::to_string(n);
      // Here a missing value does not keep the member: the function goes back to disabled, and its
      // type to 1.
      f.enabled = int(k->getDword("UseFunc" + s).value_or(0));
      f.type = int(k->getDword("FuncType" + s).value_or(1));
      auto para = k->getSz("FuncPara" + s, 64);
      if (para.status != SzStatus::Missing) {
        const auto vals = plat::parseFloatList(para.text);
        // Numbers after the fourth are ignored, and a shorter list leaves the remaining
        // coefficients as they were: two numbers set coef[0] and coef[1] only.
        for (std::size_t i = 0; i < vals.size() && i < 4; ++i) f.coef[i] = float(vals[i]);
      }
      auto unit = k->getSz("YUnit" + s, 64);
      f.unit = unit.status == SzStatus::Missing ? plat::gbk() : plat::cutGbk(unit.text, 7);
    }
  }
  if (auto k = settingsKey(plat::SettingsKeys::settings())) {
    readInt(*k, "JYAdvanceMask", m_nJYAdvanceMask);
    readInt(*k, "AtteUsed", m_bAtteUsed);
    readInt(*k, "AtteFactor", m_nAtteFactor);
  }
  LoadCurveSettings();
  if (auto k = settingsKey(plat::SettingsKeys::settings())) {
    readInt(*k, "UseAS5520SNAsFN", m_bUseSamplerNameAsFileName);
    readInt(*k, "AS5520FNChoise", m_nSamplerFileNameChoice);
  }
}

// Any number but 2 selects station 1, so the index below is 0 or 1. The current values are copies:
// a later change to the arrays shows only when the station is selected again.
void MainFrameSettings::selectStation(int station) {
  m_nStation = station == 2 ? 2 : 1;
  const std::size_t i = std::size_t(m_nStation - 1);
  m_nSampleRate = m_nSampleRates[i];
  m_nFileNameStyle = m_nFileNameStyles[i];
  // An empty user text is replaced by the station's number, "2" for station 2; the stored entry
  // itself stays empty.
  m_strUserDefine = m_strUserDefines[i].empty() ? plat::fmt("%d", m_nStation) : m_strUserDefines[i];
}
