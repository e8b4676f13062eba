#pragma once
// The About box: the picture "kv7400.jpg", the program's version, check code and build date.
#include <QImage>
#include <QString>

#include "plat/ui/dialog.h"
#include "plat/ui/picture_file.h"

class CAboutDlg : public plat::ui::Dialog {
 public:
  static constexpr int kDialogId = 100;
  explicit CAboutDlg(QWidget* parent = nullptr);
  // "…Version 1.3, 检验码:0x1234 (2026-12-14) "
  static QString versionText(std::uint16_t checkCode, int year, int month, int day);
  // The build date of this program.
  static void buildDate(int& year, int& month, int& day);

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void paintEvent(QPaintEvent* e) override;

 private:
  plat::ui::CPictureFile picture_;
  QRect pictureRect_;
};
