#pragma once
// The frame of an acquisition window (chart above the instrument status panel) and of a trend
// window of module values. Start, stop and cancel given here go to the main frame, which runs
// them for every acquisition window; a trend window runs them itself and sends no packet.
#include <functional>
#include <string>

#include "display/ui/acquisition_sink.h"
#include "instrument/acquisition_control.h"
#include "instrument/packet_dispatch.h"
#include "plat/ui/child_frame.h"

using kv::AcquisitionSink;

// The window setups as the chart view takes them.
kv::AcquisitionWindowSetup sinkSetup(const inst::AcquisitionSetup& s);
kv::TrendWindowSetup sinkSetup(const inst::TrendSetup& s);

class CDblChlChildFrame : public plat::ui::ChildFrame,
                          public inst::AcquisitionWindow,
                          public inst::ChartWindow {
 public:
  explicit CDblChlChildFrame(plat::ui::Document* doc);

  // Start, stop or cancel given in this window.
  void OnAcqCommand(plat::ui::Cmd id);
  // The method's stop time: this window stops by itself, without a question.
  void RunStopAtStopTime();

  void SetIndependent() { m_bIndependent = true; }
  bool IsIndependent() const { return m_bIndependent; }
  void SetChannelID(int id) { m_lID = id; }
  int GetInjectType() const { return m_nInjectType; }
  void SetAcquiring(bool on) { m_bAcquiring = on; }
  int deviceId() const { return m_nDeviceId; }
  void setDeviceId(int key) { m_nDeviceId = key; }
  AcquisitionSink* sink() const;

  // inst::AcquisitionWindow
  bool isTrend() const override { return m_bIndependent; }
  bool isScanData() const override;
  int channelId() const override { return m_lID; }
  bool isAcquiring() const override { return m_bAcquiring; }
  void sendAcqCommand(inst::AcqCommand id, bool notify, int startArg) override;

  // inst::ChartWindow: handed on to the chart view; the status panel is the view that is one.
  inst::StatusPanel* statusPanel() override;
  void addSample(float value, bool chromatogram) override;
  void setProgramCompensation(bool mode2) override;
  void setCaption(const std::string& text) override;
  void addBlankPoint(float v) override;
  void setChannelText(const std::string& text) override;
  void setStopTime(float minutes) override;

 private:
  bool m_bIndependent = false;
  bool m_bAcquiring = false;
  int m_nInjectType = 2;  // 0 standard, 1 sample, 2 baseline
  int m_lID = 0;
  int m_nDeviceId = 0;
};

// The chart view of acquisition and trend windows: the acquisition view plugs in here (it must
// be an AcquisitionSink). Without one, a placeholder chart counts the samples.
std::function<plat::ui::View*()>& acquisitionViewFactory();

// The instrument status panel below the chart of an acquisition window (a View that is an
// inst::StatusPanel). Without one the acquisition window shows its chart alone.
std::function<plat::ui::View*()>& statusViewFactory();

// The frame of templates 350 and 130 (a frame plugged in through templateFactories() for them
// must be a CDblChlChildFrame, or the dispatcher cannot reach it).
plat::ui::ChildFrame* makeAcquisitionFrame(plat::ui::Document& doc);
