// Every text of the method pages and of the dialogs built so far fits its control at the
// window's own size, in Chinese and in English: no label, button, group title, tab, list entry
// or grid cell is cut.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>

#include "app/zelo_oper_view.h"
#include "display/ui/cam_test_dlg.h"
#include "display/ui/noise_drift_dlg.h"
#include "app/comm_settings_dlg.h"
#include "app/about_dialog.h"
#include "app/option_dialogs.h"
#include "plat/ui/property_sheet.h"
#include "display/ui/chl_func_dlg.h"
#include "display/ui/color_set_dlg.h"
#include "display/ui/user_axis_page.h"
#include "display/ui/file_dialogs.h"
#include "display/ui/import_data_dlg.h"
#include "display/ui/open_multi_zelo_page.h"
#include "display/ui/repeat_panel.h"
#include "display/ui/moving_avg_dlg.h"
#include "methods/ui/adjust_view.h"
#include "instcond/ui/blank_correct_dlg.h"
#include "instcond/ui/inst_sheet.h"
#include "instcond/ui/sample_select_dlg.h"
#include "instcond/ui/sampler_method_dlg.h"
#include "instcond/ui/sampler_move_dlg.h"
#include "instcond/ui/sampler_para_dlg.h"
#include "instcond/ui/vu_inst_cond.h"
#include "instcond/ui/cmc_oven_page.h"
#include "instcond/ui/cmc_page.h"
#include "instcond/ui/column_oven_dlg.h"
#include "instcond/ui/extract_pump_page.h"
#include "instcond/ui/pump_set_dlg.h"
#include "instrument/ui/admin_pwd_dlg.h"
#include "instrument/alarm_log.h"
#include "instrument/ui/alarm_log_dlg.h"
#include "instrument/ui/change_admin_pwd_dlg.h"
#include "instrument/ui/clean_dialogs.h"
#include "instrument/ui/glp_dialogs.h"
#include "instrument/ui/param_dialogs.h"
#include "instrument/ui/serial_monitor_dlg.h"
#include "instrument/ui/set_vu_main_view.h"
#include "instrument/ui/solvent_dlg.h"
#include "methods/ui/analysis_sheet.h"
#include "methods/ui/calibration_dialogs.h"
#include "methods/ui/method_name_dialogs.h"
#include "methods/ui/protection_check.h"
#include "plat/core/gbk.h"
#include "plat/core/settings.h"
#include "plat/ui/grid.h"
#include "plat/ui/name_entry.h"
#include "plat/ui/text.h"
#include "project/ui/project_dialogs.h"
#include "report/ui/object_dialogs.h"
#include "report/ui/report_dialogs.h"
#include "report/ui/report_sheet.h"
#include "tests/instrument/fake_time.h"
#include "tests/instrument/status_host_fake.h"
#include "wizard/ui/wizard_sheet.h"
#include "tests/support/case_name.h"
#include "tests/ui/qt_test_env.h"
#include "tests/ui/text_fit.h"

using namespace plat::ui;

