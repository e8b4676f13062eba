// The modules' maintenance and parameter answers in the status model (the panel's copies, and
// the dialog open at the time), and the solvent bottles drained by the pumps' seal counters.
// Expected packets are written out from the protocol tables.
#include <gtest/gtest.h>

#include "fake_time.h"
#include "instrument/status_model.h"
#include "plat/core/settings.h"
#include "status_host_fake.h"
#include "tests/support/temp_home.h"

namespace {

using testing_inst::bytesOf;

struct PumpGlp : inst::PumpGlpTarget {
  void SetCounters(int pump, const inst::PumpCounters& c) override {
    calls.emplace_back(pump, c.powerOnTime + "/" + std::to_string(c.bootCount));
  }
  std::vector<std::pair<int, std::string>> calls;
};

struct SamplerGlp : inst::SamplerGlpTarget {
  void SetCounters(int volume, int injection, int syringe, int second) override {
    last = {volume, injection, syringe, second};
  }
  std::array<int, 4> last{-1, -1, -1, -1};
};

struct LampGlp : inst::LampGlpTarget {
  void SetCounters(const std::string& date, const std::string& run, int ign) override {
    last = date + " " + run + " " + std::to_string(ign);
  }
  std::string last;
};

class StatusAnswers : public kv::test::HomeTest {
 protected:
  testing_inst::FakeClock clock{100000};
  testing_inst::RecordingStatusHost host;
  inst::StatusModel model{clock, host};
};

TEST_F(StatusAnswers, AGlpAnswerUpdatesTheCopiesAndReachesOnlyAnOpenDialog) {
  // Pump B's counters while no dialog is open: the copies change and its buttons are enabled.
  EXPECT_FALSE(model.isEnabled(inst::ControlSet::PumpB));
  model.OnPumpGlp(1, 42, 3725);
  EXPECT_EQ(model.copies().pumps[1].powerOnTime, "01:02:05");
  EXPECT_EQ(model.copies().pumps[1].bootCount, 42);
  EXPECT_TRUE(model.isEnabled(inst::ControlSet::PumpB));

  PumpGlp dialog;
  {
    auto open = model.dialogs().attach<inst::PumpGlpTarget>(dialog);
    model.OnPumpSealGlp(1, 120, 118, 7200, 7100);  // seal values wait for the next 0x82
    EXPECT_TRUE(dialog.calls.empty());
    model.OnPumpGlp(1, 43, 60);
    ASSERT_EQ(dialog.calls.size(), 1u);
    EXPECT_EQ(dialog.calls[0], std::make_pair(1, std::string("00:01:00/43")));
  }
  // Closed before the next answer: only the copies.
  model.OnPumpGlp(1, 44, 61);
  EXPECT_EQ(dialog.calls.size(), 1u);
  EXPECT_EQ(model.copies().pumps[1].bootCount, 44);
  EXPECT_EQ(model.copies().pumps[1].leftSealTime, "02:00:00");
  EXPECT_EQ(model.copies().pumps[1].rightSealVolume, 118);
}

TEST_F(StatusAnswers, SamplerAndLampCounters) {
  SamplerGlp sampler;
  auto open = model.dialogs().attach<inst::SamplerGlpTarget>(sampler);
  model.OnSamplerGlp(1, 250, 1234);
  EXPECT_EQ(sampler.last, (std::array<int, 4>{250, 1234, 0, 0}));
  EXPECT_TRUE(model.isAlive(inst::StatusModule::Sampler));
  EXPECT_TRUE(model.isEnabled(inst::ControlSet::Sampler));
  // Kind 2 leaves the syringe volume and the injection valve, and zeroes the second syringe.
  model.OnSamplerGlp(2, 999, 77);
  EXPECT_EQ(sampler.last, (std::array<int, 4>{250, 1234, 77, 0}));
  model.OnSamplerGlp(5, 1, 1);
  EXPECT_EQ(sampler.last, (std::array<int, 4>{250, 1234, 77, 0}));
  model.SetSampleName("AS5520-0001");
  EXPECT_EQ(model.copies().samplerNumber, "AS5520-0001");

  LampGlp lamp;
  auto lampOpen = model.dialogs().attach<inst::LampGlpTarget>(lamp);
  model.OnDetectorStatus(3725, 254u | (140305u << 10), 37);
  EXPECT_EQ(lamp.last, "2014-03-05 01:02:05 37");
}

TEST_F(StatusAnswers, QuaternaryCountersStampItsLiveness) {
  model.OnQuatGradGlp(60, 120, 180);
  EXPECT_TRUE(model.isAlive(inst::StatusModule::PumpB));
  EXPECT_TRUE(model.isEnabled(inst::ControlSet::PumpB));
  EXPECT_EQ(model.copies().quatMixerTime, "00:03:00");
  model.OnPumpCorrection(0, 1500, std::uint32_t(-250), 998);
  EXPECT_FLOAT_EQ(model.copies().pressureConstant[0], 1.5f);
  EXPECT_FLOAT_EQ(model.copies().pressureZero[0], -0.25f);
  EXPECT_FLOAT_EQ(model.copies().flowCorrection[0], 0.998f);
}

// ---- solvent ----

void storeSolvent(const char* actual, const char* limit, std::optional<std::uint32_t> mask) {
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  key->setSz("SolventActual", actual);
  key->setSz("SolventLowerLimit", limit);
  if (mask) key->setDword("SolventMask", *mask);
}

std::string storedActual() {
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing);
  return key ? key->getSz("SolventActual").value_or("<none>") : "<none>";
}

