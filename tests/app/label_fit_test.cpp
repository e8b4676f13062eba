// Every window and dialog of the program on a laptop's screen (1366 x 768, a binary of its own),
// in Chinese and in English: each shows every text whole (no label, button, group title, tab,
// list entry or grid cell cut), lies on the screen with its buttons in reach, scrolls only what
// is longer than the screen holds, and asks for no text the tables lack. The dialogs are counted
// against the forms whose texts the tables hold, the windows against the program's document
// templates: a form or a window that no case shows fails.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTabWidget>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string_view>

#include "app/main_frame.h"
#include "app/templates.h"
#include "app/zelo_app.h"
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
#include "data/src_file.h"
#include "plat/core/clock.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "plat/ui/form_description.h"
#include "plat/ui/grid.h"
#include "plat/ui/tabbed_mdi.h"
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
#include "tests/app/inst_payload.h"
#include "tests/app/quiet_link.h"
#include "tests/support/scoped_env.h"
#include "tests/ui/text_fit.h"
#include "tests/ui/window_fit.h"

using namespace plat::ui;

namespace {

[[maybe_unused]] const bool kLaptop = (kvtest::testScreenSize() = QSize(1366, 768), true);

// The number of the form whose texts a key of the tables names: "dlg.346.1001" and
// "ptree.dlg.212" give 346 and 212; other keys 0.
int formNumberOf(std::string_view key) {
  const std::size_t at = key.find("dlg.");
  if (at == std::string_view::npos || (at > 0 && key[at - 1] != '.')) return 0;
  int n = 0;
  for (std::size_t i = at + 4; i < key.size() && key[i] >= '0' && key[i] <= '9'; ++i)
    n = n * 10 + (key[i] - '0');
  return n;
}

// The forms a window shows now: its own and those of its shown pages and panels.
std::set<int> formsShownBy(QWidget& w) {
  std::set<int> out;
  QList<QWidget*> all = w.findChildren<QWidget*>();
  all.prepend(&w);
  for (QWidget* x : all)
    if (x->isVisible())
      if (const QVariant key = x->property(plat::ui::kFormTextsProperty); key.isValid())
        if (const int n = formNumberOf(key.toString().toStdString())) out.insert(n);
  return out;
}

// The number a case's name begins with ("346 method name"), the form it shows; 0 for none.
int formNumberOfCase(std::string_view name) {
  int n = 0;
  for (char c : name) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
  }
  return n;
}

// What a window shows that a person cannot use on the laptop's screen: texts cut, parts out of
// reach, texts the tables lack.
class Checks {
 public:
  Checks() : before_(plat::strings().missing()) {}
  std::vector<std::string> of(QWidget& w) {
    std::vector<std::string> wrong = kvtest::cutTexts(&w);
    // A panel shown on its own stands at its own size: its windows show where it reaches.
    if (QWidget* window = w.window();
        qobject_cast<QDialog*>(window) || qobject_cast<QMainWindow*>(window))
      for (std::string& u : kvtest::unreachable(window)) wrong.push_back(std::move(u));
    for (const std::string& key : plat::strings().missing())
      if (std::find(before_.begin(), before_.end(), key) == before_.end())
        wrong.push_back("no text " + key);
    return wrong;
  }

 private:
  std::vector<std::string> before_;
};