namespace {

class TextsFit : public ::testing::TestWithParam<plat::Language> {
 protected:
  void SetUp() override { plat::strings().setLanguage(GetParam()); }
  void TearDown() override { plat::strings().setLanguage(plat::Language::Chinese); }
  // Shows the window at its own size and lists what is cut, and every text it asked for that
  // the tables lack (a description naming a key or a number wrongly).
  static std::vector<std::string> shownCut(QWidget& w) {
    const std::vector<std::string> before = plat::strings().missing();
    w.show();
    kvtest::pump();
    std::vector<std::string> wrong = kvtest::cutTexts(&w);
    for (const std::string& key : plat::strings().missing())
      if (std::find(before.begin(), before.end(), key) == before.end())
        wrong.push_back("no text " + key);
    return wrong;
  }
  kvtest::Sandbox box;
};

kv::ComponentRow component(const char* name, float window, float kind, float istd) {
  kv::ComponentRow r;
  plat::setField(r.CompName, name);
  r.RetTime = 1.5f;
  r.Window = window;
  r.WindowKind = kind;
  r.IsIstd = istd;
  r.IstdAmount = istd != 0 ? 12.5f : 0;
  return r;
}

// A method that shows every text its pages can show: both window kinds, both marks, every
// event type, the manual-event page.
kv::AnalysisParam everything() {
  kv::AnalysisParam m;
  m.SetDefaults();
  m.setMethodName("Methanol");
  m.UseHandEvents = 1;
  m.Components = {component("Methanol", 5, 0, 0), component("Ethanol", 5, 1, 1)};
  for (int type = 1; type <= 21; ++type)
    m.HandEvents.push_back({type, 0.5f * float(type), 0.5f * float(type) + 0.25f, 0, 1});
  return m;
}

TEST_P(TextsFit, MethodPages) {
  CAnalysisSheet sheet(qstr(62052), false);
  sheet.LoadMethod(everything());
  sheet.show();
  ASSERT_EQ(sheet.pageCount(), 4);
  for (int page = 0; page < sheet.pageCount(); ++page) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(sheet.setActivePage(page));
    // The advanced part of the integration page too.
    if (page == 0) sheet.page1().controlAs<QPushButton>(CAnalysisPage1::Control::Advanced)->click();
    if (page == 2) {
      sheet.page3().controlAs<QPushButton>(CAnalysisPage3::Control::ShowWindow)->click();
      // A row added by hand shows its factors as loaded ones do.
      sheet.page3().controlAs<QPushButton>(CAnalysisPage3::Control::Add)->click();
      sheet.page3().grid()->finishEditing();
    }
    EXPECT_EQ(shownCut(sheet), std::vector<std::string>{});
  }
}

