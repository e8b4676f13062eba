#pragma once
// The frame of an acquisition window (chart above the instrument status panel) and of a trend
// window of module values. Start, stop and cancel given here go to the main frame, which runs
// them for every acquisition window; a trend window runs them itself and sends no packet.
#include <functional>
#include <string>

#include "app/pane_layout.h"
#include "display/ui/acquisition_sink.h"
#include "instrument/acquisition_control.h"
#include "instrument/packet_dispatch.h"
#include "plat/ui/child_frame.h"

namespace plat::ui {
class CMySplitterWnd;
}

using kv::AcquisitionSink;

class CDblChlChildFrame : public plat::ui::ChildFrame,
                          public inst::AcquisitionWindow,
                          public inst::ChartWindow {
 public:
  explicit CDblChlChildFrame(plat::ui::Document* doc);

  // Start, stop or cancel given in this window.
  void OnAcqCommand(plat::ui::Cmd id);
  // The method's stop time: this window stops by itself, without a question.
  void RunStopAtStopTime();

  // The zero command (40142): the chart takes its present level as zero.
  void OnZero();
  bool canZero() const;

  void SetIndependent() { m_bIndependent = true; }
  bool IsIndependent() const { return m_bIndependent; }
  int GetChannelID() const { return m_lID; }
  void SetChannelID(int id) { m_lID = id; }
  int GetInjectType() const { return m_nInjectType; }
  // The acquiring flag: with "DetStart" on, every acquisition window shares the main frame's
  // flag; a trend window, or a frame without a main frame, keeps its own.
  void SetAcquiring(bool on);
  bool IsAcquiring() const;
  void ClearAcquiring() { SetAcquiring(false); }
  int deviceId() const { return m_nDeviceId; }
  void setDeviceId(int key) { m_nDeviceId = key; }
  // The chart view (the view that is an AcquisitionSink); null when the frame has none.
  virtual plat::ui::View* GetChartView() const;
  AcquisitionSink* sink() const;

  // inst::AcquisitionWindow
  bool isTrend() const override { return m_bIndependent; }
  bool isScanData() const override;
  int channelId() const override { return m_lID; }
  bool isAcquiring() const override { return IsAcquiring(); }
  void sendAcqCommand(inst::AcqCommand id, bool notify, int startArg) override;

  // inst::ChartWindow: handed on to the chart view; the status panel is the view that is one.
  inst::StatusPanel* statusPanel() override;
  void addSample(float value, bool chromatogram) override;
  void setProgramCompensation(bool mode2) override;
  void setCaption(const std::string& text) override;
  void addBlankPoint(float v) override;
  void setChannelText(const std::string& text) override;
  void setStopTime(float minutes) override;

 protected:
  // The window leaves the channel-window map; an acquisition window also clears the shared
  // acquiring flag (a trend window never touches it: it would make a running run look idle).
  void unregisterChannel();

 private:
  bool sharesFlag() const;

  mutable plat::ui::View* m_pChartView = nullptr;  // found on first use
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
// inst::StatusPanel), made knowing that chart (null when the chart could not be made). Without
// one the acquisition window shows its chart alone.
std::function<plat::ui::View*(plat::ui::View* chart)>& statusViewFactory();

// The acquisition window: the chart above the instrument status panel, split by a bar the
// analyst can drag. The panel can be hidden (View > instrument status).
class CChildFrame6 : public CDblChlChildFrame {
 public:
  // Builds both panes; `ok()` is false when one could not be made.
  explicit CChildFrame6(plat::ui::Document* doc);
  ~CChildFrame6() override;
  bool ok() const { return m_bSplitterReady; }

  plat::ui::View* GetChartView() const override { return m_pChart; }
  plat::ui::View* GetStatusView() const { return m_pStatus; }
  plat::ui::CMySplitterWnd* splitter() const { return m_wndSplitter; }
  bool statusShown() const { return m_panes.statusShown(); }
  // The status panel is shown or hidden (40053).
  void OnViewStatus();

  bool canClose() override;
  void onMdiActivate(bool active) override;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void applyRows(const RowHeights& rows);

  plat::ui::CMySplitterWnd* m_wndSplitter = nullptr;
  plat::ui::View* m_pChart = nullptr;
  plat::ui::View* m_pStatus = nullptr;
  bool m_bSplitterReady = false;
  AcquisitionPanes m_panes;
  bool m_bUnregistered = false;
};

// The frame of template 350 (a frame plugged in through templateFactories() must be a
// CDblChlChildFrame, or the dispatcher cannot reach it); null when its panes cannot be made.
plat::ui::ChildFrame* makeAcquisitionFrame(plat::ui::Document& doc);
// A chart view from acquisitionViewFactory() (a placeholder without one); null when the
// plugged-in factory could not make one.
plat::ui::View* makeChartView();
