// The calibration window in the running program, driven as an analyst drives it: opened from the
// menu, calibrations made with its buttons and dialogs, standards chosen in the file dialog,
// concentrations typed into the tables and the calculator, the curve drawn and printed, the
// calibrations kept when the window loses the tab area, the lines written into the standards;
// standards stored without results integrated as they are added, and read again on
// "重新计算".
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <QtTest/QTest>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "app/calibration_window.h"
#include "app/child_frames.h"
#include "app/main_frame.h"
#include "app/templates.h"
#include "app/zelo_app.h"
#include "data/src_file.h"
#include "methods/adjust_file.h"
#include "methods/texts.h"
#include "methods/ui/calibration_dialogs.h"
#include "plat/core/files.h"
#include "plat/core/folders.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/grid.h"
#include "plat/ui/tabbed_mdi.h"
#include "plat/ui/text.h"
#include "project/ui/project_view.h"
#include "tests/methods/standard_files.h"
#include "tests/support/render_check.h"
#include "tests/ui/menu_clicks.h"
#include "tests/ui/popup_watch.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;
using kv::CAdjustView;
using kvtest::StandardFile;
using C = kv::CAdjustView::Control;

namespace {

// Runs `answer` on the modal dialog once it is up (and the event loop runs).
void whenModal(std::function<void(QDialog&)> answer) {
  QTimer::singleShot(0, [answer] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr) << "no dialog opened";
    answer(*dlg);
  });
}

void clickOk(QDialog& dlg) {
  auto* box = dlg.findChild<QDialogButtonBox*>();
  ASSERT_NE(box, nullptr);
  box->button(QDialogButtonBox::Ok)->click();
}

std::optional<std::string> run(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen((command + " 2>/dev/null").c_str(), "r"), pclose);
  if (!p) return std::nullopt;
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p.get())) > 0;) out.append(buf, n);
  return out;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class CalibrationWindowTest : public ::testing::Test {
 protected:
  CalibrationWindowTest() {
    EXPECT_TRUE(app.InitInstance({}));
    main = app.mainWnd();
    main->resize(1400, 950);
    main->show();
    kvtest::pump();
  }
  ~CalibrationWindowTest() override {
    setFileDialogHook(nullptr);
    if (main) main->close();
    app.ExitInstance();
    kvtest::pump();
  }

  DocTemplate* calibrationTemplate() { return app.templateById(kTemplateCalibration); }
  CChildFrame2* window() {
    auto docs = calibrationTemplate()->documents();
    return docs.empty() ? nullptr : dynamic_cast<CChildFrame2*>(docs.front()->frame());
  }
  CAdjustView* table() {
    return window() ? dynamic_cast<CAdjustView*>(window()->GetAdjustView()) : nullptr;
  }
  kv::CAdjustCurveView* curveView() {
    return window() ? dynamic_cast<kv::CAdjustCurveView*>(window()->GetAdjustCurveView()) : nullptr;
  }
  void openWindow() {
    ASSERT_TRUE(kvtest::clickMenuBarItem(main->menuBar(), Cmd::Calibration));
    kvtest::pump();
    ASSERT_NE(table(), nullptr);
  }
  void click(C id) {
    auto* b = table()->controlAs<QAbstractButton>(id);
    ASSERT_NE(b, nullptr);
    b->click();
    kvtest::pump();
  }
  // "新建" with a name and the method's radio button.
  void newCalibration(const QString& name, int methodControl) {
    whenModal([=](QDialog& dlg) {
      auto& d = dynamic_cast<kv::CNewAdjustDlg&>(dlg);
      d.setText(kv::CNewAdjustDlg::Control::Name, name);
      for (auto* r : d.findChildren<QRadioButton*>())
        if (d.control(static_cast<kv::CNewAdjustDlg::Control>(methodControl)) == r) r->click();
      clickOk(d);
    });
    click(C::New);
  }
  std::string standard(const std::string& name, const StandardFile& f) {
    const std::string dir = home.path().toStdString() + "/std";
    plat::fs::ensureFolders(dir);
    const std::string path = dir + "/" + name;
    EXPECT_TRUE(kvtest::writeStandard(path, f));
    return path;
  }
  // "增加标样" with the file chosen; the concentration dialog that follows gets `concs` (one
  // per row) and OK.
  void addStandard(const std::string& path, std::vector<const char*> concs) {
    setFileDialogHook([path](const FileDialogRequest& r) {
      EXPECT_EQ(r.mode, FileDialogMode::Open);
      return std::vector<QString>{QString::fromStdString(path)};
    });
    whenModal([concs](QDialog& dlg) {
      auto& d = dynamic_cast<kv::CAdjustConcDlg&>(dlg);
      d.grid()->finishEditing();
      for (std::size_t i = 0; i < concs.size(); ++i)
        d.grid()->setText(int(i) + 1, 1, QString::fromLatin1(concs[i]));
      clickOk(d);
    });
    click(C::AddStandard);
    setFileDialogHook(nullptr);
  }
  // Three standards of component A: areas 2, 4.1, 5.9 at 1, 2, 3 mg/mL, external standard.
  void worked() {
    openWindow();
    newCalibration(QStringLiteral("Cal"), 1026);
    const float areas[] = {2.0f, 4.1f, 5.9f};
    const char* concs[] = {"1", "2", "3"};
    for (int i = 0; i < 3; ++i)
      addStandard(standard("s" + std::to_string(i + 1) + ".src", {{{"A", areas[i]}}}), {concs[i]});
  }
  std::string dataFolder() const { return main->m_strDataFolder.toStdString(); }

  kvtest::Sandbox home;
  CZeloApp app;
  CMainFrame* main = nullptr;
};