class TextsFit : public ::testing::TestWithParam<plat::Language> {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1366, 768));
    plat::strings().setLanguage(GetParam());
  }
  void TearDown() override { plat::strings().setLanguage(plat::Language::Chinese); }
  // Shows the window as the program shows it (at its own size, placed on the screen) and lists
  // what is wrong with it; with a form number, that form must be among those it shows.
  static std::vector<std::string> shownCut(QWidget& w, int form = 0) {
    Checks checks;
    w.show();
    // A sheet grows for its page once the page has laid itself out.
    kvtest::pump();
    kvtest::pump();
    std::vector<std::string> wrong = checks.of(w);
    if (form != 0 && formsShownBy(w).count(form) == 0)
      wrong.push_back("form " + std::to_string(form) + " is not shown");
    return wrong;
  }
  // The pages of a sheet, each shown in turn: what is wrong with them, and whether each of
  // `forms` was shown.
  template <typename Sheet>
  static void checkPages(Sheet& sheet, std::span<const int> forms,
                         const std::function<void(int)>& prepare = {}) {
    std::set<int> seen;
    for (int page = 0; page < sheet.pageCount(); ++page) {
      SCOPED_TRACE(page);
      ASSERT_TRUE(sheet.setActivePage(page));
      if (prepare) prepare(page);
      EXPECT_EQ(shownCut(sheet), std::vector<std::string>{});
      const std::set<int> shown = formsShownBy(sheet);
      seen.insert(shown.begin(), shown.end());
    }
    for (int f : forms) EXPECT_EQ(seen.count(f), 1u) << "form " << f << " is not shown";
  }
  kvtest::Sandbox box;
};

// The forms of the sheets, shown page by page.
constexpr int kMethodPageForms[] = {143, 144, 145, 146};
constexpr int kConditionPageForms[] = {227, 228, 387, 400, 403};
constexpr int kWizardPageForms[] = {120, 121, 122, 123};
constexpr int kReportPageForms[] = {220, 221, 401};
// The condition pages the status panel runs alone as dialogs.
constexpr int kRunAloneForms[] = {242, 387, 400, 403};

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
  checkPages(sheet, kMethodPageForms, [&](int page) {
    // The advanced part of the integration page too.
    if (page == 0) sheet.page1().controlAs<QPushButton>(CAnalysisPage1::Control::Advanced)->click();
    if (page == 2) {
      sheet.page3().controlAs<QPushButton>(CAnalysisPage3::Control::ShowWindow)->click();
      // A row added by hand shows its factors as loaded ones do.
      sheet.page3().controlAs<QPushButton>(CAnalysisPage3::Control::Add)->click();
      sheet.page3().grid()->finishEditing();
    }
  });
}

// The dialogs shown on their own, with the fakes of the program they need.
struct DialogEnv {
  testing_inst::FakeClock clock;
  testing_inst::RecordingStatusHost host;
  inst::StatusModel status{clock, host};
  inst::SerialMonitor monitor;
};
// A window shown on its own: its name begins with the number of the form it shows.
struct Case {
  const char* name;
  std::function<std::unique_ptr<QWidget>()> make;
};