TEST_P(TextsFit, Dialogs) {
  // The logs hold lines of every kind, in both languages.
  {
    std::ofstream log(inst::alarmLogPath(), std::ios::binary);
    for (const char* text :
         {"泵A开始清洗, 清洗流量 1 mL, 设定清洗时间30.0 min.",
          "Pump B started cleaning, flow  1 mL, cleaning time 30.0 min.", "濡动泵停止清洗.",
          "CMC pump stopped cleaning.", "溶剂A低于溶剂下限, 分析没有开始!"})
      log << "2024-12-31 23:59:58\t" << plat::utf8ToGbk(text) << "\r\n";
  }
  testing_inst::FakeClock clock;
  testing_inst::RecordingStatusHost host;
  inst::StatusModel status(clock, host);
  inst::SerialMonitor monitor;
  struct Maker {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
  };
  const Maker makers[] = {
      {"346 method name",
       [] {
         auto d = std::make_unique<CMethodNameDlg>();
         d->SetTexts(qstr(62013) + QStringLiteral(":"), QStringLiteral("Methanol"), qstr(62457));
         return d;
       }},
      {"349 method choice",
       [] {
         auto d = std::make_unique<CChooseMethodDlg>();
         d->SetChoices(qstr(62013) + QStringLiteral(":"), {QStringLiteral("Methanol")},
                       qstr(62469));
         return d;
       }},
      {"new group",
       [] {
         auto d = std::make_unique<NameDialog>();
         d->setTexts(qstr(62516) + QStringLiteral(":"), {}, qstr(62515));
         return d;
       }},
      {"409 password", [] { return std::make_unique<CPwdVerifyDlg>(); }},
      {"409 password, switching off", [] { return std::make_unique<CPwdVerifyDlg>(true); }},
      {"408 protection", [] { return std::make_unique<CProjectProtectDlg>(); }},
      {"212 open projects", [] { return std::make_unique<CSelectProjectDlg>(); }},
      {"214 project name", [] { return std::make_unique<CNewProjectNameDlg>(); }},
      {"100 about", [] { return std::make_unique<CAboutDlg>(); }},
      {"moving average", [] { return std::make_unique<kv::CMovingAvgDlg>(); }},
      {"channel function", [] { return std::make_unique<kv::CChlFuncDlg>(); }},
      {"222 text input", [] { return std::make_unique<kv::CTextInputDlg>(QString(), QString()); }},
      {"user text", [] { return std::make_unique<kv::CUserDefineDlg>(); }},
      {"head and foot", [] { return std::make_unique<kv::CHeadFootDlg>(); }},
      {"report exists", [] { return std::make_unique<kv::CRptExistDlg>(); }},
      {"output", [] { return std::make_unique<kv::COutputParamDlg>(); }},
      {"249 introduction", [] { return std::make_unique<kv::CExpIntroDlg>(); }},
      {"sample information", [] { return std::make_unique<kv::CSampleInfoDlg>(); }},
      {"348 injection options", [] { return std::make_unique<CInjectAdvDlg>(); }},
      {"219 file names", [] { return std::make_unique<CFileNameStyleDlg>(); }},
      {"358 LC data curves", [] { return std::make_unique<CLcCurveDlg>(); }},
      {"141 colours", [] { return std::make_unique<kv::CColorSetDlg>(); }},
      {"169 user axes in a sheet",
       [] {
         struct Sheet : PropertySheet {
           Sheet() : PropertySheet(qstr(62052)) { addPage(&page); }
           kv::CUserAxisPage page{false};
         };
         return std::make_unique<Sheet>();
       }},
      {"189 new calibration", [] { return std::make_unique<kv::CNewAdjustDlg>(); }},
      {"194 concentrations",
       [] {
         std::vector<kv::AdjustPoint> points(2);
         points[0].setName("Methanol");
         points[1].setName("Ethanol");
         return std::make_unique<kv::CAdjustConcDlg>(points, 3);
       }},
      {"354 calculator",
       [] {
         auto d = std::make_unique<kv::CConcCalcDlg>(nullptr);
         d->SetParams("Methanol", "mg/100mL", 1.0, 2);
         return d;
       }},
      {"187 calibration table",
       [] {
         auto v = std::make_unique<kv::CAdjustView>(kv::CalibrationServices{});
         v->resize(1200, 260);
         return v;
       }},
      {"261 blank correction",
       [] { return std::make_unique<CBlankCorrectDlg>(kv::ScanBlankProgress(190, 700, 1)); }},
      {"229 condition summary", [] { return std::make_unique<CVuInstCond>(); }},
      {"196 import data", [] { return std::make_unique<kv::CImportDataDlg>(); }},
      {"304 chromatogram preview", [] { return std::make_unique<kv::ChromPreviewPanel>(); }},
      {"231 overlay file list",
       [] {
         static kv::MultiChromDisplay overlay;
         auto w = std::make_unique<kv::COpenMultiZeloPage>(overlay);
         w->OnMoreOptions();  // the alignment options shown too
         return w;
       }},
      {"381 repeatability", [] { return std::make_unique<kv::CRepeatPanel>(); }},
      {"233 chromatogram arithmetic",
       [] {
         auto v = std::make_unique<kv::CZeloOperView>();
         v->OnOperation(2);  // the windows shown
         return v;
       }},
      {"337 noise and drift",
       [] {
         static kv::ChromDisplay display;
         auto d = std::make_unique<kv::CNoiseDriftDlg>(display);
         d->SetUnit("mV");
         return d;
       }},
      {"340 cam test mode", [] { return std::make_unique<kv::CCamModeDlg>(); }},
      {"338 cam test", [] { return std::make_unique<kv::CCamTestDlg>(); }},
      {"339 cam test list", [] { return std::make_unique<kv::CCamTestListDlg>(); }},
      {"347 solvent", [] { return std::make_unique<CSolventDlg>(); }},
      {"262 administrator password", [] { return std::make_unique<CAdminPwdDlg>(); }},
      {"alarm log", [] { return std::make_unique<CAlarmLogDlg>(); }},
      {"257 pump GLP",
       [&] {
         return std::make_unique<CPumpGlpDlg>(GlpContext{status, {}}, 1);
       }},
      {"258 lamp GLP",
       [&] {
         return std::make_unique<CLampGlpDlg>(GlpContext{status, {}});
       }},
      {"259 oven GLP",
       [&] {
         auto d = std::make_unique<COvenGlpDlg>(GlpContext{status, {}});
         d->SetDerivShown(true);
         return d;
       }},
      {"260 autosampler GLP",
       [&] {
         return std::make_unique<CSamplerGlpDlg>(GlpContext{status, {}});
       }},
      {"351 quaternary GLP",
       [&] {
         return std::make_unique<CQuatGradGlpDlg>(GlpContext{status, {}});
       }},
      {"266 pump control parameters", [&] { return std::make_unique<CPumpCorrectDlg>(host, 0); }},
      {"300 pump parameters", [&] { return std::make_unique<CPumpParamDlg>(host, 0); }},
      {"399 detector parameters", [&] { return std::make_unique<CDetParamDlg>(host); }},
      {"634 oven parameters", [&] { return std::make_unique<COvenParamDlg>(host); }},
      {"235 system cleaning",
       [&] { return std::make_unique<CSysCleanDlg>(status, 1, true, false); }},
      {"267 plunger-rod cleaning", [&] { return std::make_unique<CGanAdvCleanDlg>(status); }},
      {"312 cleaning log", [] { return std::make_unique<CCleanLogDlg>(std::string(), 1); }},
      {"368 serial test", [] { return std::make_unique<CSerialTestSetDlg>(); }},
      {"263 communication, three speeds",
       [] { return std::make_unique<CCommSetDlg>(0, true, true); }},
      {"263 communication, the station's speed",
       [] { return std::make_unique<CCommSetDlg>(1, false, false); }},
      {"369 serial monitor", [&] { return std::make_unique<CSerialMonitorDlg>(monitor); }},
      {"change administrator password", [] { return std::make_unique<CChangeAdminPwdDlg>(); }},
      {"244 column oven, derivatisation unit",
       [&] { return std::make_unique<CColumnOvenDlg>(nullptr, status, true); }},
      {"244 column oven", [&] { return std::make_unique<CColumnOvenDlg>(nullptr, status, false); }},
  };
  for (const Maker& m : makers) {
    SCOPED_TRACE(m.name);
    auto w = m.make();
    EXPECT_EQ(shownCut(*w), std::vector<std::string>{});
  }
}