TEST_F(CalibrationWindowTest, TheMenuOpensOneWindowAndActivatesItTheSecondTime) {
  openWindow();
  CChildFrame2* first = window();
  // Another window in front, then the command again.
  main->OnShowLogWindow();
  kvtest::pump();
  EXPECT_NE(main->mdi()->activeChild(), first);
  ASSERT_TRUE(kvtest::clickMenuBarItem(main->menuBar(), Cmd::Calibration));
  kvtest::pump();
  EXPECT_EQ(calibrationTemplate()->documents().size(), 1u);
  EXPECT_EQ(window(), first);
  EXPECT_EQ(main->mdi()->activeChild(), first);
}

TEST_F(CalibrationWindowTest, ThreeStandardsGiveTheWorkedLineInTableAndCurve) {
  worked();
  CAdjustView* t = table();
  EXPECT_EQ(t->calibrationBox()->currentText(), QStringLiteral("Cal"));
  ASSERT_EQ(t->componentList()->count(), 1);
  EXPECT_EQ(t->componentList()->item(0)->text(), QStringLiteral("A"));
  Grid* g = t->grid();
  ASSERT_EQ(g->rows(), 4);
  EXPECT_EQ(g->text(0, 2), QStringLiteral("面积A"));
  EXPECT_EQ(g->text(0, 4), QStringLiteral("纯量W"));
  EXPECT_EQ(g->text(2, 1), QStringLiteral("s2.src"));
  EXPECT_EQ(g->text(2, 2), QStringLiteral("4.100"));
  EXPECT_EQ(g->text(2, 3), QStringLiteral("2.0000"));
  const kv::CalibCurve& c = curveView()->control().curve();
  EXPECT_EQ(fromGbk(c.equation()),
            QStringLiteral("A :   曲线方程 : A = 0.100000 + 1.950000*(W) , 相关系数:  0.99803"));
  EXPECT_EQ(fromGbk(c.concentrationTitle()), QStringLiteral("W [mg/mL]"));
  EXPECT_EQ(c.points.size(), 3u);
}

