// The program's menu data against the command list and the string tables.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "app/main_frame.h"
#include "plat/core/strings.h"
#include "tests/ui/qt_test_env.h"

// Walks the parsed menu data and checks each entry against lookups by command or text key. One
// test parses the raw text itself, so that it can see the parser's error; the other reads the
// menus through programMenus(). Menus nest, so they go through a recursive walker, while a toolbar
// is a flat list of commands.
extern const char kvMenusText[];

using namespace plat::ui;

namespace {

// Depth first: a popup's children reach f before the popup, which is passed on too so that its own
// caption is checked.
void forEachItem(const std::vector<MenuItem>& items,
                 const std::function<void(const MenuItem&)>& f) {
  for (const MenuItem& it : items) {
    if (it.kind == MenuItem::Kind::Popup) forEachItem(it.children, f);
    f(it);
  }
}

TEST(ProgramMenus, EveryCommandIsANamedCommandWithTextsInBothLanguages) {
  kvtest::Sandbox box;
  std::string error;
  const MenuData data = MenuData::parse(kvMenusText, &error);
  ASSERT_TRUE(error.empty()) << error;
  const auto& s = plat::strings();
  auto hasTexts = [&](const std::string& key) {
    return s.chinese().count(key) && s.english().count(key);
  };
  std::set<Cmd> seen;
  for (const auto& [id, items] : data.menus)
    forEachItem(items, [&](const MenuItem& it) {
      if (it.kind == MenuItem::Kind::Separator) return;
      if (it.kind == MenuItem::Kind::Command) {
        EXPECT_FALSE(commandName(it.id).empty()) << "menu " << id;
        seen.insert(it.id);
      }
      EXPECT_TRUE(hasTexts(it.textKey)) << it.textKey;
    });
  for (const auto& [id, bar] : data.toolbars)
    for (Cmd b : bar.buttons) {
      if (b == Cmd::None) continue;
      // Counted before the caption case, so buttons of a toolbar with captionsId set still enter
      // the set.
      seen.insert(b);
      // Toolbar 129 takes its captions from one string; the others show tooltips.
      if (bar.captionsId == 0) {
        EXPECT_TRUE(hasTexts(commandTipKey(b))) << "toolbar " << id << " " << commandName(b);
      }
    }
  // A command on both a menu and a toolbar counts once. The floor catches a nearly empty parse,
  // which the loops above would pass.
  EXPECT_GT(seen.size(), 100u);
  EXPECT_TRUE(seen.count(Cmd::Reconnect));
  EXPECT_TRUE(seen.count(Cmd::UndoHandEvent)) << "manual edits can be undone from the chart bar";
}

TEST(ProgramMenus, TheBaselineDropDownCarriesTheBaselinePositions) {
  // Its "20%" once carried the number of the channel-functions command.
  const MenuData& data = programMenus();
  ASSERT_TRUE(data.menus.count(334));
  std::vector<Cmd> ids;
  for (const MenuItem& it : data.menus.at(334)) ids.push_back(it.id);
  // Order counts as well: 0 comes last, after 40.
  EXPECT_EQ(ids, (std::vector<Cmd>{Cmd::BaselinePos10, Cmd::BaselinePos20, Cmd::BaselinePos30,
                                   Cmd::BaselinePos40, Cmd::BaselinePos0}));
}

}  // namespace