// The instrument status panel with every optional module, the quaternary unit in pump B's place,
// the derivatisation unit, and bottles of five digits, one of them low.
TEST_P(TextsFit, StatusPanel) {
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  key->setSz("SolventActual", "12000,50,2000,2000");
  key->setSz("SolventLowerLimit", "100");
  testing_inst::FakeClock clock;
  testing_inst::RecordingStatusHost host;
  auto model = std::make_shared<inst::StatusModel>(
      clock, host, inst::PanelModules{.extractionPump = true, .cmcUnit = true, .sampler = true});
  model->LoadSolventSettings();
  for (int pump = 0; pump < 3; ++pump) model->OnPumpStatus(pump, 1000, 8000, 3, 0);
  model->OnCmcStatus(30000, 1000, 80, 0, 0, 0, 0, 0);
  model->OnQuatGradStatus(1, 1, 0);  // degasser and mixer on, the unit stopped
  model->OnQuatGradRatio(3600, {500, 300, 200, 0});
  model->OnDerivStatus(0, 3, 45000);
  model->OnDerivStatus(1, 3, 15);
  model->OnOvenStatus(3, 35500);
  model->onLivenessTimer();
  CSetVuMainView panel(model);
  panel.resize(1366, 230);
  EXPECT_EQ(shownCut(panel), std::vector<std::string>{});
}

// The pages the status panel runs alone as dialogs: the pump dialog (pumps A and B with a
// program, so the list and plot show its steps), the extraction-pump, CMC and CMC-oven pages.
TEST_P(TextsFit, PagesRunAlone) {
  testing_inst::FakeClock clock;
  testing_inst::RecordingStatusHost host;
  kv::PumpGradStep step;
  step.StepTime = 2.5f;
  step.StepFlow = 1.0f;
  step.StepRatio[0] = 40;
  step.StepRatio[1] = 60;
  host.record->GradSteps = {step};
  host.record->PumpMode = 1;
  inst::StatusModel status(clock, host);
  kv::PumpSetModel pump(1);
  pump.LoadInstCond(*host.record, 2, 0);
  kv::ExtractPumpModel extract;
  extract.extractMode = 1;
  extract.table.store(kv::PumpProgStep{1.0f, 1.0f, 0, 0});
  kv::CmcModel cmc;
  cmc.table.store(kv::PumpProgStep{1.0f, 1.0f, 0, 0});
  kv::CmcOvenModel oven;
  CPumpSetDlg pumpPage(pump, status);
  CExtractPumpPage extractPage(extract);
  CCmcPage cmcPage(cmc);
  CCmcOvenPage ovenPage(oven);
  const std::pair<const char*, PropertyPage*> pages[] = {{"242 pump", &pumpPage},
                                                         {"387 extraction pump", &extractPage},
                                                         {"400 CMC", &cmcPage},
                                                         {"403 CMC oven", &ovenPage}};
  for (const auto& [name, page] : pages) {
    SCOPED_TRACE(name);
    const std::vector<std::string> before = plat::strings().missing();
    std::vector<std::string> wrong;
    QTimer::singleShot(0, [&] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w) return;
      kvtest::pump();
      wrong = kvtest::cutTexts(w);
      static_cast<QDialog*>(w)->reject();
    });
    page->runAlone();
    for (const std::string& key : plat::strings().missing())
      if (std::find(before.begin(), before.end(), key) == before.end())
        wrong.push_back("no text " + key);
    EXPECT_EQ(wrong, std::vector<std::string>{});
  }
}

