#include "report/default_layout.h"

#include <algorithm>
#include <string_view>

#include "data/text_lists.h"
#include "report/report_pages.h"

namespace kv {

namespace {

constexpr int kRow = 20;
constexpr int kTableTitle = 30;
constexpr int kBottomMargin = 100;
constexpr int kCharsPerRow = 80;

// What distinguishes the three tables.
struct TableKind {
  ReportBlock kind;
  int headerRows;
  bool titleShift;  // the split is taken below the 30-unit title
  int lastPageExtraRows;
  int rowsBeforeTotal;  // the results table adds a row when it has rows
};

class Layout {
 public:
  Layout(const DefaultLayoutInput& in, const std::function<void()>& addPage)
      : in_(in), addPage_(addPage) {
    m_ = layoutMargin(in.portrait);
    w_ = layoutWidth(in.pageWidth, in.portrait);
  }

  DefaultLayout run(const ReportData& data) {
    const std::uint32_t show = in_.show;
    const bool userText = (show & show_bit::UserText) != 0;
    const int userHeight = kRow * CountTextLines(in_.userText);

    if (userText && in_.udPosition == 0) {
      y_ += 10;
      reserve(userHeight);
      place(ReportBlock::UserText, m_ + 10, w_ - 10, userHeight);
      y_ += userHeight + 10;
    }
    if (show & show_bit::SampleInfo) {
      reserve(170);
      place(ReportBlock::SampleInfo, m_, w_, 170);
      y_ += 190;
    }
    if (show & show_bit::Experiment) {
      // The summary sits right under the sample block, not 20 below it.
      if (show & show_bit::SampleInfo) y_ -= 20;
      const int h = experimentHeight(data.experiment);
      reserve(h);
      place(ReportBlock::Experiment, m_, w_, h);
      y_ += h + 20;
    }
    if (show & show_bit::Instrument) {
      const int h = InstInfoHeight(data.instrument);
      reserve(h);
      place(ReportBlock::Instrument, m_, w_, h);
      y_ += h + 30;
    }
    if (show & show_bit::Chromatogram) {
      reserve(400);
      place(ReportBlock::Chromatogram, m_, w_, 400);
      y_ += 420;
    }
    const int shown = shownRowCount(data, in_.namedOnly);
    if (show & show_bit::Results) table({ReportBlock::Results, 2, true, 1, 1}, shown, 20);
    if (show & show_bit::Components)
      table({ReportBlock::Components, 1, false, 0, 0}, int(data.components.size()), 30);
    if (show & show_bit::Integration) {
      reserve(140);
      place(ReportBlock::Integration, m_, w_, 140);
      y_ += 160;
    }
    if (show & show_bit::Quantitation) {
      reserve(80);
      place(ReportBlock::Quantitation, m_, w_, 80);
      y_ += 100;
    }
    if (show & show_bit::Performance) table({ReportBlock::Performance, 2, true, 0, 0}, shown, 30);
    if (show & show_bit::CalibrationCurves) {
      const AdjustCurveData& cal = data.curves;
      for (std::size_t i = 0; i < cal.names.size(); ++i) {
        // A component without calibration points has no curve: it takes no room at all.
        auto it = cal.curves.find(cal.names[i]);
        if (it == cal.curves.end() || it->second.points.empty()) continue;
        reserve(280);
        place(ReportBlock::CalibrationCurve, m_, w_ - 10, 280).curve = i;
        y_ += 290;
      }
    }
    if (userText && in_.udPosition == 1) {
      reserve(userHeight);
      place(ReportBlock::UserText, m_ + 10, w_ - 10, userHeight);
      y_ += userHeight + 10;
    }
    out_.pageCount = pages_;
    return std::move(out_);
  }

 private:
  void addPageOnly() {
    ++pages_;
    if (addPage_) addPage_();
  }

  // A block that does not fit above the bottom margin starts 100 below the next page's top.
  int reserve(int height) {
    return EnsureRoom(y_, height, page_, in_.pageHeight, [this] { addPageOnly(); });
  }

  LayoutBlock& place(ReportBlock kind, int x, int width, int height) {
    out_.blocks.push_back({kind, RptRect{x, y_, x + width, y_ + height}, {}, 0});
    return out_.blocks.back();
  }

  void table(const TableKind& k, int n, int gap) {
    const int H_page = in_.pageHeight;
    const int rows = n == 0 ? 10 : n;
    int height =
        (rows + k.headerRows) * kRow + kTableTitle + (n > 0 ? kRow * k.rowsBeforeTotal : 0);
    int firstPage = page_;
    if (k.titleShift) y_ += kTableTitle;
    const TableSplit split =
        SplitTableRows(y_, page_, n, k.headerRows, true, H_page, [this] { addPageOnly(); });
    if (k.titleShift) y_ -= kTableTitle;
    if (split.pages > 1) {
      for (int i = 0; i < split.pages - 1; ++i) addPageOnly();
      const int rest = rows - split.firstPageRows - (split.pages - 2) * split.rowsPerPage;
      // The rectangle runs from the table's start to its end on the last page.
      height = (pages_ - 1) * H_page + (k.headerRows + rest + k.lastPageExtraRows) * kRow +
               kBottomMargin - y_;
    }
    // Moved to a new page as a whole: it starts there.
    if (firstPage + split.pages == page_) ++firstPage;
    place(k.kind, m_, w_, height).table = {split.firstPageRows, split.pages, firstPage};
    y_ += height + gap;
  }

  const DefaultLayoutInput& in_;
  const std::function<void()>& addPage_;
  DefaultLayout out_;
  int m_ = 20;
  int w_ = 0;
  int y_ = 50;
  int page_ = 1;
  int pages_ = 1;
};

}  // namespace

int layoutMargin(bool portrait) { return portrait ? 20 : 40; }

int layoutWidth(int pageWidth, bool portrait) {
  const int w = pageWidth - 2 * layoutMargin(portrait);
  return w > 0 ? w / 10 * 10 : 0;
}

int shownRowCount(const ReportData& data, bool namedOnly) {
  int peaks = int(data.peaks.size());
  if (namedOnly)
    peaks = int(std::count_if(data.peaks.begin(), data.peaks.end(),
                              [](const PeakResult& p) { return !p.name().empty(); }));
  return int(data.groups.size()) + peaks;
}

int wrappedRowCount(std::string_view text, int rowWidth,
                    const std::function<int(std::string_view)>& measure) {
  // Today's rule counts rows over the whole text; a text with line breaks needs a row more for
  // every break, so the larger of the two holds.
  int wrapped = 0;
  std::string_view rest = text;
  while (true) {
    const std::size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    wrapped += measure(line) / rowWidth + 1;
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  return std::max(measure(text) / rowWidth + 1, wrapped);
}

int experimentHeight(const ExpIntrRecord& r) {
  const plat::gbk text = plat::getField(r.text);
  return wrappedRowCount(text, kCharsPerRow, [](std::string_view s) { return int(s.size()); }) *
         kRow;
}

DefaultLayout layoutDefaultReport(const ReportData& data, const DefaultLayoutInput& in,
                                  const std::function<void()>& addPage) {
  return Layout(in, addPage).run(data);
}

}  // namespace kv