std::vector<Case> dialogCases(DialogEnv& env) {
  return {
      {"method name",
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
      {"365 moving average", [] { return std::make_unique<kv::CMovingAvgDlg>(); }},
      {"341 channel function", [] { return std::make_unique<kv::CChlFuncDlg>(); }},
      {"222 text input", [] { return std::make_unique<kv::CTextInputDlg>(QString(), QString()); }},
      {"366 user text", [] { return std::make_unique<kv::CUserDefineDlg>(); }},
      {"251 head and foot", [] { return std::make_unique<kv::CHeadFootDlg>(); }},
      {"269 report exists", [] { return std::make_unique<kv::CRptExistDlg>(); }},
      {"404 output", [] { return std::make_unique<kv::COutputParamDlg>(); }},
      {"249 introduction", [] { return std::make_unique<kv::CExpIntroDlg>(); }},
      {"268 sample information", [] { return std::make_unique<kv::CSampleInfoDlg>(); }},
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
      {"264 advanced pump cleaning",
       [&env] { return std::make_unique<CAdvPumpCleanSheet>(env.status, 0); }},
      {"alarm log", [] { return std::make_unique<CAlarmLogDlg>(); }},
      {"257 pump GLP",
       [&env] {
         return std::make_unique<CPumpGlpDlg>(GlpContext{env.status, {}}, 1);
       }},
      {"258 lamp GLP",
       [&env] {
         return std::make_unique<CLampGlpDlg>(GlpContext{env.status, {}});
       }},
      {"259 oven GLP",
       [&env] {
         auto d = std::make_unique<COvenGlpDlg>(GlpContext{env.status, {}});
         d->SetDerivShown(true);
         return d;
       }},
      {"260 autosampler GLP",
       [&env] {
         return std::make_unique<CSamplerGlpDlg>(GlpContext{env.status, {}});
       }},
      {"351 quaternary GLP",
       [&env] {
         return std::make_unique<CQuatGradGlpDlg>(GlpContext{env.status, {}});
       }},
      {"266 pump control parameters",
       [&env] { return std::make_unique<CPumpCorrectDlg>(env.host, 0); }},
      {"300 pump parameters", [&env] { return std::make_unique<CPumpParamDlg>(env.host, 0); }},
      {"399 detector parameters", [&env] { return std::make_unique<CDetParamDlg>(env.host); }},
      {"634 oven parameters", [&env] { return std::make_unique<COvenParamDlg>(env.host); }},
      {"235 system cleaning",
       [&env] { return std::make_unique<CSysCleanDlg>(env.status, 1, true, false); }},
      {"267 plunger-rod cleaning",
       [&env] { return std::make_unique<CGanAdvCleanDlg>(env.status); }},
      {"312 cleaning log", [] { return std::make_unique<CCleanLogDlg>(std::string(), 1); }},
      {"368 serial test", [] { return std::make_unique<CSerialTestSetDlg>(); }},
      {"263 communication, three speeds",
       [] { return std::make_unique<CCommSetDlg>(0, true, true); }},
      {"263 communication, the station's speed",
       [] { return std::make_unique<CCommSetDlg>(1, false, false); }},
      {"369 serial monitor", [&env] { return std::make_unique<CSerialMonitorDlg>(env.monitor); }},
      {"change administrator password", [] { return std::make_unique<CChangeAdminPwdDlg>(); }},
      {"244 column oven, derivatisation unit",
       [&env] { return std::make_unique<CColumnOvenDlg>(nullptr, env.status, true); }},
      {"244 column oven",
       [&env] { return std::make_unique<CColumnOvenDlg>(nullptr, env.status, false); }},
  };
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
  DialogEnv env;
  for (const Case& c : dialogCases(env)) {
    SCOPED_TRACE(c.name);
    auto w = c.make();
    EXPECT_EQ(shownCut(*w, formNumberOfCase(c.name)), std::vector<std::string>{});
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
  static_assert(std::size(pages) == std::size(kRunAloneForms));
  for (const auto& [name, page] : pages) {
    SCOPED_TRACE(name);
    Checks checks;
    std::vector<std::string> wrong;
    QTimer::singleShot(0, [&, name = name] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w) return;
      kvtest::pump();
      wrong = checks.of(*w);
      if (formsShownBy(*w).count(formNumberOfCase(name)) == 0)
        wrong.push_back("the page is not shown");
      static_cast<QDialog*>(w)->reject();
    });
    page->runAlone();
    EXPECT_EQ(wrong, std::vector<std::string>{});
  }
}

// The autosampler's dialogs with a link that sends nothing and no other projects.
struct SamplerEnv {
  struct Quiet : kv::SamplerLink {
    void send(const inst::Command&) override {}
  } link;
  struct NoProjects : kv::SequenceProjects {
    std::vector<std::string> otherProjectNames() override { return {}; }
    std::vector<std::string> groupNames(const std::string&) override { return {}; }
    bool isLoaded(const std::string&) override { return false; }
  } projects;
  kv::SamplerModel sampler{link};
  std::string folder;
};

