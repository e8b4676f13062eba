#pragma once
// The instrument status panel below the chart of an acquisition window: one group per module
// with its picture, live values, switches and buttons. Every panel shows the one status model
// of the process; the answers the dispatcher gives each panel reach the model once.
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

#include "instrument/packet_dispatch.h"
#include "instrument/status_model.h"
#include "instrument/ui/sampler_group.h"
#include "plat/ui/form_description.h"
#include "plat/ui/view.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;
class CGanAdvCleanDlg;

namespace statusui {
class ModulePicture;
}

class CSetVuMainView : public plat::ui::View, public inst::StatusPanel {
 public:
  // The panel's controls by their numbers in the form; the texts the model keeps have its
  // numbers (inst::StatusText).
  enum class Control {
    // The solvent bottles.
    SolventGroup = -2,  // unnumbered in the form
    Bottle1 = 1229,
    Bottle2 = 1230,
    Bottle3 = 1231,
    Bottle4 = 1232,
    SolventA = int(inst::solventOf(0)),  // the bottles' volumes
    SolventB = int(inst::solventOf(1)),
    SolventC = int(inst::solventOf(2)),
    SolventD = int(inst::solventOf(3)),
    // Pump A.
    PumpAGroup = -3,  // unnumbered in the form
    PumpAPicture = 1064,
    PumpASettings = 1296,
    PumpAControl = 1446,
    PumpAStart = 1495,
    PumpAClean = 1439,
    PumpAWash = 1443,
    PumpAGlp = 1289,
    PumpAFlow = int(inst::StatusText::FlowA),
    PumpAPressure = int(inst::StatusText::PressureA),
    PumpAUnit = int(inst::StatusText::UnitA),
    PumpAState = int(inst::StatusText::StateA),
    // Pump B, or the quaternary gradient unit (degasser and mixer switches, proportions).
    PumpBGroup = 1334,
    PumpBPicture = 1066,
    PumpBSettings = 1297,
    PumpBControl = 1447,
    PumpBStart = 1496,
    PumpBClean = 1440,
    PumpBWash = 1444,
    PumpBGlp = 1290,
    PumpBFlowLabel = 1156,
    PumpBFlow = int(inst::flowOf(1)),
    PumpBPressureLabel = 1157,
    PumpBPressure = int(inst::pressureOf(1)),
    PumpBUnit = int(inst::StatusText::UnitB),
    PumpBStateLabel = 1158,
    PumpBState = int(inst::StatusText::QuatRatio),
    // The column oven, with the derivatisation unit's switches.
    OvenGroup = 1519,
    OvenPicture = 1065,
    OvenSettings = 1101,
    OvenParams = 2310,
    OvenSwitch = 1043,
    DerivSwitch = 1044,
    MicroPumpSwitch = 1045,
    OvenGlp = 1295,
    InjectTotalLabel = 1520,
    InjectTotal = int(inst::StatusText::InjectTotal),
    InjectTodayLabel = 1263,
    InjectToday = int(inst::StatusText::InjectToday),
    OvenSetLabel = 1264,
    OvenSet = int(inst::StatusText::OvenSet),
    OvenActualLabel = 1185,
    OvenActual = int(inst::StatusText::OvenActual),
    // The detector.
    DetectorGroup = 1521,
    DetectorPicture = 1107,
    DetectorSettings = 1103,
    DetectorControl = 2300,
    WaveScan = 1123,
    LampOn = 1353,
    LampOff = 1354,
    DetectorGlp = 1293,
    WavelengthLabel = 1522,
    Wavelength = int(inst::StatusText::Wavelength),
    SampleEnergyLabel = 1523,
    SampleEnergy = int(inst::StatusText::SampleEnergy),
    ReferenceEnergyLabel = 1524,
    ReferenceEnergy = int(inst::StatusText::ReferenceEnergy),
    DetectorSummary = int(inst::StatusText::DetectorSummary),
    // The autosampler.
    SamplerGroup = 1474,
    SamplerPicture = 1108,
    SamplerSettings = 1110,
    SamplerStart = 2119,
    SamplerMethod = 1573,
    SamplerClean = 1574,
    SamplerParams = 1576,
    SamplerGlp = 1294,
    SamplerStateLabel = 1515,
    SamplerState = 1113,
    SamplerTimeLabel = 1516,
    SamplerTime = 1114,
    SampleNumberLabel = 1517,
    SampleNumber = 1111,
    InjectionLabel = 1518,
    Injection = 1112,
    // The extraction pump (pump C).
    ExtractGroup = 1427,
    ExtractPicture = 1431,
    ExtractSettings = 1438,
    ExtractControl = 1448,
    ExtractStart = 1497,
    ExtractClean = 1441,
    ExtractWash = 1445,
    ExtractGlp = 1291,
    ExtractFlowLabel = 1428,
    ExtractFlow = int(inst::flowOf(2)),
    ExtractPressureLabel = 1429,
    ExtractPressure = int(inst::pressureOf(2)),
    ExtractUnit = int(inst::StatusText::UnitC),
    ExtractValveLabel = 1430,
    ExtractValve = int(inst::StatusText::ExtractValve),
    ExtractTimeLabel = 1477,
    ExtractMinutes = int(inst::StatusText::ExtractMinutes),
    ExtractMinutesUnit = 1478,
    // The CMC unit (pump D).
    CmcGroup = 1471,
    CmcPicture = 1472,
    CmcSettings = 1476,
    CmcControl = 1449,
    CmcStart = 1498,
    CmcOven = 1480,
    CmcClean = 1442,
    CmcGlp = 1292,
    CmcFlowLabel = 1473,
    CmcFlow = int(inst::flowOf(3)),
    CmcPressureLabel = 1575,
    CmcPressure = int(inst::pressureOf(3)),
    CmcStateLabel = 1484,
    CmcState = int(inst::stateOf(3)),
    TenPortLabel = 1475,
    TenPort = int(inst::StatusText::TenPortValve),
    SixPortLabel = 1485,
    SixPort = int(inst::StatusText::SixPortValve),
    CmcColumnLabel = 1487,
    CmcTemperature = int(inst::StatusText::CmcTemperature),
  };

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
  // The autosampler the group shows and drives (the program's one; it outlives the panel).
  void setSamplerGroup(inst::SamplerGroup* sampler);
  // Controls by their form numbers (for tests and the commands of the panel).
  QWidget* control(Control id) const;
  // The width the panel scrolls over: shorter by each group that is not installed.
  int contentWidth() const;