// Run files as the acquisition leaves them: samples and method, no stored results. One Gaussian
// of component A at 1 min (sample 1200 of 50 ms), sd 30 samples: its area is
// h x 30 x sqrt(2 pi) samples, h x 30 x sqrt(2 pi) x 50 uV*s for a signal in mV.
std::string runWithoutResults(const std::string& path, double height, const char* component) {
  std::vector<float> samples(3000, 0.0f);
  for (int i = 0; i < 3000; ++i)
    samples[std::size_t(i)] =
        static_cast<float>(height * std::exp(-0.5 * ((i - 1200) / 30.0) * ((i - 1200) / 30.0)));
  kv::AnalysisRecord record;
  if (component) {
    kv::ComponentRow row(component);
    row.RetTime = 1.0f;
    row.Window = 5;  // percent of the time
    record.Param.Components.push_back(row);
  }
  EXPECT_EQ(kv::writeSrcFile(path, kv::SrcFileHeader::chromatogram(3000, 50), samples, record),
            kv::SrcStatus::Ok);
  return path;
}

double gaussianArea(double height) { return height * 30 * std::sqrt(2 * M_PI) * 50; }

// Three standards that have never been opened: each is integrated with its own method as it is
// added, its component offered for a concentration, and the line is that of the true areas. The
// files stay as they were; "重新计算" reads them again, keeping the concentrations given.
TEST_F(CalibrationWindowTest, ThreeStandardsWithoutStoredResultsAreIntegratedWhenAdded) {
  openWindow();
  newCalibration(QStringLiteral("Cal"), 1026);
  const std::string dir = home.path().toStdString() + "/runs";
  plat::fs::ensureFolders(dir);
  const double heights[] = {20, 40, 60};
  const char* concs[] = {"1", "2", "3"};
  std::vector<std::string> runs, before;
  for (int i = 0; i < 3; ++i) {
    runs.push_back(
        runWithoutResults(dir + "/std" + std::to_string(i + 1) + ".src", heights[i], "A"));
    before.push_back(fileBytes(runs.back()));
    QStringList offered;
    whenModal([&offered, conc = concs[i]](QDialog& dlg) {
      auto& d = dynamic_cast<kv::CAdjustConcDlg&>(dlg);
      d.grid()->finishEditing();
      for (int r = 1; r < d.grid()->rows(); ++r) offered << d.grid()->text(r, 0);
      if (d.grid()->rows() > 1) d.grid()->setText(1, 1, QString::fromLatin1(conc));
      clickOk(d);
    });
    setFileDialogHook([path = runs.back()](const FileDialogRequest&) {
      return std::vector<QString>{QString::fromStdString(path)};
    });
    click(C::AddStandard);
    setFileDialogHook(nullptr);
    EXPECT_EQ(offered, QStringList{QStringLiteral("A")}) << "standard " << i + 1;
  }
  EXPECT_TRUE(home.prompter().boxes().empty());
  CAdjustView* t = table();
  ASSERT_EQ(t->componentList()->count(), 1);
  EXPECT_EQ(t->componentList()->item(0)->text(), QStringLiteral("A"));
  Grid* g = t->grid();
  ASSERT_EQ(g->rows(), 4);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_NEAR(g->text(i + 1, 2).toDouble(), gaussianArea(heights[i]),
                0.01 * gaussianArea(heights[i]));
    EXPECT_EQ(g->text(i + 1, 3), QString::fromLatin1(concs[i]) + QStringLiteral(".0000"));
    EXPECT_EQ(fileBytes(runs[std::size_t(i)]), before[std::size_t(i)]) << "the file is not written";
  }
  const kv::CalibCurve& c = curveView()->control().curve();
  EXPECT_NEAR(c.slope, gaussianArea(20), 0.01 * gaussianArea(20)) << "A per mg/mL";
  EXPECT_EQ(c.points.size(), 3u);

  // The third standard is made again, twice as high: "重新计算" reads it and keeps its 3 mg/mL.
  runWithoutResults(runs[2], 120, "A");
  click(C::Recalculate);
  EXPECT_NEAR(g->text(3, 2).toDouble(), gaussianArea(120), 0.01 * gaussianArea(120));
  EXPECT_EQ(g->text(3, 3), QStringLiteral("3.0000"));
  EXPECT_TRUE(home.prompter().boxes().empty());

  // A standard whose file has gone keeps its points, and the window says so.
  ASSERT_TRUE(plat::fs::removeFile(runs[1]));
  click(C::Recalculate);
  EXPECT_NEAR(g->text(2, 2).toDouble(), gaussianArea(40), 0.01 * gaussianArea(40));
  ASSERT_EQ(home.prompter().boxes().size(), 1u);
  EXPECT_TRUE(home.prompter().boxes().back().text.contains(QString::fromStdString(runs[1])));
}