std::vector<Case> samplerCases(SamplerEnv& env) {
  return {
      {"420 sequence",
       [&env] {
         auto d =
             std::make_unique<CSampleSelectDlg>(env.sampler, env.link, env.projects, env.folder);
         d->SetLoadMethods(true);
         return d;
       }},
      {"421 methods",
       [&env] {
         return std::make_unique<CSamplerMethodDlg>(env.sampler.methods(), env.link, env.folder);
       }},
      {"422 move", [] { return std::make_unique<CSamplerMoveDlg>(2); }},
      {"423 parameters",
       [&env] {
         return std::make_unique<CSamplerParaDlg>(env.sampler, env.link, env.folder,
                                                  [] { return false; });
       }},
  };
}

TEST_P(TextsFit, SamplerDialogs) {
  SamplerEnv env;
  env.folder = box.path().toStdString();
  for (const Case& c : samplerCases(env)) {
    SCOPED_TRACE(c.name);
    auto w = c.make();
    EXPECT_EQ(shownCut(*w, formNumberOfCase(c.name)), std::vector<std::string>{});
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
  checkPages(sheet, kConditionPageForms);
}

// The wizard's four steps, then the description page as the properties sheet shows it.
TEST_P(TextsFit, WizardPages) {
  CWizardSheet wizard(qstr(62062), {});
  wizard.show();
  checkPages(wizard, kWizardPageForms);
  CWizardSheet properties(qstr(62052), {}, nullptr, 0, false);
  properties.show();
  EXPECT_EQ(shownCut(properties, 120), std::vector<std::string>{});
}

TEST_P(TextsFit, ReportSettingsPages) {
  kv::CReportSheet sheet(qstr(62052));
  sheet.show();
  checkPages(sheet, kReportPageForms);
}

// The windows of the program, one of each document template, as they open in the main window
// on the laptop's screen, the workspace beside them, every tab of each shown in turn.
TEST_P(TextsFit, Windows) {
  kv::test::ScopedEnv lang("KV7400_LANG", GetParam() == plat::Language::English ? "en" : "zh");
  CZeloApp::frameWiring() = [](CMainFrame& f) {
    f.setInstrumentLink(std::make_unique<kvtest::QuietLink>());
  };
  CZeloApp app;
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* main = app.mainWnd();
  main->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  main->show();
  kvtest::pump();

  // A run of 5 min with a peak and its stored result.
  const QString run = box.path() + QStringLiteral("/run.src");
  {
    std::vector<float> samples(600, 1.0f);
    for (int i = 200; i < 230; ++i) samples[std::size_t(i)] = 40.0f;
    kv::ResultSections r;
    kv::PeakResult p;
    p.setName("Methanol");
    p.fRetTime = 1.8f;
    p.fArea = 120.0f;
    p.fHeight = 39.0f;
    p.lStart = 195;
    p.lEnd = 235;
    r.peaks = {p};
    kv::AnalysisRecord rec;
    rec.setProjectName("p1");
    kv::SrcFileHeader h = kv::SrcFileHeader::chromatogram(0, 500);
    h.YMax = 60;
    h.XMax = 5;
    ASSERT_EQ(kv::writeSrcFile(run.toStdString(), h, samples, rec, &r), kv::SrcStatus::Ok);
  }
  const auto feed = [&](const std::vector<std::uint8_t>& p) {
    main->OnInstFrame(p, plat::tickMs());
  };
  const std::map<int, std::function<void(plat::ui::DocTemplate&)>> openers = {
      {kTemplateSource, [&](plat::ui::DocTemplate& t) { t.openDocumentFile(run); }},
      {kTemplateReport, [](plat::ui::DocTemplate& t) { t.openDocumentFile(std::nullopt); }},
      {kTemplateReportTemplate, [](plat::ui::DocTemplate& t) { t.openDocumentFile(std::nullopt); }},
      {kTemplateOverlay,
       [&](plat::ui::DocTemplate&) { sendCommand(main, Cmd::NewMultiChromatogram); }},
      {kTemplateArithmetic,
       [&](plat::ui::DocTemplate&) { sendCommand(main, Cmd::NewChromatogramArithmetic); }},
      // A pump's voltage trend opens its window; a detector value the acquisition window.
      {kTemplatePlain,
       [&](plat::ui::DocTemplate&) { feed(kvtest::instPayload(0xC0, 0x87, 0, 1500)); }},
      {kTemplateAcquisition,
       [&](plat::ui::DocTemplate&) { feed(kvtest::instPayload(0x70, 0xA0, 0, 1000, 0)); }},
      {kTemplateCalibration, [&](plat::ui::DocTemplate&) { sendCommand(main, Cmd::Calibration); }},
      {kTemplateAudit, [&](plat::ui::DocTemplate&) { sendCommand(main, Cmd::ShowLogWindow); }},
  };
  for (plat::ui::DocTemplate* t : app.allTemplates()) {
    SCOPED_TRACE(t->id());
    const auto opener = openers.find(t->id());
    ASSERT_NE(opener, openers.end()) << "no case opens the windows of template " << t->id();
    opener->second(*t);
    kvtest::pump();
    ASSERT_FALSE(t->documents().empty());
    plat::ui::ChildFrame* frame = t->documents().back()->frame();
    ASSERT_NE(frame, nullptr);
    main->mdi()->activate(frame);
    kvtest::pump();
    EXPECT_EQ(shownCut(*main), std::vector<std::string>{});
    // Every tab of the window in turn.
    for (QTabWidget* tabs : frame->findChildren<QTabWidget*>()) {
      if (!tabs->isVisible()) continue;
      for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        tabs->setCurrentIndex(i);
        kvtest::pump();
        EXPECT_EQ(shownCut(*main), std::vector<std::string>{});
      }
    }
    // The next window alone in the main window (the acquisition windows stay with the panel).
    if (t->id() != kTemplateAcquisition && t->id() != kTemplatePlain)
      for (plat::ui::Document* d : t->documents()) {
        d->setModified(false);
        t->closeDocument(d);
      }
    kvtest::pump();
  }
  main->close();
  app.ExitInstance();
  CZeloApp::frameWiring() = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Languages, TextsFit,
                         ::testing::Values(plat::Language::Chinese, plat::Language::English),
                         [](const auto& info) {
                           return info.param == plat::Language::Chinese ? "Chinese" : "English";
                         });

