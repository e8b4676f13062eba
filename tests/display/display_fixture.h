#pragma once
// A display with a settings store of its own and a host that records what it is asked.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "display/chrom_display.h"
#include "plat/core/settings.h"
#include "tests/support/temp_home.h"

namespace kvtest {

struct RecordingHost : kv::DisplayHost {
  bool acquisition = false;
  int atte = 0;
  int stops = 0, zeros = 0;
  std::vector<int> valves;
  std::map<int, std::string> panes;
  std::vector<std::string> audits;
  std::optional<kv::AnalysisRecord> record;
  bool inAcquisitionFrame() const override { return acquisition; }
  int attenuation() const override { return atte; }
  void stopAcquisition() override { ++stops; }
  void sendDetectorZero() override { ++zeros; }
  void setCmcValves(int p) override { valves.push_back(p); }
  void setStatusPaneText(int pane, const std::string& t) override { panes[pane] = t; }
  void audit(const std::string& line) override { audits.push_back(line); }
  std::optional<kv::AnalysisRecord> runRecord(std::string_view, int) override { return record; }
};

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::SettingsKeys::setInstanceSuffix(""); }

  // A display of w x h plot pixels at the given period, X 0..xMax, Y 0..yMax, 10 divisions.
  std::unique_ptr<kv::ChromDisplay> make(int w = 500, int h = 300, int periodMs = 50,
                                         float xMax = 5.0f, float yMax = 100.0f) {
    auto d = std::make_unique<kv::ChromDisplay>();
    d->setHost(&host_);
    d->SetSamplingValue(periodMs);
    d->m_fXMin = 0;
    d->m_fXMax = xMax;
    d->m_fYMin = 0;
    d->m_fYMax = yMax;
    d->UpdateDivisions();
    d->setPlotSize(w, h);
    return d;
  }
  plat::reg::Key settings() {
    return *plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  }

  kv::test::TempHome dir_;
  RecordingHost host_;
};

}  // namespace kvtest
