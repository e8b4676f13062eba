// The program's file dialogs: the chromatogram-open dialog's preview and project information
// (a good run, the preview switched off and on, a folder, damaged files), the folders the
// dialogs start in or jump to, and the import-kind dialog.
#include "display/ui/file_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "data/src_file.h"
#include "display/ui/import_data_dlg.h"
#include "plat/ui/text.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;
using C = kv::ChromPreviewPanel::Control;

namespace {

// The texts are compared exactly, so the leading line breaks and spaces count.
const QString kPrompt = QStringLiteral("\n\n\n\n    点击谱图文件进行预览!");
const QString kOff = QStringLiteral("\n\n\n\n      处于非预览状态！");

// Makes run files in a sandbox folder, plays a person's selections through the dialog hook and
// reads the preview panel afterwards. No real dialog opens in select().
class PreviewTest : public ::testing::Test {
 protected:
  // A run with a peak and a filled project head.
  QString goodRun(const QString& name, const char* project) {
    const QString path = box.path() + "/" + name;
    std::vector<float> samples(600, 1.0f);
    // A flat line at 1 with a block of 40 samples, 280 to 319, raised to 40.
    for (int i = 280; i < 320; ++i) samples[std::size_t(i)] = 40.0f;
    kv::AnalysisRecord rec;
    rec.setProjectName(project);
    // Text is stored in the file as GBK, so the Chinese name is converted here and the panel has
    // to convert it back.
    plat::setField(rec.Sample, plat::utf8ToGbk("样品一"));
    plat::setField(rec.Analyst, "Li");
    // Year and month come first, and the third value does not appear in the text shown; 4, 5, 6, 7
    // are day, hour, minute and second, giving 2026-03-04 05:06:07.
    rec.CreateTime = {2026, 3, 0, 4, 5, 6, 7, 0};
    plat::setField(rec.Laboratory, "Lab");
    plat::setField(rec.Submitter, "Sub");
    plat::setField(rec.Description, "Desc");
    plat::setField(rec.BaselineFile, "blank.src");
    rec.Param.QuantMethod = 2;
    rec.Param.setAdjustName("ADJ");
    kv::SrcFileHeader h = kv::SrcFileHeader::chromatogram(0, 100);
    // Leaves room above the peak of 40, so the whole curve is in the picture.
    h.YMax = 50;
    h.XMax = 1;
    h.BkColor = 0xFFFFFF;
    // Red, with the red part in the lowest byte. QImage has red in the highest colour byte, so
    // curveInk() looks for the same colour as 0xFF0000.
    h.CurveColor = 0x0000FF;
    EXPECT_EQ(kv::writeSrcFile(path.toStdString(), h, samples, rec), kv::SrcStatus::Ok);
    return path;
  }
  // Writes the bytes as they are. The QFile closes when the function returns, so the content is on
  // disk before anyone opens the path.
  QString rawFile(const QString& name, const QByteArray& bytes) {
    const QString path = box.path() + "/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // The dialog as the main frame makes it, with the selections a person makes in it.
  void select(kv::CFileDialogEx& dlg, const std::vector<QString>& paths) {
    // The hook holds references to `dlg` and `paths`. It runs inside DoModal() and is removed
    // right after, before either can go away.
    setFileDialogHook([&](const FileDialogRequest& r) {
      EXPECT_EQ(r.sideWidget, &dlg.panel());
      for (const QString& p : paths) r.onSelection(p);
      // The dialog ends as cancelled: the preview follows the selection alone and needs no
      // accepted file.
      return std::vector<QString>{};
    });
    dlg.DoModal();
    setFileDialogHook(nullptr);
  }
  static kv::FileDialogArgs openArgs() {
    return {.open = true, .defaultExt = QStringLiteral("src"), .filter = qstr(62182)};
  }
  // Pixels of the curve colour in the preview.
  static int curveInk(const kv::ChromPreviewPanel& p) {
    // The mask drops the alpha byte before comparing. Without a picture the image is empty and the
    // count is 0.
    const QImage img = p.previewArea()->pixmap().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
    return n;
  }

  kvtest::Sandbox box;
};

TEST_F(PreviewTest, ARunShowsItsPictureAndProjectInformation) {
  kv::CFileDialogEx dlg(openArgs());
  kv::ChromPreviewPanel& p = dlg.panel();
  EXPECT_EQ(p.previewArea()->text(), kPrompt);
  EXPECT_EQ(dlg.request().filters, QStringList{QStringLiteral("谱图格式(*.src)")});
  select(dlg, {goodRun(QStringLiteral("a.src"), "Proj")});
  ASSERT_TRUE(p.hasPicture());
  // A low bound, not an exact count, as the number of coloured pixels depends on how the line is
  // drawn.
  EXPECT_GT(curveInk(p), 50) << "the curve is drawn in its colour";
  EXPECT_EQ(p.text(C::Project), QStringLiteral("Proj"));
  EXPECT_EQ(p.text(C::Sample), QStringLiteral("样品一"));
  EXPECT_EQ(p.text(C::Analyst), QStringLiteral("Li"));
  EXPECT_EQ(p.text(C::Created), QStringLiteral("2026-03-04 05:06:07"));
  EXPECT_EQ(p.text(C::Laboratory), QStringLiteral("Lab"));
  EXPECT_EQ(p.text(C::Submitter), QStringLiteral("Sub"));
  EXPECT_EQ(p.text(C::Description), QStringLiteral("Desc"));
  EXPECT_EQ(p.text(C::Baseline), QStringLiteral("blank.src"));
  EXPECT_EQ(p.text(C::Method), QStringLiteral("内标法"));
  EXPECT_EQ(p.text(C::Adjust), QStringLiteral("ADJ"));
}

TEST_F(PreviewTest, NoPreviewShowsItsTextAndUncheckingPreviewsTheSelectionAtOnce) {
  kv::CFileDialogEx dlg(openArgs());
  kv::ChromPreviewPanel& p = dlg.panel();
  const QString run = goodRun(QStringLiteral("a.src"), "Proj");
  select(dlg, {run});
  ASSERT_TRUE(p.hasPicture());

  // Clicking works the control as a person would, so the panel reacts through its own signal.
  qobject_cast<QAbstractButton*>(p.control(C::NoPreview))->click();
  EXPECT_FALSE(p.hasPicture());
  EXPECT_EQ(p.previewArea()->text(), kOff);

  // Nothing is read while the preview is off.
  select(dlg, {goodRun(QStringLiteral("b.src"), "Other")});
  // Still the first run's project, although b.src is now selected.
  EXPECT_EQ(p.text(C::Project), QStringLiteral("Proj"));
  EXPECT_FALSE(p.hasPicture());

  // The panel kept the path selected while it was off, so switching on reads b.src without a new
  // selection.
  qobject_cast<QAbstractButton*>(p.control(C::NoPreview))->click();
  EXPECT_TRUE(p.hasPicture());
  EXPECT_EQ(p.text(C::Project), QStringLiteral("Other"));
}

TEST_F(PreviewTest, AFolderOrADamagedFileShowsNoPreview) {
  // The header announces a thousand million samples, but the file made from it below has just 64
  // bytes after the header.
  kv::SrcFileHeader h = kv::SrcFileHeader::chromatogram(1'000'000'000, 100);
  // The length is given because the header contains zero bytes, at which a plain string would end.
  QByteArray head(reinterpret_cast<const char*>(&h), sizeof h);
  // Each case gets further than the one before: no file, no bytes, only the first nine bytes,
  // enough bytes but the wrong start, and a good header with too few samples.
  const struct {
    const char* name;
    QString path;
  } cases[] = {
      {"folder", box.path()},
      {"empty file", rawFile(QStringLiteral("empty.src"), {})},
      {"magic only", rawFile(QStringLiteral("nine.src"), QByteArray("Version1."))},
      {"not a run", rawFile(QStringLiteral("text.src"), QByteArray(4000, 'x'))},
      {"cut samples", rawFile(QStringLiteral("count.src"), head + QByteArray(64, '\0'))},
  };
  {
    // One dialog takes all the cases in turn, so none of them may leave anything behind in the
    // panel.
    kv::CFileDialogEx dlg(openArgs());
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      select(dlg, {c.path});
      EXPECT_FALSE(dlg.panel().hasPicture());
      EXPECT_EQ(dlg.panel().previewArea()->text(), kPrompt);
      EXPECT_EQ(dlg.panel().text(C::Project), QString());
    }
  }
  // After a good preview, a bad selection leaves it as it was.
  kv::CFileDialogEx dlg(openArgs());
  select(dlg, {goodRun(QStringLiteral("a.src"), "Proj")});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    select(dlg, {c.path});
    // A failed read must not clear the picture or the fields of the good run.
    EXPECT_TRUE(dlg.panel().hasPicture());
    EXPECT_EQ(dlg.panel().text(C::Project), QStringLiteral("Proj"));
  }
}

TEST_F(PreviewTest, DialogsStartInOrJumpToTheDataFolder) {
  // Both sides go through cleanPath(), so a doubled or trailing slash makes no difference.
  const QString data = QDir::cleanPath(box.path() + "/data_vu");
  EXPECT_EQ(QDir::cleanPath(kv::dataFolderPath()), data);
  kv::CZeloFileDialog zelo({.open = true, .defaultExt = QStringLiteral("pty")});
  EXPECT_EQ(QDir::cleanPath(zelo.request().folder), data);
  // This dialog already starts in the data folder and needs no button; CUDFileDialog offers the
  // folder through its extra button.
  EXPECT_TRUE(zelo.request().extraButton.isEmpty());
  kv::CUDFileDialog ud({.open = true, .defaultExt = QStringLiteral("src")});
  EXPECT_EQ(ud.request().extraButton, QStringLiteral("数据目录"));
  EXPECT_EQ(QDir::cleanPath(ud.request().extraButtonFolder), data);
}

// The platform's dialog with the data-folder button: a typed name goes, the list shows the data
// folder.
TEST_F(PreviewTest, TheDataFolderButtonEmptiesTheNameAndShowsTheFolder) {
  QDir().mkpath(box.path() + "/data_vu");
  QDir().mkpath(box.path() + "/elsewhere");
  kv::CUDFileDialog ud({.open = true, .defaultExt = QStringLiteral("src")});
  // A copy of the request, set to start in another folder, so that the jump to the data folder can
  // be seen.
  FileDialogRequest r = ud.request();
  r.folder = box.path() + "/elsewhere";
  QString shown, name;
  // Queued before fileDialog() blocks in its own event loop, which then runs this while the dialog
  // is open.
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
        // The object name that Qt's own file dialog gives its name field.
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (edit) edit->setText(QStringLiteral("typed.src"));
        for (auto* b : d->findChildren<QPushButton*>())
          if (b->text() == QStringLiteral("数据目录")) b->click();
        // The folder and the name are copied out before reject(), while the dialog still exists.
        shown = QDir::cleanPath(d->directory().absolutePath());
        // The "?" keeps a field that was not found from passing as an emptied one.
        name = edit ? edit->text() : QStringLiteral("?");
        // Ends the dialog's event loop, so that fileDialog() returns.
        d->reject();
      }
  });
  fileDialog(r);
  EXPECT_EQ(shown, QDir::cleanPath(box.path() + "/data_vu"));
  EXPECT_EQ(name, QString());
}

TEST(ImportDataDlg, SeventeenSourcesStartingOnTheTemporaryFile) {
  kvtest::Sandbox box;
  {
    kv::CImportDataDlg dlg;
    dlg.show();
    auto* combo = dlg.controlAs<QComboBox>(kv::CImportDataDlg::Control::Source);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 17);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->currentText(), QStringLiteral("临时文件"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("文本文件"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("导入数据文件"));
    // An entry other than the starting one, so that Cancel has a choice to discard.
    combo->setCurrentIndex(8);
    dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(dlg.GetIndex(), 0) << "Cancel keeps the index";
  }
  // A new dialog for the other outcome: the same choice confirmed with OK is what GetIndex()
  // returns.
  kv::CImportDataDlg dlg;
  dlg.show();
  dlg.controlAs<QComboBox>(kv::CImportDataDlg::Control::Source)->setCurrentIndex(8);
  dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(dlg.GetIndex(), 8);
}

}  // namespace