// Every form whose texts the tables hold is shown by a case above: a new dialog or page fails
// here until a case shows it (each case checks that it shows its form).
TEST(FormsShown, EveryFormOfTheTablesHasACase) {
  kvtest::Sandbox box;
  std::set<int> cased;
  for (const auto& forms :
       {std::span<const int>(kMethodPageForms), std::span<const int>(kConditionPageForms),
        std::span<const int>(kWizardPageForms), std::span<const int>(kReportPageForms)})
    cased.insert(forms.begin(), forms.end());
  DialogEnv dialogs;
  for (const Case& c : dialogCases(dialogs)) cased.insert(formNumberOfCase(c.name));
  SamplerEnv sampler;
  for (const Case& c : samplerCases(sampler)) cased.insert(formNumberOfCase(c.name));
  for (int f : kRunAloneForms) cased.insert(f);
  // Texts kept under a form's number that no form shows: the name dialog shows the label its
  // caller gives, the attenuation box of the toolbar names its label so.
  for (int f : {346, 356}) cased.insert(f);
  std::vector<int> uncovered;
  for (const plat::TextMap* table : {&plat::strings().chinese(), &plat::strings().english()})
    for (const auto& [key, text] : *table)
      if (const int n = formNumberOf(key);
          n != 0 && cased.count(n) == 0 &&
          std::find(uncovered.begin(), uncovered.end(), n) == uncovered.end())
        uncovered.push_back(n);
  EXPECT_EQ(uncovered, std::vector<int>{});
}

}  // namespace
