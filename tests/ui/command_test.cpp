// Command tables along the chain, and messages with their typed payloads.
#include <gtest/gtest.h>

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "plat/ui/command.h"
#include "plat/ui/messages.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;

namespace {

// Builds small command and message tables out of lambdas, sends ids through them and compares what
// the lambdas recorded. In the command tests a Target logs a string per handler in `ran`, so a
// test sees which entry ran and in what order, while the update handlers answer through the CmdUi
// that routeUpdate returns. The message test works the same way with a widget whose handlers keep
// the payload in its fields. The lambdas capture the targets by reference, so a target has to
// outlive the calls routed to it.
struct Target : CommandTarget {
  std::vector<std::string> ran;
  void note(const char* what) { ran.push_back(what); }
};

TEST(CommandTable, RoutesToTheFirstHandlerAndLetsTheFirstUpdateHandlerDecide) {
  Target view, doc, frame;
  // The view greys FileSave without handling it; the document saves.
  view.commands().add(Cmd::FileSave, {}, [](CmdUi& ui) { ui.enable(false); });
  // FilePrint is handled here and in the frame. The document stands earlier in the chain, so its
  // handler runs and `frame.ran` stays empty.
  doc.commands()
      .add(Cmd::FileSave, [&] { doc.note("doc save"); })
      .add(Cmd::FilePrint, [&] { doc.note("doc print"); })
      .add(
          Cmd::FileClose, [&] { doc.note("doc close"); },
          [](CmdUi& ui) { ui.setText(QStringLiteral("Close it")); });
  frame.commands()
      .add(Cmd::FilePrint, [&] { frame.note("frame print"); })
      .add(Cmd::ViewGrid, {}, [](CmdUi& ui) { ui.setCheck(true); });
  // The null entry stands for a place in the chain with no target; routing has to step over it to
  // reach the document.
  const std::vector<CommandTarget*> chain{&view, nullptr, &doc, &frame};

  EXPECT_TRUE(routeCommand(chain, Cmd::FileSave));
  EXPECT_TRUE(routeCommand(chain, Cmd::FilePrint));
  EXPECT_FALSE(routeCommand(chain, Cmd::ViewGrid)) << "an update handler handles nothing";
  EXPECT_FALSE(routeCommand(chain, Cmd::Help));
  EXPECT_EQ(doc.ran, (std::vector<std::string>{"doc save", "doc print"}));
  EXPECT_TRUE(frame.ran.empty());

  // Running and updating are decided separately: the view's entry has no handler, so FileSave ran
  // in the document above, yet the view's update handler still greys it.
  EXPECT_FALSE(routeUpdate(chain, Cmd::FileSave).enabled) << "the view decided first";
  EXPECT_TRUE(routeUpdate(chain, Cmd::FilePrint).enabled) << "a handler alone enables";
  // `checked` is an optional: empty means that no update handler set a check state, which differs
  // from a set `false`.
  EXPECT_FALSE(routeUpdate(chain, Cmd::FilePrint).checked.has_value());
  const CmdUi close = routeUpdate(chain, Cmd::FileClose);
  EXPECT_TRUE(close.enabled) << "an update handler starts from enabled";
  EXPECT_EQ(close.text, QStringLiteral("Close it"));
  const CmdUi grid = routeUpdate(chain, Cmd::ViewGrid);
  EXPECT_TRUE(grid.enabled);
  EXPECT_EQ(grid.checked, std::optional<bool>(true));
  EXPECT_EQ(grid.id, Cmd::ViewGrid);
  EXPECT_FALSE(routeUpdate(chain, Cmd::Help).enabled) << "nobody handles it";
  EXPECT_FALSE(routeUpdate({}, Cmd::FileSave).enabled);
}

TEST(CommandTable, LaterEntriesOverrideAndRangesGetTheirCommand) {
  // A base window's entries, then a derived window's: the derived handler runs, the base's
  // update handler still decides because the derived entry brings none.
  Target w;
  w.commands()
      .add(
          Cmd::FileNew, [&] { w.note("base new"); }, [](CmdUi& ui) { ui.setCheck(false); })
      .add(Cmd::FileNew, [&] { w.note("derived new"); });
  std::vector<Cmd> toggled;
  // One entry serves all ids from the first to the last, both included. The handlers get the id
  // itself, and offsetIn gives its distance from the first, so odd offsets are checked and even
  // ones are not.
  w.commands().addRange(
      Cmd::ViewNoPeakInfo, Cmd::ViewComponentTable, [&](Cmd id) { toggled.push_back(id); },
      [](Cmd id, CmdUi& ui) { ui.setCheck(offsetIn(Cmd::ViewNoPeakInfo, id) % 2 == 1); });

  EXPECT_TRUE(sendCommand(&w, Cmd::FileNew));
  EXPECT_EQ(w.ran, std::vector<std::string>{"derived new"});
  EXPECT_EQ(routeUpdate({&w}, Cmd::FileNew).checked, std::optional<bool>(false));

  EXPECT_TRUE(sendCommand(&w, Cmd::ViewComponentTable));
  EXPECT_TRUE(sendCommand(&w, Cmd::ViewNoPeakInfo));
  EXPECT_FALSE(sendCommand(&w, Cmd::ViewInstStatus)) << "just outside the range";
  EXPECT_EQ(toggled, (std::vector<Cmd>{Cmd::ViewComponentTable, Cmd::ViewNoPeakInfo}));
  EXPECT_EQ(routeUpdate({&w}, Cmd::ViewPeakNumber).checked, std::optional<bool>(true));
  EXPECT_EQ(routeUpdate({&w}, Cmd::ViewRetentionTime).checked, std::optional<bool>(false));
  EXPECT_FALSE(sendCommand(nullptr, Cmd::FileNew));
}

TEST(CommandIds, NamesAndNumbersGoBothWays) {
  EXPECT_EQ(static_cast<int>(Cmd::ViewGrid), 40047);
  EXPECT_EQ(commandName(Cmd::ViewGrid), "ViewGrid");
  EXPECT_EQ(commandByName("ID_EDIT_CLEAR"), Cmd::ID_EDIT_CLEAR);
  EXPECT_EQ(commandByName("viewgrid"), std::nullopt) << "names are matched with case";
  EXPECT_EQ(commandFromNumber(57616), Cmd::RecentFile1);
  EXPECT_EQ(commandFromNumber(57605), Cmd::None) << "a number the list does not hold";
  EXPECT_EQ(commandName(Cmd::None), "");
  EXPECT_EQ(commandTextKey(Cmd::CloseAll), "cmd.CloseAll");
  EXPECT_EQ(commandTipKey(Cmd::AddPeak), "tip.AddPeak");
  // The offset counts from zero: 0 would be RecentFile1, so 15 gives the sixteenth.
  EXPECT_EQ(commandAt(Cmd::RecentFile1, 15), Cmd::RecentFile16);
}

// A receiver that answers a few messages; a widget parent so it can be reached as a QObject.
struct Receiver : QWidget, MessageTarget {
  std::vector<std::uint8_t> packet;
  TabChange tab{};
  int stops = 0;
  Receiver() {
    // The lambdas' return values become the answers of sendMsg, here the number of bytes received;
    // the TABCHANGED handler returns nothing.
    messages()
        .on<Msg::INSTFRAME>([this](Bytes p) {
          packet.assign(p.begin(), p.end());
          return std::intptr_t(p.size());
        })
        .on<Msg::TABCHANGED>([this](const TabChange& c) { tab = c; })
        .on<Msg::ACQREQUEST>([](Cmd id) { return id == Cmd::AcqStop ? 1 : 2; })
        .on<Msg::STOPACQ>([this] { return ++stops; });
  }
};

TEST(Messages, PayloadsArriveAsSentAndUnansweredMessagesGiveZero) {
  kvtest::qtApp();
  Receiver r;
  const std::uint8_t bytes[] = {0x20, 0x70, 0xA0, 0x01};
  EXPECT_EQ(sendMsg<Msg::INSTFRAME>(&r, Bytes(bytes)), 4);
  EXPECT_EQ(r.packet, std::vector<std::uint8_t>(std::begin(bytes), std::end(bytes)));
  EXPECT_EQ(sendMsg<Msg::TABCHANGED>(&r, {TabChange::StateChanged, 7}), 0)
      << "a handler that returns nothing answers 0";
  EXPECT_EQ(r.tab.kind, TabChange::StateChanged);
  EXPECT_EQ(r.tab.row, 7);
  EXPECT_EQ(sendMsg<Msg::ACQREQUEST>(&r, Cmd::AcqStop), 1);
  EXPECT_EQ(sendMsg<Msg::ACQREQUEST>(&r, Cmd::AcqCancel), 2);
  // `stops` counts the calls that reached this handler, so the answers 1 here and 2 below also
  // prove that each send ran it once.
  EXPECT_EQ(sendMsg<Msg::STOPACQ>(&r), 1);

  // Reached as an object, as a plain widget, through a null pointer, without a handler.
  QObject* asObject = &r;
  EXPECT_EQ(sendMsg<Msg::STOPACQ>(asObject), 2);
  QWidget plain;
  EXPECT_EQ(sendMsg<Msg::STOPACQ>(&plain), 0);
  EXPECT_EQ(sendMsg<Msg::STOPACQ>(static_cast<Receiver*>(nullptr)), 0);
  EXPECT_EQ(sendMsg<Msg::RESETSEQ>(&r), 0);
  EXPECT_FALSE(r.messages().handles(Msg::RESETSEQ));

  // A later handler replaces the earlier one (a derived window over its base).
  r.messages().on<Msg::STOPACQ>([] { return 40; });
  // The count is still 2 afterwards, so the replaced handler no longer runs alongside the new one.
  EXPECT_EQ(sendMsg<Msg::STOPACQ>(&r), 40);
  EXPECT_EQ(r.stops, 2);
}

}  // namespace