  // The oven, derivatisation and micro-pump buttons, and the characteristic-wavelength scan.
  void OnOvenSwitch();
  void OnDerivSwitch();
  void OnMicroPumpSwitch();
  void OnWaveScan();
  // A bottle clicked: the solvent dialog, whose volumes and lower limit the bottles take.
  void OnSolventClick();
  // 1296, 1297 and 1101: the pump dialog of an installed pump, and the column-oven dialog.
  void OnPumpSettings(int pump);
  void OnOvenSettings();
  void OnDetectorSettings();
  // 1438, 1476 and 1480: the extraction-pump, CMC-pump and CMC-oven pages alone.
  void OnExtractPumpSettings();
  void OnCmcPumpSettings();
  void OnCmcOven();
  // Those dialogs are built on the condition pages, which stand above the panel: the program
  // hands them in (until it does, the buttons do nothing).
  struct SettingsDialogs {
    std::function<void(CSetVuMainView& panel, int pump)> pump;
    std::function<void(CSetVuMainView& panel)> oven;
    // 1103: the detector page alone.
    std::function<void(CSetVuMainView& panel)> detector;
    std::function<void(CSetVuMainView& panel)> extractPump;
    std::function<void(CSetVuMainView& panel)> cmcPump;
    std::function<void(CSetVuMainView& panel)> cmcOven;
  };
  static SettingsDialogs& settingsDialogs();
  // The chart view beside the panel in its acquisition window, which the window hands in: the
  // settings dialogs read its run time and give it what they changed. Null without one.
  void setChartView(plat::ui::View* chart) { chartView_ = chart; }
  plat::ui::View* chartView() const { return chartView_; }
  // The autosampler's buttons: start or stop, wash, and its sequence, method and parameter
  // dialogs.
  void OnSamplerStartStop();
  void OnSamplerWash();
  void OnSamplerSequence();
  void OnSamplerMethod();
  void OnSamplerParaDialog();
  // The plunger-rod cleaning window of this panel: shown, or made hidden and asked to start by
  // itself (the instrument's first pump A report); destroyed when closed or with the panel.
  void ShowAdvancedCleanDialog(bool show);
  void DestroyAdvancedCleanDialog();
  CGanAdvCleanDlg* advancedCleanDialog() const;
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
  // Maintenance and parameter answers (kept in the model, handed to an open dialog).
  void OnPumpGlp(int pump, std::uint16_t boot, std::uint32_t seconds) override;
  void OnPumpSealGlp(int pump, std::uint16_t left, std::uint16_t right, std::uint32_t leftSeconds,
                     std::uint32_t rightSeconds) override;
  void OnPumpCorrection(int pump, std::uint32_t a, std::uint32_t b, std::uint32_t c) override;
  void OnPumpProgParams(int pump, std::uint32_t program, std::uint16_t a, std::uint16_t b,
                        std::uint32_t offset) override;
  void OnOvenGlp(std::uint16_t total, std::uint16_t since, std::uint32_t oven,
                 std::uint32_t powerOn) override;
  void OnOvenAuxGlp(std::uint32_t microPump, std::uint32_t deriv) override;
  void OnOvenParams(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d,
                    std::uint16_t e) override;
  void OnDetectorParams(std::uint32_t a, std::uint32_t b) override;
  void OnQuatGradDates(std::uint32_t valve, std::uint32_t degasser, std::uint32_t mixer) override;
  void SetSampleName(const std::string& gbk) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Group { Bottles, PumpA, PumpB, Oven, Detector, Sampler, Extract, Cmc };
  plat::ui::FormDescription describe();
  void layoutGroups();
  void applyDerivLayout();
  void convertPumpBToQuatGroup();
  void switchModule(inst::Indicator i, int unit);
  void showSampler();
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
  inst::SamplerGroup* sampler_ = nullptr;
  int samplerListener_ = 0;
  QPointer<CGanAdvCleanDlg> advClean_;
  QPointer<plat::ui::View> chartView_;
  bool advCleanOffered_ = false;
};
