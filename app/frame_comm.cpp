// The main frame's communication settings: the port-settings command and the sampling rate of
// the station, given to its idle chart windows and to the detector.
#include <QPointer>

#include "app/acquisition_frame.h"
#include "app/texts.h"
#include "app/comm_settings_dlg.h"
#include "app/instrument_link.h"
#include "app/main_frame.h"
#include "display/ui/draw_pic_view.h"
#include "instrument/comm_settings.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;

void CMainFrame::OnPortSettings() {
  const std::string oldDevice = inst::storedCommDevice();
  CCommSetDlg dlg(m_nStation - 1, false, false, this);
  dlg.SetPort(m_nCommPort);
  dlg.SetDevice(oldDevice);
  // The link type, never the address byte of the commands: the two are kept apart.
  dlg.SetInstType(m_nLinkType);
  dlg.SetStartTogether(m_bDetStart != 0);
  dlg.SetSampleRates(m_nSampleRate, 50, 50);
  if (dlg.doModal() != IDOK) return;
  if (!dlg.written()) msgBox(qtext(txt::app::commSettingsNotStored), MB_OK | MB_ICONWARNING);

  m_bDetStart = dlg.GetStartTogether() ? 1 : 0;
  if (dlg.GetReconnect() || dlg.GetPort() != m_nCommPort || dlg.GetDevice() != oldDevice ||
      dlg.GetInstType() != m_nLinkType) {
    m_nCommPort = dlg.GetPort();
    m_nLinkType = dlg.GetInstType();
    if (m_link) {
      m_link->close();
      m_link->open(m_nCommPort, m_nLinkType);  // the link says itself when it cannot
    }
  }
  if (const int rate = dlg.GetSampleRate(0); rate != m_nSampleRate) {
    m_nSampleRate = rate;
    m_nSampleRates[std::size_t(m_nStation == 2 ? 1 : 0)] = rate;
    ApplySampleRate(0);
  }
  SendSampleRate();
}

void CMainFrame::ApplySampleRate(int channel) {
  // Every window of the station takes the station's rate. A window that records keeps its
  // time base and its curve: the new rate is for the next run.
  const int interval = inst::samplingIntervalMs(m_nSampleRate);
  for (auto& [key, frame] : m_mapChannelWnd) {
    auto* f = dynamic_cast<CDblChlChildFrame*>(frame.data());
    if (!f || f->GetChannelID() != channel) continue;
    auto* view = dynamic_cast<kv::CDrawPicView*>(f->GetChartView());
    if (!view || view->IsDataCurveView() || view->IsRunning()) continue;
    view->SetSamplingValue(interval);
    view->ClearCurve();
  }
}

int CMainFrame::GetSampleRate(int channel) const {
  if (channel == 0 || channel == 1) return m_nSampleRates[std::size_t(channel)];
  return 50;  // the third channel's rate is never stored
}

void CMainFrame::declareCommCommands() {
  // Not while a channel records: a reopened link would cut its data.
  commands().add(
      Cmd::PortSettings, [this] { OnPortSettings(); },
      [this](CmdUi& ui) { ui.enable(!m_bChannelsAcquiring && !IsAnyChannelAcquiring()); });
}
