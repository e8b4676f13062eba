#pragma once
// The small report dialogs: one-line text entry (222), experiment introduction with RTF load and
// save (249), page header and footer (251), an existing report file (269), user-defined text
// (366) and the output folders of automatic exports (404). The caller sets the members, runs the
// dialog and reads them back after IDOK. Texts are GBK; multi-line texts are stored with CR LF.
#include <QString>

#include "plat/core/gbk.h"
#include "plat/ui/dialog.h"

namespace kv {

class CTextInputDlg : public plat::ui::Dialog {
 public:
  // An empty caption or label keeps the template's.
  CTextInputDlg(const QString& caption, const QString& label, QWidget* parent = nullptr);
  QString text;

 protected:
  plat::ui::FormDescription describe() override;

 private:
  enum class Control { Text = 1003, Label = 1063 };
  QString caption_, label_;
};

class CUserDefineDlg : public plat::ui::Dialog {
 public:
  explicit CUserDefineDlg(QWidget* parent = nullptr);
  void SetCaption(const QString& caption) { caption_ = caption; }
  void SetText(const plat::gbk& crlfText) { text_ = crlfText; }
  plat::gbk GetText() const { return text_; }

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;

 private:
  enum class Control { Text = 1003 };
  QString caption_;
  plat::gbk text_;
  QString body_;
};

class CHeadFootDlg : public plat::ui::Dialog {
 public:
  explicit CHeadFootDlg(QWidget* parent = nullptr);
  void SetTexts(const plat::gbk& head, const plat::gbk& foot) {
    head_ = head;
    foot_ = foot;
  }
  void SetShowFlags(bool head, bool foot);
  const plat::gbk& GetHeadText() const { return head_; }
  const plat::gbk& GetFootText() const { return foot_; }
  int IsHeadShown() const { return flags_ & 0x200; }
  int IsFootShown() const { return flags_ & 0x400; }
  // The buttons and boxes, also for scripted use.
  void clickShowHead();
  void clickShowFoot();
  void editHead();
  void editFoot();

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;

 private:
  enum class Control { ShowHead = 1361, ShowFoot = 1362, EditHead = 1043, EditFoot = 1044 };
  plat::gbk head_, foot_;
  int flags_ = 0x600;
  int showHead_ = 1, showFoot_ = 1;
};

class CRptExistDlg : public plat::ui::Dialog {
 public:
  static constexpr int kDialogId = 269;
  static constexpr int kSaveAs = 3;
  explicit CRptExistDlg(QWidget* parent = nullptr);
  void SetPath(const QString& path) { path_ = path; }
  const QString& GetPath() const { return path_; }
  // "另存为": a new name (asking before an existing file is replaced) ends the dialog with 3;
  // the same name or a cancelled choice keeps it open.
  void saveAs();

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;

 private:
  enum class Control { Message = 1137, SaveAs = 3 };
  QString path_;
  QString message_;
};

class COutputParamDlg : public plat::ui::Dialog {
 public:
  explicit COutputParamDlg(QWidget* parent = nullptr);
  void SetParams(const QString& resultFolder, const QString& pdfFolder, int flags) {
    result_ = resultFolder;
    pdf_ = pdfFolder;
    flags_ = flags;
  }
  const QString& GetResultPath() const { return result_; }
  const QString& GetPdfPath() const { return pdf_; }
  int GetFlags() const { return flags_; }
  void browseResult();
  void browsePdf();

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;

 private:
  enum class Control {
    ResultFolder = 2272,
    PdfFolder = 2273,
    AutoOutput = 2275,
    // Unnumbered in the template.
    BrowseResult = -2,
    BrowsePdf = -3,
  };
  QString result_, pdf_;
  int flags_ = 0;
  int autoOutput_ = 0;
};

class CExpIntroDlg : public plat::ui::Dialog {
 public:
  explicit CExpIntroDlg(QWidget* parent = nullptr);
  void SetText(const plat::gbk& crlfText) { text_ = crlfText; }
  plat::gbk GetText() const { return text_; }
  // Writes the content as RTF / replaces it with an RTF file's; false with a message on failure.
  bool saveRtf(const QString& path);
  bool loadRtf(const QString& path);

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;

 private:
  enum class Control { Text = 1109, Load = 3, Save = 32792 };
  plat::gbk text_;
  QString body_;
};

}  // namespace kv