TEST_P(TextsFit, SamplerDialogs) {
  struct Quiet : kv::SamplerLink {
    void send(const inst::Command&) override {}
  } link;
  struct NoProjects : kv::SequenceProjects {
    std::vector<std::string> otherProjectNames() override { return {}; }
    std::vector<std::string> groupNames(const std::string&) override { return {}; }
    bool isLoaded(const std::string&) override { return false; }
  } projects;
  kv::SamplerModel sampler(link);
  const std::string folder = box.path().toStdString();
  const std::pair<const char*, std::function<std::unique_ptr<QWidget>()>> makers[] = {
      {"420 sequence",
       [&] {
         auto d = std::make_unique<CSampleSelectDlg>(sampler, link, projects, folder);
         d->SetLoadMethods(true);
         return d;
       }},
      {"421 methods",
       [&] { return std::make_unique<CSamplerMethodDlg>(sampler.methods(), link, folder); }},
      {"422 move", [] { return std::make_unique<CSamplerMoveDlg>(2); }},
      {"423 parameters",
       [&] {
         return std::make_unique<CSamplerParaDlg>(sampler, link, folder, [] { return false; });
       }},
  };
  for (const auto& [name, make] : makers) {
    SCOPED_TRACE(name);
    auto w = make();
    EXPECT_EQ(shownCut(*w), std::vector<std::string>{});
  }
}

// The condition sheet with all five pages, the extraction page's and the CMC page's program
// holding a step, the detector page in each mode.
TEST_P(TextsFit, ConditionPages) {
  CInstSheet sheet(qstr(62052), false);
  sheet.AddExtractPumpPage(true);
  sheet.AddCmcPages(true);
  kv::InstCondRecord c;
  c.setCondName("Methanol");
  c.OvenTemp = 35.5f;
  c.FlowA = 1.25f;
  c.Wavelength = 254;
  c.ScanStart = 700;
  c.ScanEnd = 190;
  c.ScanStep = 1;
  c.ResponseTime = 1;
  c.GradSteps = {{0, 1, 0, 0, {30, 70, 0, 0}}, {5, 1, 1, 0, {}}, {10, 1, 0, 0, {80, 20, 0, 0}}};
  c.WaveSteps = {{100, 254, 1.5f}, {200, 280, 2.5f}};
  c.ExtractSteps = {{1, 1, 0, 0}, {2, 2.5f, 1, 0}};
  c.CmcSteps = {{1, 1, 0, 0}, {2, 2.5f, 2, 0}};
  sheet.LoadPages(c);
  sheet.show();
  ASSERT_EQ(sheet.pageCount(), 5);
  for (int page = 0; page < sheet.pageCount(); ++page) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(sheet.setActivePage(page));
    EXPECT_EQ(shownCut(sheet), std::vector<std::string>{});
  }
}

// The wizard's four steps, then the description page as the properties sheet shows it.
TEST_P(TextsFit, WizardPages) {
  CWizardSheet wizard(qstr(62062), {});
  wizard.show();
  for (int page = 0; page < 4; ++page) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(wizard.setActivePage(page));
    EXPECT_EQ(shownCut(wizard), std::vector<std::string>{});
  }
  CWizardSheet properties(qstr(62052), {}, nullptr, 0, false);
  properties.show();
  EXPECT_EQ(shownCut(properties), std::vector<std::string>{});
}

TEST_P(TextsFit, ReportSettingsPages) {
  kv::CReportSheet sheet(qstr(62052));
  sheet.show();
  for (int page = 0; page < sheet.pageCount(); ++page) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(sheet.setActivePage(page));
    EXPECT_EQ(shownCut(sheet), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, TextsFit,
                         ::testing::Values(plat::Language::Chinese, plat::Language::English),
                         [](const auto& info) {
                           return info.param == plat::Language::Chinese ? "Chinese" : "English";
                         });

}  // namespace