// A standard whose method names no component has no named peak: it is listed without points and
// the window says what to do. Once its method names the component, "重新计算" gives it its point.
TEST_F(CalibrationWindowTest, AStandardWithoutNamedPeaksSaysWhatToDo) {
  openWindow();
  newCalibration(QStringLiteral("Cal"), 1026);
  const std::string dir = home.path().toStdString() + "/runs";
  plat::fs::ensureFolders(dir);
  const std::string run = runWithoutResults(dir + "/unnamed.src", 40, nullptr);
  setFileDialogHook([run](const FileDialogRequest&) {
    return std::vector<QString>{QString::fromStdString(run)};
  });
  bool asked = false;
  QTimer::singleShot(0, [&asked] {
    if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      asked = true;
      dlg->reject();
    }
  });
  click(C::AddStandard);
  setFileDialogHook(nullptr);
  EXPECT_FALSE(asked) << "no concentration to ask for";
  ASSERT_EQ(home.prompter().boxes().size(), 1u) << "but a message";
  EXPECT_EQ(home.prompter().boxes().back().text,
            qtext(txt::methods::standardWithoutPoints)
                .replace(QStringLiteral("%s"), QString::fromStdString(run)));
  ASSERT_EQ(table()->grid()->rows(), 2);
  EXPECT_EQ(table()->componentList()->count(), 0);

  runWithoutResults(run, 40, "A");
  click(C::Recalculate);
  ASSERT_EQ(table()->componentList()->count(), 1);
  EXPECT_NEAR(table()->grid()->text(1, 2).toDouble(), gaussianArea(40), 0.01 * gaussianArea(40));
}

TEST_F(CalibrationWindowTest, AConcentrationCellTakesDigitsAndThePointOnly) {
  worked();
  Grid* g = table()->grid();
  g->setCurrent(2, 3);
  g->editCell();
  auto* editor = qobject_cast<QLineEdit*>(g->currentEditor());
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("a-2x.5"));
  EXPECT_EQ(editor->text(), QStringLiteral("2.5"));
  QTest::keyClick(editor, Qt::Key_Return);
  kvtest::pump();
  EXPECT_EQ(g->text(2, 3), QStringLiteral("2.5000"));
  // A cell other than the concentration does not open.
  g->setCurrent(2, 2);
  g->editCell();
  EXPECT_EQ(g->currentEditor(), nullptr);
}

TEST_F(CalibrationWindowTest, TheCalculatorWritesItsResultIntoTheCurrentRow) {
  worked();
  table()->grid()->setCurrent(1, 1);
  bool done = false;
  whenModal([&](QDialog& dlg) {
    auto& d = dynamic_cast<kv::CAdjustConcDlg&>(dlg);
    d.findChild<QDialogButtonBox*>()->buttons().back()->click();  // "浓度计算"
    kv::CConcCalcDlg* calc = d.calculator();
    ASSERT_NE(calc, nullptr);
    EXPECT_TRUE(calc->isVisible());
    using K = kv::CConcCalcDlg::Control;
    // mg/mL with the row's 1 mg/mL: 1 mg made up to 1 mL.
    EXPECT_EQ(calc->text(K::Volume).toDouble(), 1.0);
    EXPECT_FALSE(calc->control(plat::ui::StandardControl::Ok)->isEnabled());
    calc->setText(K::Amount, QStringLiteral("2.5"));
    clickOk(*calc);
    EXPECT_EQ(d.grid()->text(1, 1), QStringLiteral("2.5000"));
    // Closing it tells the dialog, which lets it go.
    calc->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    kvtest::pump();
    EXPECT_EQ(d.calculator(), nullptr);
    clickOk(d);
    done = true;
  });
  click(C::Concentrations);
  EXPECT_TRUE(done);
  EXPECT_EQ(table()->grid()->text(1, 3), QStringLiteral("2.5000"));
}

