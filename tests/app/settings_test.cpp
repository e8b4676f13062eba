// Main-frame settings: defaults, stored values, stations, the instance file.
#include <gtest/gtest.h>

#include <QFile>

#include "app/frame_settings.h"
#include "app/main_frame.h"
#include "plat/core/settings.h"
#include "tests/ui/qt_test_env.h"

namespace {

using plat::reg::Open;

// Each test writes values through key() into the user's settings store, then loads a fresh
// MainFrameSettings, or builds a CMainFrame, and compares its members. Storing comes before
// loading, and a new object is loaded after each change, because the members hold what the last
// LoadSettings read. The defaults test depends on the store holding none of these values.
class SettingsTest : public ::testing::Test {
 protected:
  kvtest::Sandbox box;
  // Open::Create makes a missing key, so tests can write to a key nobody has opened yet. The
  // result is dereferenced unchecked.
  plat::reg::Key key(const std::string& path) { return *plat::reg::openKey(path, Open::Create); }
  plat::reg::Key settings() { return key(plat::SettingsKeys::settings()); }
};

TEST_F(SettingsTest, MissingValuesGiveTheDefaults) {
  MainFrameSettings s;
  s.LoadSettings();
  EXPECT_EQ(s.m_nCommPort, 1);
  EXPECT_EQ(s.m_nLinkType, 32);
  EXPECT_EQ(s.m_nSampleRates, (std::array<int, 3>{50, 50, 50}));
  EXPECT_EQ(s.m_nReportShow, 1551);
  EXPECT_EQ(s.m_nReportPictureShow, 1);
  EXPECT_EQ(s.m_nReportNote, 1);
  // Two sizes share one number: the high byte is the page head size and the low byte the body
  // size, so 0x180F is 24 and 15.
  EXPECT_EQ(s.m_nReportFontSize, 0x180F);
  EXPECT_EQ(s.m_strReportFont, plat::utf8ToGbk("宋体"));
  EXPECT_EQ(s.m_strReportPageHeadFont, plat::utf8ToGbk("黑体"));
  EXPECT_EQ(s.m_nReportARShow, 255);
  EXPECT_EQ(s.m_nReportPFShow, 63);
  EXPECT_EQ(s.m_nRCPlan, 1);
  EXPECT_EQ(s.m_nRCTime, 1000);
  EXPECT_EQ(s.m_nJYAdvanceMask, 1);
  EXPECT_EQ(s.m_nSamplerFileNameChoice, 1);
  EXPECT_EQ(s.m_nCommMode, 0);
  EXPECT_TRUE(s.m_mapTempZoneName.empty());
  EXPECT_TRUE(s.m_mapPressureChannel.empty());
  EXPECT_EQ(s.m_chlFunc[0].type, 1);
  EXPECT_EQ(s.m_chlFunc[0].unit, "") << "a missing unit is empty, not mV";
  EXPECT_EQ(s.m_chlFunc[0].coef[0], 1.0f);
  EXPECT_EQ(s.m_lstModuleNames.size(), 5u);
  EXPECT_EQ(s.m_lstModuleNames[3], plat::utf8ToGbk("CMC柱箱"));
  // Every access creates its key.
  EXPECT_TRUE(plat::reg::Store::user()->keyExists(plat::SettingsKeys::function()));
}

TEST_F(SettingsTest, StoredValuesRoundTripPerStation) {
  auto k = settings();
  k.setDword("COMM", 3);
  k.setDword("Type", 17);
  k.setDword("Sample1", 0);  // 0 also gives 50
  k.setDword("Sample2", 20);
  k.setDword("FileNameStyle2", 4);
  // The name without a number belongs to station 1, while station 2 reads UserDefine2.
  k.setSz("UserDefine", plat::utf8ToGbk("甲"));
  k.setSz("UserDefine2", "");
  k.setDword("ReportFontSize", (26 << 8) | 12);
  k.setDword("AtteUsed", 1);
  k.setDword("AtteFactor", -3);
  k.setDword("DetChoice2", 0x1234);
  // A text longer than its buffer is cut at a character boundary.
  k.setSz("ARDir", std::string(126, 'a') + plat::utf8ToGbk("谱"));
  MainFrameSettings s;
  s.LoadSettings();
  EXPECT_EQ(s.m_nCommPort, 3);
  EXPECT_EQ(s.m_nLinkType, 17);
  EXPECT_EQ(s.reportHeadFontSize(), 26);
  EXPECT_EQ(s.reportBodyFontSize(), 12);
  // One byte is kept per detector entry, so 0x1234 loses its high byte and arrives as 0x34.
  EXPECT_EQ(s.m_byDetConfig[7], 0x34);
  EXPECT_EQ(s.m_byDetConfig[6], 0);
  // The last character takes two bytes in GBK, making the stored text 128 bytes. It is dropped
  // whole, leaving 126 bytes, not 127 with half a character at the end.
  EXPECT_EQ(s.m_strARDir, std::string(126, 'a'));

  // Picks the station's values out of what was already loaded; no second LoadSettings is needed.
  s.selectStation(1);
  EXPECT_EQ(s.m_nSampleRate, 50);
  EXPECT_EQ(s.m_strUserDefine, plat::utf8ToGbk("甲"));
  s.selectStation(2);
  EXPECT_EQ(s.m_nSampleRate, 20);
  EXPECT_EQ(s.m_nFileNameStyle, 4);
  EXPECT_EQ(s.m_strUserDefine, "2") << "an empty name becomes the station number";
}

TEST_F(SettingsTest, ZonesPressureChannelsAndFunctions) {
  auto t = key(plat::SettingsKeys::temperature());
  t.setDword("ShowTemp", 0);
  // The mask lets every zone through here, so the empty map below can come from ShowTemp alone.
  t.setDword("TempMask", 0xFF);
  t.setSz("1", "Oven  ");
  t.setSz("3", "Det");
  t.setSz("4", "   ");
  MainFrameSettings s;
  s.LoadSettings();
  EXPECT_TRUE(s.m_mapTempZoneName.empty()) << "ShowTemp 0 loads no names";
  t.setDword("ShowTemp", 1);
  // Bit n-1 stands for zone n: 0b1101 selects zones 1, 3 and 4. Zone 4 still drops out because its
  // name is blank, and zone 1 loses its trailing blanks.
  t.setDword("TempMask", 0b1101);
  auto p = key(plat::SettingsKeys::pressure());
  p.setDword("INJ1", 5);
  p.setDword("DET2", 0);
  p.setDword("AUXJY4", 9);
  MainFrameSettings s2;
  s2.LoadSettings();
  EXPECT_EQ(s2.m_mapTempZoneName, (std::map<int, plat::gbk>{{1, "Oven"}, {3, "Det"}}));
  EXPECT_TRUE(s2.m_mapPressureChannel.empty()) << "EPC 0 loads no channels";
  p.setDword("EPC", 1);
  auto f = key(plat::SettingsKeys::function());
  f.setDword("UseFunc2", 1);
  f.setDword("FuncType2", 3);
  // Four coefficients are read: the blank before -1 is accepted and the fifth number, 9, is
  // ignored.
  f.setSz("FuncPara2", "2.5, -1,0.5,4,9");
  f.setSz("YUnit2", "mAU-long-unit");
  MainFrameSettings s3;
  s3.LoadSettings();
  // INJ1 maps to 1 and AUXJY4 to 52; DET2 is left out because its stored channel is 0.
  EXPECT_EQ(s3.m_mapPressureChannel, (std::map<int, int>{{1, 5}, {52, 9}}));
  EXPECT_EQ(s3.m_chlFunc[1].enabled, 1);
  EXPECT_EQ(s3.m_chlFunc[1].type, 3);
  EXPECT_EQ(s3.m_chlFunc[1].coef, (std::array<float, 4>{2.5f, -1.0f, 0.5f, 4.0f}));
  // The unit is cut to seven bytes.
  EXPECT_EQ(s3.m_chlFunc[1].unit, "mAU-lon");
}

TEST_F(SettingsTest, InstanceFileRenamesKeysAndCaption) {
  {
    // The inner block closes the file before a frame is built, so the frame finds the text on
    // disk.
    QFile ini(box.path() + "/KV7400.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("   \r\nrest");
  }
  {
    CMainFrame frame;
    frame.SetStation(2);
    EXPECT_EQ(frame.m_bIniSuffix, 0) << "a line of blanks changes nothing";
    EXPECT_EQ(plat::SettingsKeys::settings(), "Software\\Kv7400\\settings");
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("KV7400液相色谱工作站 - 通道2"));
  }
  {
    QFile ini(box.path() + "/KV7400.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("LabB \r\nignored");
  }
  // Written under its full name, because the key names do not carry the suffix until the next
  // frame is constructed.
  key("Software\\KV7400_LabB\\settings").setDword("COMM", 7);
  CMainFrame frame;
  frame.SetStation(1);
  EXPECT_EQ(frame.m_bIniSuffix, 1);
  EXPECT_EQ(plat::SettingsKeys::settings(), "Software\\KV7400_LabB\\settings");
  EXPECT_EQ(plat::SettingsKeys::function(), "Software\\KV7400_LabB\\Function");
  EXPECT_EQ(plat::SettingsKeys::device(), "software\\KV7400_LabB\\device");
  EXPECT_EQ(frame.m_nCommPort, 7);
  EXPECT_TRUE(frame.windowTitle().endsWith(QStringLiteral("通道1-II")));
  // A line that is no plain word is treated as empty.
  {
    QFile ini(box.path() + "/KV7400.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("a\\b\n");
  }
  // The constructor alone reads the file. Key names are shared by the whole process, so this frame
  // switches them back although the earlier frame, with its suffix, still exists.
  CMainFrame other;
  EXPECT_EQ(other.m_bIniSuffix, 0);
  EXPECT_EQ(plat::SettingsKeys::settings(), "Software\\Kv7400\\settings");
}

}  // namespace