TEST_F(StatusAnswers, ABottleBelowTwiceTheLimitIsWarnedEachMinuteButNotRed) {
  storeSolvent("2000,150,2000,2000", "100", 0);
  model.LoadSolventSettings();
  EXPECT_EQ(model.text(inst::solventOf(1)), "150 mL");
  EXPECT_FALSE(model.isRed(inst::solventOf(1)));
  const inst::Command warning = bytesOf("20 C1 27 F7 00 00 00 00 00 00 00 00 00 00 00 00");
  model.onSolventTimer();
  EXPECT_EQ(host.sent, std::vector<inst::Command>{warning});
  model.onSolventTimer();
  EXPECT_EQ(host.sent, (std::vector<inst::Command>{warning, warning}));
  EXPECT_EQ(storedActual(), "2000,150,2000,2000");
}

TEST_F(StatusAnswers, ABottleThatFallsBelowTheLimitTurnsRedAndStopsItsPump) {
  storeSolvent("2000,103,2000,2000", "100", 0b10);  // stop pump B when bottle B is low
  model.LoadSolventSettings();
  model.OnPumpStatus(1, 1500, 8000, 3, 0);  // pump B runs
  model.OnPumpSealGlp(1, 500, 500, 0, 0);   // the first report sets the reference only
  EXPECT_EQ(model.solvent().actual(1), 103);
  model.OnPumpSealGlp(1, 504, 504, 0, 0);
  EXPECT_EQ(model.text(inst::solventOf(1)), "99 mL");
  EXPECT_TRUE(model.isRed(inst::solventOf(1)));
  EXPECT_EQ(host.pumpSwitches, (std::vector<std::pair<int, int>>{{0, 1}}));
}

TEST_F(StatusAnswers, WithoutTheStopBitALowBottleIsOnlyRed) {
  storeSolvent("2000,103,2000,2000", "100", 0b01);
  model.LoadSolventSettings();
  model.OnPumpStatus(1, 1500, 8000, 3, 0);
  model.OnPumpSealGlp(1, 500, 500, 0, 0);
  model.OnPumpSealGlp(1, 504, 504, 0, 0);
  EXPECT_TRUE(model.isRed(inst::solventOf(1)));
  EXPECT_TRUE(host.pumpSwitches.empty());
}

TEST_F(StatusAnswers, TheSealCounterDrainsItsBottleAndAResetLeavesTheBottleAsItWas) {
  storeSolvent("1000,1000,1000,1000", "100", 0);
  model.LoadSolventSettings();
  model.OnPumpSealGlp(0, 120, 0, 0, 0);
  model.OnPumpSealGlp(0, 125, 0, 0, 0);
  EXPECT_EQ(model.solvent().actual(0), 995);
  model.OnPumpSealGlp(0, 3, 0, 0, 0);  // the counter was reset at the pump
  EXPECT_EQ(model.solvent().actual(0), 995);
  model.OnPumpSealGlp(0, 8, 0, 0, 0);  // counting from the new reference
  EXPECT_EQ(model.solvent().actual(0), 990);
  model.onSolventTimer();
  EXPECT_EQ(storedActual(), "990,1000,1000,1000");
}

TEST_F(StatusAnswers, LoadingNeverStopsAPumpAndAnEmptyLimitWarnsNothing) {
  storeSolvent("50,0,2000,2000", "100", 0b1111);  // bottle A already low, every stop bit set
  model.LoadSolventSettings();
  EXPECT_TRUE(model.isRed(inst::solventOf(0)));
  EXPECT_TRUE(host.pumpSwitches.empty());

  storeSolvent("0,0,0,0", "0", 0);
  inst::StatusModel fresh(clock, host);
  fresh.LoadSolventSettings();
  fresh.onSolventTimer();
  EXPECT_FALSE(fresh.isRed(inst::solventOf(0)));
  EXPECT_TRUE(host.sent.empty());
}

TEST_F(StatusAnswers, BottlesTheSettingsDoNotListHoldTheDialogsDefault) {
  storeSolvent("800", "100", std::nullopt);
  model.LoadSolventSettings();
  EXPECT_EQ(model.solvent().actual(0), 800);
  EXPECT_EQ(model.solvent().actual(3), 2000);
  EXPECT_EQ(model.solvent().lowerLimit(), 100);
}

TEST_F(StatusAnswers, TheSolventDialogSetsVolumesLimitAndTheStopItWrote) {
  storeSolvent("2000,2000,2000,2000", "100", 0);
  model.LoadSolventSettings();
  model.OnPumpStatus(0, 1000, 8000, 3, 0);  // pump A runs
  // The dialog wrote a new mask ("stop the pump" ticked) with its other values, then the panel
  // takes them.
  storeSolvent("90,2000,2000,2000", "100", 0b10);
  model.applySolventDialog({90, 2000, 2000, 2000}, 100);
  EXPECT_TRUE(model.isRed(inst::solventOf(0)));
  EXPECT_EQ(host.pumpSwitches, (std::vector<std::pair<int, int>>{{0, 0}}));
}

}  // namespace
