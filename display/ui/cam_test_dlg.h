#pragma once
// The dialogs of the pump cam test: the choice of a single or a double cam (340), one set of
// angles (338) and the list of one row per cam cycle with its text export (339). The delays
// come from the overlay's cam test; the dialogs turn them into angles at the speed entered.
#include <vector>

#include "display/cam_test.h"
#include "plat/ui/dialog.h"

class QTreeWidget;

namespace kv {

class CCamModeDlg : public plat::ui::Dialog {
 public:
  enum class Control { Single = 1052, Double = 1053 };
  explicit CCamModeDlg(QWidget* parent = nullptr) : Dialog(parent) {}
  // 1 single cam, 2 double cam.
  int GetMode() const { return choice_ + 1; }

 protected:
  plat::ui::FormDescription describe() override;

 private:
  int choice_ = 1;  // index of the checked radio: the double cam
};

class CCamTestDlg : public plat::ui::Dialog {
 public:
  enum class Control {
    Speed = 1203,
    LowPoint = 1004,
    HighPoint = 1005,
    MainCam = 1006,
    SecondaryCam = 1007
  };
  explicit CCamTestDlg(QWidget* parent = nullptr) : Dialog(parent) {}
  void SetValues(const CamDelays& d) { delays_ = d; }
  float speed() const { return speed_; }

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  // "计算": the angles at the speed entered; the dialog stays open.
  void onOK() override;

 private:
  void ShowAngles(bool withSpeed);
  CamDelays delays_;
  float speed_ = 3.0f;
};

class CCamTestListDlg : public plat::ui::Dialog {
 public:
  enum class Control { List = 1001, Speed = 1203, Export = 3 };
  explicit CCamTestListDlg(QWidget* parent = nullptr) : Dialog(parent) {}
  void AddRow(const CamDelays& d) { rows_.push_back(d); }
  float speed() const { return speed_; }
  QTreeWidget& list() const { return *list_; }
  // Writes the list at the speed last applied; false (and said) when the file cannot be written.
  bool Export(const std::string& path);

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;

 private:
  void InitList();
  void FillList(bool withSpeed);
  void OnExport();
  std::vector<CamDelays> rows_;
  float speed_ = 3.0f;
  QTreeWidget* list_ = nullptr;
};

// The speed as the dialogs read it: a decimal text, 0 when it is not a number.
float camSpeedOf(const QString& text);

}  // namespace kv
