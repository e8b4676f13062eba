// The autosampler's method, move and parameter dialogs without their windows: the values they
// refuse and take, the file they write only on confirmation, and the commands they send, byte
// for byte as the autosampler's protocol lays them out.
#include <gtest/gtest.h>

#include "instcond/sampler_files.h"
#include "instcond/sampler_method_editor.h"
#include "instcond/sampler_para_editor.h"
#include "plat/core/files.h"
#include "plat/core/gbk.h"
#include "tests/instcond/sampler_fixtures.h"
#include "tests/support/temp_home.h"

namespace {

using kvtest::Bytes;
using kvtest::hex;
using C = kv::MethodControl;

// Drives the editors behind the dialogs with typed text and compares the bytes that reach a
// recording link. A test reads a form from the editor, alters it and hands it back; on
// confirmation the editor checks the texts, writes the file if one is due, and only then sends.
// The link starts empty for each test, so a count of sent commands covers that test alone. The
// expected packets are sixteen bytes long, and their fourth byte brings the low byte of the whole
// sum to FF.
class SamplerMethodDialog : public kv::test::HomeTest {
 protected:
  std::string dir = folder("data_vu");
  std::string methodFile() const { return kv::samplerFilePath(dir, kv::kSamplerMethodFile); }
  kvtest::RecordingLink link;
  kv::SamplerMethods frame{};  // the main frame's methods: defaults
};

// Two commands go out for each of the ten methods even though nothing was edited; the file is left
// out because there is no change to keep.
TEST_F(SamplerMethodDialog, ConfirmedUnchangedItSendsTheTwentyCommandsAndWritesNoFile) {
  kv::SamplerMethodEditor editor(frame);
  kv::InputRefusal why;
  ASSERT_TRUE(editor.confirm(editor.currentForm(), dir, link, &why)) << why.message;
  ASSERT_EQ(link.sent.size(), 20u);
  // Words go low byte first: 2C 01 is 300, a depth of 30.0 mm, and C8 00 is a speed of 200. The
  // check byte complements the sum of the other fifteen: they add up to 2CE, and the complement of
  // CE is 31.
  EXPECT_EQ(link.sent[0], hex("20 A0 21 31 01 00 2D 00 02 00 2C 01 C8 00 C8 00"));
  // The method's second command holds its times in tenths of a minute: 64 00 is 100, or 10.0
  // minutes, and 0A 00 is 1.0 minute. Two wash volumes of 100 follow.
  EXPECT_EQ(link.sent[1], hex("20 A0 22 E6 01 00 00 00 64 00 0A 00 64 00 64 00"));
  // Index 19 is the second command of the tenth method. Methods are numbered from 1 in the
  // packets, hence 0A, while the editor's own indices start at 0.
  EXPECT_EQ(link.sent[19], hex("20 A0 22 DD 0A 00 00 00 64 00 0A 00 64 00 64 00"));
  EXPECT_FALSE(plat::fs::exists(methodFile()));
  EXPECT_FALSE(editor.changed());
}

// The range is checked on the number as typed, before it is narrowed to a byte or word. Cut to
// eight bits first, 260 would become 4 and slip through the limit of 10.
TEST_F(SamplerMethodDialog, ValuesOutsideTheirRangesAreRefusedWithTheRangeAndTheControl) {
  struct Case {
    const char* what;
    // A pointer to member lets one loop spoil a single field per case while the others keep valid
    // texts, so the refusal can only come from that field.
    std::string kv::MethodForm::*field;
    const char* text;
    C control;
    const char* message;
  };
  const Case cases[] = {
      {"air gap 11", &kv::MethodForm::airGap, "11", C::AirGap, "取值范围: 0 - 10 uL"},
      {"air gap 260 (not 4)", &kv::MethodForm::airGap, "260", C::AirGap, "取值范围: 0 - 10 uL"},
      {"air gap -1 (not 255)", &kv::MethodForm::airGap, "-1", C::AirGap, "取值范围: 0 - 10 uL"},
      {"depth 44.5", &kv::MethodForm::depth, "44.5", C::Depth, "取值范围: 0 - 44 mm"},
      {"pre-elution 101", &kv::MethodForm::preElutionVolume, "101", C::PreElutionVolume,
       "取值范围: 0 - 100 uL"},
      {"post-elution 101", &kv::MethodForm::postElutionVolume, "101", C::PostElutionVolume,
       "取值范围: 0 - 100 uL"},
      {"a speed that is no number", &kv::MethodForm::aspirateSpeed, "fast", C::AspirateSpeed,
       "取值范围: 0 - 65535 uL/min"},
      {"a speed beyond 16 bits", &kv::MethodForm::dispenseSpeed, "65536", C::DispenseSpeed,
       "取值范围: 0 - 65535 uL/min"},
      {"a negative analysis time", &kv::MethodForm::analysisTime, "-0.1", C::AnalysisTime,
       "取值范围: 0 - 6553 min"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new editor per case keeps the current method and the stored values of one case out of the
    // next.
    kv::SamplerMethodEditor editor(frame);
    kv::MethodForm form = editor.currentForm();
    form.*c.field = c.text;
    kv::InputRefusal why;
    EXPECT_EQ(editor.commit(form, &why), kv::SamplerMethodEditor::Commit::Refused);
    EXPECT_EQ(why.control, int(c.control));
    EXPECT_EQ(why.message, c.message);
    // Refused on switching and on confirmation alike: nothing changes, nothing is sent.
    EXPECT_FALSE(editor.choose(3, form, &why));
    EXPECT_EQ(editor.current(), 0);
    EXPECT_FALSE(editor.confirm(form, dir, link, &why));
    EXPECT_TRUE(link.sent.empty());
    EXPECT_TRUE(editor.methods()[0].IsSameAs(frame[0]));
  }

  kv::SamplerMethodEditor editor(frame);
  kv::MethodForm form = editor.currentForm();
  // The upper limit itself is allowed: 44.0 gives 440 tenths and is taken, while 44.5 gave 445 and
  // was refused above.
  form.depth = "44.0";
  form.analysisTime = "2.3";
  EXPECT_EQ(editor.commit(form, nullptr), kv::SamplerMethodEditor::Commit::Changed);
  EXPECT_EQ(editor.methods()[0].depth, 440);
  EXPECT_EQ(editor.methods()[0].analysisTime, 23);  // exactly, as written
}

// The record keeps a volume while its switch is off, here the default 45 and the 30 set below, but
// the command carries 0 in its place. Turning the switch on brings the kept volume back.
TEST_F(SamplerMethodDialog, ElutionVolumesGoOutOnlyWhileTheirElutionIsOn) {
  kv::AsMethodRecord m;
  m.preElution = 0;
  m.postElution = 0;
  m.postElutionVolume = 30;
  auto first = kv::sampler::methodFirst(0x20, 2, m);
  EXPECT_EQ(first[6], 0);
  EXPECT_EQ(first[7], 0);
  m.preElution = m.postElution = 1;
  first = kv::sampler::methodFirst(0x20, 2, m);
  EXPECT_EQ(first[6], 45);
  EXPECT_EQ(first[7], 30);
}

TEST_F(SamplerMethodDialog, TheFileIsWrittenOnlyOnConfirmation) {
  {
    // A change, then another method chosen, then "取消": nothing on disk.
    kv::SamplerMethodEditor editor(frame);
    kv::MethodForm form = editor.currentForm();
    form.analysisTime = "12.5";
    // Choosing another method first commits the form to the method being left, so the edit lives
    // in the editor's copy and is lost with the editor.
    ASSERT_TRUE(editor.choose(1, form, nullptr));
    EXPECT_TRUE(editor.changed());
    EXPECT_FALSE(plat::fs::exists(methodFile()));
  }
  kv::SamplerMethodEditor editor(frame);
  kv::MethodForm form = editor.currentForm();
  form.analysisTime = "12.5";
  ASSERT_TRUE(editor.choose(1, form, nullptr));
  // The form must be read again after the switch: the old one still holds the texts of method 0
  // and would be stored into method 1.
  form = editor.currentForm();
  // Sixteen characters of two bytes each. A plain cut at 31 bytes would keep half of the last one,
  // so fifteen characters, 30 bytes, remain.
  form.name = plat::utf8ToGbk("一二三四五六七八九十一二三四五六");  // 32 bytes
  ASSERT_TRUE(editor.confirm(form, dir, link, nullptr));
  kv::SamplerMethods stored{};
  ASSERT_TRUE(kv::LoadSamplerMethods(stored, dir));
  EXPECT_EQ(stored[0].analysisTime, 125);
  // The name is cut at a character boundary within its 31 bytes.
  EXPECT_EQ(plat::getField(stored[1].name), plat::utf8ToGbk("一二三四五六七八九十一二三四五"));
  EXPECT_EQ(link.sent.size(), 20u);
}

// Writing comes before sending, so a failed write leaves the autosampler with its old methods, in
// step with the file.
TEST_F(SamplerMethodDialog, AFileThatCannotBeWrittenSendsNothing) {
  kv::SamplerMethodEditor editor(frame);
  kv::MethodForm form = editor.currentForm();
  form.delayTime = "2.0";
  plat::fs::failWritesAfter(1);
  kv::InputRefusal why;
  // EXPECT rather than ASSERT, so that a failure here still reaches the next line, which ends the
  // simulated write error.
  EXPECT_FALSE(editor.confirm(form, dir, link, &why));
  plat::fs::failWritesAfter(0);
  EXPECT_TRUE(link.sent.empty());
  EXPECT_NE(why.message.find("asmethod.pty"), std::string::npos) << why.message;
}

TEST(SamplerMoveDialog, AxisZMovesByTheTenthsTyped) {
  kv::SamplerMoveEditor z(2);
  EXPECT_EQ(z.caption(), "移动Z轴");
  EXPECT_EQ(z.distanceText(), "1.0");
  EXPECT_EQ(kv::SamplerMoveEditor(0).distanceText(), "10.0");
  kv::InputRefusal why;
  EXPECT_FALSE(z.confirm("-1", &why));
  EXPECT_EQ(why.control, kv::SamplerMoveEditor::kDistanceControl);
  // 3276.8 is 32768 tenths, one more than a signed 16-bit word can hold.
  EXPECT_FALSE(z.confirm("3276.8", &why));
  // Digits after the first decimal are dropped, not rounded: 2.55 becomes 25 tenths, which is the
  // 19 in the packet below.
  ASSERT_TRUE(z.confirm("2.55", &why));

  kvtest::RecordingLink link;
  kv::SamplerParaEditor para(kv::AsParaRecord{}, link);
  para.moveAxis(z);
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(link.sent[0], hex("20 A0 23 FC 07 00 19 00 00 00 00 00 00 00 00 00"));
}

// The link is declared before the editor because members are constructed in declaration order and
// the editor is built with the link.
class SamplerParaDialog : public kv::test::HomeTest {
 protected:
  std::string dir = folder("data_vu");
  kvtest::RecordingLink link;
  kv::SamplerParaEditor editor{kv::AsParaRecord{}, link};
};

// The repeat timer's result tells whether it must go on. It asks again for the valves while their
// states are missing, then merely waits until each of the four axes has a result.
TEST_F(SamplerParaDialog, ValveStatesAreAskedForUntilTheyComeAndTheAxesUntilAllAreChecked) {
  const Bytes request = hex("20 A0 84 BB 00 00 00 00 00 00 00 00 00 00 00 00");
  EXPECT_EQ(editor.valveText(0), "LOAD");
  EXPECT_EQ(editor.valveText(1), "OFF");
  editor.onFirstTimer();
  EXPECT_TRUE(editor.onRepeatTimer());
  EXPECT_EQ(link.sent, (std::vector<Bytes>{request, request}));

  editor.SetValveStates(1, 0, 1);
  EXPECT_EQ(editor.valveText(0), "INJECT");
  EXPECT_EQ(editor.valveText(2), "ON");
  EXPECT_TRUE(editor.onRepeatTimer());  // the axes are still unchecked; nothing more is asked
  EXPECT_EQ(link.sent.size(), 2u);

  editor.SetAxisCheckResult(4, 1);  // axis number 5 is no axis
  for (int a = 0; a < 4; ++a) EXPECT_FALSE(editor.axisChecked(a));
  editor.SetAxisCheckResult(0, 1);
  editor.SetAxisCheckResult(1, 0);
  // A result that is neither 1 nor 0 shows no text but still counts as checked: once axis 3
  // reports as well, the timer stops.
  editor.SetAxisCheckResult(2, 7);
  EXPECT_EQ(editor.axisResultText(0), "正确");
  EXPECT_EQ(editor.axisResultText(1), "错误");
  EXPECT_EQ(editor.axisResultText(2), "");
  EXPECT_TRUE(editor.onRepeatTimer());
  editor.SetAxisCheckResult(3, 1);
  EXPECT_FALSE(editor.onRepeatTimer());

  // Axis index 0 goes out as number 1.
  editor.checkAxis(0);
  EXPECT_EQ(link.sent.back(), hex("20 A0 23 1B 01 00 00 00 00 00 00 00 00 00 00 00"));
}

// A missing gate counts as a refusal, just like one that answers false.
TEST_F(SamplerParaDialog, AValveIsSwitchedOnlyBehindTheAdministratorsGate) {
  EXPECT_FALSE(editor.switchValve(1, [] { return false; }));
  EXPECT_FALSE(editor.switchValve(1, nullptr));
  EXPECT_TRUE(link.sent.empty());

  EXPECT_TRUE(editor.switchValve(1, [] { return true; }));
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(link.sent[0], hex("20 A0 83 BA 01 01 00 00 00 00 00 00 00 00 00 00"));
  // The text follows the autosampler's next report, not the button.
  EXPECT_EQ(editor.valveText(1), "OFF");
  // The second press sends 0 although no report has come in between, so the editor goes by the
  // state it last commanded, apart from the reported state that the text shows.
  EXPECT_TRUE(editor.switchValve(1, [] { return true; }));
  EXPECT_EQ(link.sent.back()[5], 0);  // switched back
  editor.SetValveStates(0, 1, 0);
  EXPECT_EQ(editor.valveText(1), "ON");
}

TEST_F(SamplerParaDialog, ConfirmedParametersAreStoredAndSent) {
  kv::ParaForm form = editor.form();
  EXPECT_EQ(form.loopVolume, "100");
  EXPECT_EQ(form.washDepth, "30.0");

  kv::InputRefusal why;
  form.loopVolume = "-1";
  EXPECT_FALSE(editor.confirm(form, dir, &why));
  EXPECT_EQ(why.control, int(kv::ParaControl::LoopVolume));
  EXPECT_EQ(why.message, "取值范围: 0 - 65535 uL");
  EXPECT_TRUE(link.sent.empty());

  // The texts are loop volume, wash volume and wash depth. The packet carries them in reverse: 5E
  // 01 is 350 tenths, 32 00 is 50 and C8 00 is 200.
  form = {2, 1, 0, "200", "50", "35.0"};
  const auto p = editor.confirm(form, dir, &why);
  ASSERT_TRUE(p) << why.message;
  EXPECT_EQ(link.sent, std::vector<Bytes>{hex("20 A0 20 C2 02 01 00 01 5E 01 32 00 C8 00 00 00")});
  kv::AsParaRecord stored;
  ASSERT_TRUE(kv::LoadSamplerPara(stored, dir));
  EXPECT_EQ(stored, *p);
  EXPECT_EQ(stored.washDepth, 350);

  // Unwritable: nothing sent, the dialog stays.
  plat::fs::failWritesAfter(1);
  // The same form was accepted a moment ago, so only the write can fail here; the count of one
  // below is the earlier command.
  EXPECT_FALSE(editor.confirm(form, dir, &why));
  plat::fs::failWritesAfter(0);
  EXPECT_EQ(link.sent.size(), 1u);
}

// The result is empty for text that is no plain decimal number; blanks around it and a missing
// whole part are accepted.
TEST(SamplerInput, DecimalTextBecomesTenthsAsWritten) {
  EXPECT_EQ(kv::parseTenths("2.3"), 23);
  EXPECT_EQ(kv::parseTenths("2.55"), 25);
  EXPECT_EQ(kv::parseTenths(" 44 "), 440);
  EXPECT_EQ(kv::parseTenths(".5"), 5);
  // The sign must survive below one whole unit: were this to become 0, the range check would let a
  // negative time through.
  EXPECT_EQ(kv::parseTenths("-0.1"), -1);
  EXPECT_FALSE(kv::parseTenths(""));
  EXPECT_FALSE(kv::parseTenths("1e3"));
  EXPECT_FALSE(kv::parseTenths("1.2.3"));
  EXPECT_EQ(kv::parseWhole("12"), 12);
  EXPECT_FALSE(kv::parseWhole("1.5"));
  // A number too long for the integer type must still come out above the limits instead of
  // wrapping into the allowed range.
  EXPECT_GT(*kv::parseWhole("99999999999999999999999"), 65535);
}

}  // namespace