TEST_F(CalibrationWindowTest, TheListsContextMenuTogglesAnInternalStandard) {
  openWindow();
  newCalibration(QStringLiteral("Istd"), 1025);
  addStandard(standard("ab.src", {{{"A", 2.0f}, {"B", 4.0f}}}), {"1", "2"});
  QListWidget* list = table()->componentList();
  ASSERT_EQ(list->count(), 2);
  list->setCurrentRow(0);
  const auto contextMenuOn = [](QWidget* w) {
    const QPoint at = w->rect().center();
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &e);
  };
  {
    kvtest::PopupWatch watch(Cmd::SetInternalStandard);
    contextMenuOn(list->viewport());
    EXPECT_TRUE(watch.chose());
  }
  kvtest::pump();
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("*A"));
  EXPECT_EQ(table()->table().calibration()->components[0].isIstd, 1);
  // Elsewhere in the table view the menu closes the window.
  kvtest::PopupWatch other;
  contextMenuOn(table()->grid()->viewport());
  EXPECT_EQ(other.ids(), std::vector<Cmd>{Cmd::CloseCalibrationWindow});
}

TEST_F(CalibrationWindowTest, TheCurveIsDrawnAsTheReferenceShowsIt) {
  worked();
  kv::CAdjustCurveView* v = curveView();
  v->resize(700, 400);
  v->control().rect = QRect(QPoint(60, 50), QPoint(690, 360));
  const QImage picture = v->curvePicture();
  ASSERT_EQ(picture.size(), QSize(631 + 90, 311 + 90));
  // Texts (equation, method name, captions, tick labels) depend on the fonts: left out.
  const std::vector<QRect> texts = {QRect(0, 0, 721, 50), QRect(0, 0, 78, 401),
                                    QRect(0, 363, 721, 38)};
  EXPECT_TRUE(kv::test::matchesReference(picture, "calibration_curve", {.ignore = texts}));

  // "复制校正曲线" puts the same picture on the clipboard.
  sendCommand(v, Cmd::EditCopy);
  EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), picture);
}

