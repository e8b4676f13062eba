#pragma once
// The instrument status panel below the chart of an acquisition window: one group per module
// with its picture, live values, switches and buttons. Every panel shows the one status model
// of the process; the answers the dispatcher gives each panel reach the model once.
#include <QPointer>
#include <array>
#include <memory>

#include "instrument/packet_dispatch.h"
#include "instrument/status_model.h"
#include "plat/ui/form.h"
#include "plat/ui/view.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

namespace statusui {
class ModulePicture;
}

class CSetVuMainView : public plat::ui::View, public inst::StatusPanel {
 public:
  explicit CSetVuMainView(std::shared_ptr<inst::StatusModel> model);
  ~CSetVuMainView() override;

  inst::StatusModel& model() const { return *model_; }

  void onInitialUpdate() override;
  void onTimer(int id) override;

  // Shown state of the shared model (every answer and timer step redraws all panels).
  void RefreshAll();
  int GetPumpType() const { return model_->GetPumpType(); }
  int GetDetectorMode() const { return model_->GetDetectorMode(); }
  bool IsDerivGroupShown() const { return model_->derivShown(); }
  // Controls by their form numbers (for tests and the commands of the panel).
  QWidget* control(int id) const;
  // The width the panel scrolls over: shorter by each group that is not installed.
  int contentWidth() const;

  // The oven, derivatisation and micro-pump buttons, and the characteristic-wavelength scan.
  void OnOvenSwitch();
  void OnDerivSwitch();
  void OnMicroPumpSwitch();
  void OnWaveScan();
  // Auto zero of the detector, start of the CMC unit's program.
  void SendDetectorZero();
  void StartCmcProgram();

  // inst::StatusPanel
  void OnOvenStatus(int state, std::uint32_t temp) override;
  void OnDerivStatus(int unit, int state, std::uint32_t temp) override;
  void OnPumpStatus(int pump, std::uint32_t flow, std::uint32_t pressure, int state,
                    int wash) override;
  void OnCmcStatus(std::uint16_t temp, std::uint16_t flow, std::int16_t pressure, int state,
                   int wash, int tenPort, int sixPort, int tempState) override;
  void OnDetectorStatus(std::uint32_t lamp, std::uint32_t packed, std::uint32_t ign) override;
  void OnQuatGradStatus(int degasser, int mixer, int runState) override;
  void OnQuatGradGlp(std::uint32_t, std::uint32_t, std::uint32_t) override;
  void OnSamplerGlp(int, std::uint32_t, std::uint32_t) override;
  void ShowInjectCounts(std::uint32_t total, std::uint32_t today) override;
  void OnQuatGradRatio(std::uint32_t seconds, std::array<std::uint16_t, 4> p) override;
  void OnExtractStatus(std::uint32_t seconds, std::uint32_t inject) override;
  void SetEnergies(std::uint32_t sample, std::uint32_t reference) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Group { Bottles, PumpA, PumpB, Oven, Detector, Sampler, Extract, Cmc };
  struct GroupLayout;
  QGroupBox* buildGroup(const GroupLayout& layout);
  void layoutGroups();
  void applyDerivLayout();
  void convertPumpBToQuatGroup();
  void switchModule(inst::Indicator i, int unit);
  template <typename F>
  void forward(int kind, F&& f);

  std::shared_ptr<inst::StatusModel> model_;
  int listener_ = 0;
  plat::ui::Form form_;
  QScrollArea* scroll_ = nullptr;
  QWidget* canvas_ = nullptr;
  std::array<QGroupBox*, 8> groups_{};
  std::array<statusui::ModulePicture*, 8> pictures_{};
  bool quatShown_ = false;
};