TEST_F(CalibrationWindowTest, NineComponentsPrintOnThreeNumberedPages) {
  openWindow();
  newCalibration(QStringLiteral("Nine"), 1026);
  std::vector<kvtest::StandardPeak> peaks;
  static const char* names[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
  for (const char* n : names) peaks.push_back({n, 3.0f});
  addStandard(standard("nine.src", {peaks}), std::vector<const char*>(9, "1"));
  ASSERT_EQ(table()->componentList()->count(), 9);
  const std::string pdf = home.path().toStdString() + "/curves.pdf";
  qputenv("KV7400_PRINT_FILE", QByteArray::fromStdString(pdf));
  main->mdi()->activate(window());
  auto* tabs = main->mdi()->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  ASSERT_TRUE(tabs->isVisible());
  ASSERT_TRUE(kvtest::clickMenuBarItem(main->menuBar(), Cmd::FilePrint));
  kvtest::pump();
  qunsetenv("KV7400_PRINT_FILE");
  EXPECT_TRUE(tabs->isVisible()) << "the tab strip is back after printing";
  const auto info = run("pdfinfo " + pdf);
  const auto text = run("pdftotext -layout " + pdf + " -");
  if (!info || info->empty() || !text) GTEST_SKIP() << "poppler-utils not installed";
  EXPECT_NE(info->find("Pages:           3"), std::string::npos) << *info;
  for (const char* page : {"1-3", "2-3", "3-3"})
    EXPECT_NE(text->find(page), std::string::npos) << page;
  EXPECT_NE(text->find("校正曲线"), std::string::npos);
  EXPECT_NE(text->find("Nine"), std::string::npos);
  EXPECT_EQ(curveView()->printPageCount(), 3);
}

TEST_F(CalibrationWindowTest, CalibrationsAreSavedWhenTheWindowLosesTheTabAreaAndReopenTheSame) {
  worked();
  newCalibration(QStringLiteral("Second"), 1025);
  const auto& before = main->GetAdjustComponentList();  // read once, cached
  EXPECT_TRUE(before.empty());
  main->OnShowLogWindow();  // the calibration window loses the tab area
  kvtest::pump();
  std::vector<kv::AdjustInfo> saved;
  ASSERT_EQ(kv::LoadAdjustFile(dataFolder(), saved), kv::AdjustReadStatus::Ok);
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].nameText(), "Cal");
  EXPECT_EQ(saved[0].samples.size(), 3u);
  EXPECT_EQ(saved[1].nameText(), "Second");
  // The method pages' list was dropped and is read again.
  EXPECT_EQ(main->GetAdjustComponentList().size(), kv::calibrationCatalog(saved).size());
  EXPECT_FALSE(main->GetAdjustComponentList().empty());

  // Closing the window with a change saves it too, and the list is read again.
  main->mdi()->activate(window());
  newCalibration(QStringLiteral("Third"), 1026);
  sendCommand(window(), Cmd::FileClose);
  kvtest::pump();
  EXPECT_EQ(window(), nullptr);
  saved.clear();
  ASSERT_EQ(kv::LoadAdjustFile(dataFolder(), saved), kv::AdjustReadStatus::Ok);
  EXPECT_EQ(saved.size(), 3u);
  EXPECT_EQ(main->GetAdjustComponentList().size(), kv::calibrationCatalog(saved).size());
  openWindow();
  EXPECT_EQ(table()->calibrationBox()->count(), 3);
  EXPECT_EQ(table()->table().calibrations()[0].samples.size(), 3u);
  EXPECT_EQ(fromGbk(curveView()->control().curve().equation()).left(1), QStringLiteral("A"));
}

TEST_F(CalibrationWindowTest, ACalibrationFileThatCannotBeWrittenIsSaidOnceAndKept) {
  worked();
  // Something that is no file stands where the calibrations go.
  const std::string target = dataFolder() + "/adjust.pty";
  ASSERT_TRUE(plat::fs::ensureFolders(target + "/inside"));
  home.prompter().clear();
  main->OnShowLogWindow();
  kvtest::pump();
  ASSERT_EQ(home.prompter().boxes().size(), 1u);
  EXPECT_TRUE(home.prompter().boxes()[0].text.contains(QStringLiteral("adjust.pty")));
  // Back and away again with nothing changed: no second message.
  main->mdi()->activate(window());
  main->OnShowLogWindow();
  kvtest::pump();
  EXPECT_EQ(home.prompter().boxes().size(), 1u);
  EXPECT_TRUE(plat::fs::isDirectory(target + "/inside"));
}

TEST_F(CalibrationWindowTest, ADamagedCalibrationFileIsKeptBesideWhatWasRead) {
  kv::AdjustInfo a = kv::AdjustInfo::create("First", kv::QuantMethod::ExternalStandard);
  kv::AdjustInfo b = kv::AdjustInfo::create("Second", kv::QuantMethod::ExternalStandard);
  b.components.resize(2);
  const std::string whole = kv::adjustFileBytes({a, b});
  const std::string cut = whole.substr(0, whole.size() - 10);  // inside the second block
  const std::string path = dataFolder() + "/adjust.pty";
  ASSERT_TRUE(plat::fs::writeFileAtomic(path, cut));
  openWindow();
  ASSERT_GE(table()->calibrationBox()->count(), 1);
  EXPECT_EQ(table()->calibrationBox()->itemText(0), QStringLiteral("First"));
  ASSERT_EQ(home.prompter().boxes().size(), 1u);
  EXPECT_TRUE(home.prompter().boxes()[0].text.contains(QStringLiteral("adjust.pty.damaged")));
  EXPECT_EQ(fileBytes(path + ".damaged"), cut);
}

TEST_F(CalibrationWindowTest, SaveComponentsWritesEachStandardsFileAndOffersTheExportOnce) {
  worked();
  // The third standard is damaged after it was added: it is left as it is.
  const std::string third = home.path().toStdString() + "/std/s3.src";
  {
    std::ofstream out(third, std::ios::binary | std::ios::trunc);
    out << "not a chromatogram";
  }
  const std::string damaged = fileBytes(third);
  int saves = 0;
  const std::string zf = home.path().toStdString() + "/lines.zf";
  setFileDialogHook([&](const FileDialogRequest& r) {
    if (r.mode == FileDialogMode::Save) ++saves;
    return std::vector<QString>{QString::fromStdString(zf)};
  });
  click(C::SaveComponents);
  EXPECT_EQ(saves, 1);
  for (const char* name : {"s1.src", "s2.src"}) {
    SCOPED_TRACE(name);
    kv::SrcFile file;
    ASSERT_EQ(kv::readSrcFile(home.path().toStdString() + "/std/" + name, file,
                              kv::SrcReadDepth::Results, false),
              kv::SrcStatus::Ok);
    const kv::AnalysisRecord& record = file.record;
    ASSERT_EQ(record.Param.Components.size(), 1u);
    EXPECT_NEAR(record.Param.Components[0].Factor1, 1.95, 1e-5);
    EXPECT_NEAR(record.Param.Components[0].Factor2, 0.1, 1e-5);
    EXPECT_EQ(record.Param.Components[0].IsIstd, 0.0f);
  }
  EXPECT_EQ(fileBytes(third), damaged);
  EXPECT_EQ(fileBytes(zf).size(), 48u);  // one component row
}

// g/m3 has no factor: the calculator says so and sends nothing.
TEST(ConcentrationCalculatorDialog, AUnitWithoutAFactorIsRefused) {
  kvtest::Sandbox box;
  std::vector<kv::AdjustPoint> points(1);
  points[0].setName("A");
  points[0].conc = 2.0f;
  kv::CAdjustConcDlg dlg(points, 11);
  dlg.show();
  kvtest::pump();
  EXPECT_EQ(dlg.grid()->text(0, 1), QStringLiteral("浓度[g/m3]"));
  dlg.grid()->finishEditing();
  dlg.findChild<QDialogButtonBox*>()->buttons().back()->click();  // "浓度计算"
  kv::CConcCalcDlg* calc = dlg.calculator();
  ASSERT_NE(calc, nullptr);
  calc->setText(kv::CConcCalcDlg::Control::Amount, QStringLiteral("5"));
  clickOk(*calc);
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_TRUE(box.prompter().boxes()[0].text.contains(QStringLiteral("g/m3")));
  EXPECT_EQ(dlg.grid()->text(1, 1), QStringLiteral("2.0000"));
}

}  // namespace

// Not a check: writes the three worked standards into $KV_STANDARDS_DIR, to look at the window
// by hand (--gtest_also_run_disabled_tests).
TEST(CalibrationStandards, DISABLED_WriteTheWorkedStandards) {
  const char* dir = std::getenv("KV_STANDARDS_DIR");
  ASSERT_NE(dir, nullptr);
  const float areas[] = {2.0f, 4.1f, 5.9f};
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(kvtest::writeStandard(std::string(dir) + "/s" + std::to_string(i + 1) + ".src",
                                      {{{"A", areas[i]}, {"B", areas[2 - i] * 2}}}));
}
