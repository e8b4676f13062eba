// A peak spanned over its own width on a rise that bends (a gradient approaching its end level):
// the straight piece from foot to foot sags below the bent baseline, and the area between the two
// counts as the peak's. The feet move in until the area above the piece is what the peak holds
// above the bent baseline. A run's line from foot to foot sags below such a rise in the same way,
// under the valleys between its peaks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>

#include "data/engine/peak_process.h"
#include "data/engine/window_means.h"

namespace kv {

namespace {

// Levels are taken as means over a quarter of a deviation each way, at most 32 samples.
int levelHalf(int sd) { return std::clamp(sd / 4, 1, 32); }

}  // namespace

double CPeakProcess::curveFrom(int from, int dir, int room, int half) const {
  return levelAround(from, half) - 2.0 * levelAround(from + dir * room / 2, half) +
         levelAround(from + dir * room, half);
}

int CPeakProcess::neighbourFoot(int j, bool after) const {
  const int n = sampleCount();
  if (!validPeak(j)) return after ? 0 : n - 1;
  const PeakResult& q = m_vPeaks[j];
  const int own = static_cast<int>(1.7f * q.fHalfWidth / minutesPerSample());
  return std::clamp(apexIndexOf(q) + (after ? own : -own), 0, n - 1);
}

bool CPeakProcess::bendShowsBeside(int k, int centre, int sd, double bend) const {
  // The levels beyond one of the feet bend the same way themselves, clear of the noise. A tail
  // beyond the end (or a front before the start) makes the slopes on the two sides differ as a
  // bend away from the peak does, but it bends the other way: it flattens out as it falls.
  const int n = sampleCount();
  const int reach = 4 * sd, half = levelHalf(sd);
  const double margin = kClearOfNoise * noiseLevel();
  for (const bool after : {false, true}) {
    const int foot = after ? centre + reach : centre - reach;
    const int dir = after ? 1 : -1;
    const int limit = after ? neighbourFoot(k + 1, false) : neighbourFoot(k - 1, true);
    const int room = std::min(2 * reach, std::abs(limit - foot));
    const int far = foot + dir * room;
    if (room < 4 || (after ? far >= n || far > limit : far < 0 || far < limit)) continue;
    const double curve = curveFrom(foot, dir, room, half);
    if (curve * bend > 0 && std::fabs(curve) > margin) return true;
  }
  return false;
}

std::optional<double> CPeakProcess::bendOutToFoot(int k, int centre, int sd, int start,
                                                  int end) const {
  // A foot far beyond the peak's own width (a gentle wave bends too little just beyond it to
  // show): the levels from its own foot out to that foot bend away from the peak, clear of the
  // noise, where a tail or a front would flatten out.
  const PeakResult& p = m_vPeaks[k];
  const double sign = p.lPositive ? 1.0 : -1.0;
  const int reach = 4 * sd, half = levelHalf(sd);
  const double margin = kClearOfNoise * noiseLevel();
  std::optional<double> bend;
  int widest = 0;
  for (const bool after : {false, true}) {
    const int own = after ? centre + reach : centre - reach;
    const int room = after ? end - own : own - start;
    if (room < reach || room <= widest) continue;
    const int dir = after ? 1 : -1;
    const double curve = curveFrom(own, dir, room, half);
    if (!(sign * curve < -margin)) continue;
    const double step = 0.5 * room;
    bend = curve / (step * step * 2.0);
    widest = room;
  }
  return bend;
}

std::optional<double> CPeakProcess::bendOfRise(int k, int centre, int sd) const {
  // The rise's slope just beyond each of the peak's feet (four standard deviations out), over as
  // many samples on both sides as the neighbours leave before their own feet (four of their
  // standard deviations from their apexes). Only the part of the baseline even about the centre
  // lets a straight piece sag: a rise that turns the same way on both sides of the peak (a
  // gradient's S about its middle) changes its slope by nothing between the feet.
  const int n = sampleCount();
  const int reach = 4 * sd;
  const int before = centre - reach, after = centre + reach;
  if (before < 0 || after >= n) return std::nullopt;
  const int roomBefore = std::min(before - neighbourFoot(k - 1, true), reach);
  const int roomAfter = std::min(neighbourFoot(k + 1, false) - after, reach);
  // A shorter step shows the slope no better than the noise of the levels.
  const int least = std::max(2, sd / 4);
  if (roomBefore < least && roomAfter < least) return std::nullopt;
  // A bend only where it moves the levels clear of their noise, and of what the peak and its
  // neighbours still hold at their feet (four deviations out a Gaussian holds 3.4e-4 of its
  // height).
  float tallest = 0.0f;
  for (int j = k - 1; j <= k + 1; ++j)
    if (validPeak(j)) tallest = std::max(tallest, std::fabs(m_vPeaks[j].fHeight));
  const double margin = kClearOfNoise * noiseLevel() + 1e-3 * tallest;
  if (roomBefore < least || roomAfter < least)
    return bendBesideCrowd(centre, sd, roomAfter >= least, std::max(roomBefore, roomAfter), margin);
  const int room = std::min(roomBefore, roomAfter);
  const int half = levelHalf(sd);
  const double up = levelAround(after + room, half) - levelAround(after, half);
  const double down = levelAround(before, half) - levelAround(before - room, half);
  const double change = up - down;
  if (!(std::fabs(change) > margin)) return std::nullopt;
  // The slope of a + b x + bend x² grows by 2 bend per sample, here over the 2 reach + room
  // samples between the middles of the two steps.
  return change / room / (2.0 * (2 * reach + room));
}

std::optional<double> CPeakProcess::bendBesideCrowd(int centre, int sd, bool roomAfter, int room,
                                                    double margin) const {
  // A neighbour close on one side leaves no baseline beyond that foot: the parabola through both
  // feet and a point beyond the other one. It cannot tell a bend that goes on through the peak
  // from an S that turns back under it, so the slope just inside the crowded foot (where the peak
  // holds little) must bear it out: steeper than the line between the feet where the rise
  // flattens out, less steep where it steepens.
  const int reach = 4 * sd;
  const int half = levelHalf(sd);
  const double x1 = centre - reach, x2 = centre + reach;
  const double x3 = roomAfter ? x2 + room : x1 - room;
  const double y1 = levelAround(centre - reach, half), y2 = levelAround(centre + reach, half);
  const double y3 = levelAround(static_cast<int>(x3), half);
  const double off = y3 - (y1 + (y2 - y1) * (x3 - x1) / (x2 - x1));
  if (!(std::fabs(off) > margin)) return std::nullopt;
  // a + b x + bend x², whose line through the feet misses it at x3 by bend (x3 - x1)(x3 - x2).
  const double bend = off / ((x3 - x1) * (x3 - x2));
  const int step = std::min(room, sd);
  const int foot = roomAfter ? centre - reach : centre + reach - step;
  const double inside = (levelAround(foot + step, half) - levelAround(foot, half)) / step;
  const double chord = (y2 - y1) / (x2 - x1);
  // The slope there differs from the chord's by 2 bend times their distance: half of that at
  // least, the same way.
  const double expected = 2.0 * bend * (reach - 0.5 * step) * (roomAfter ? -1.0 : 1.0);
  const double seen = inside - chord;
  return seen * expected > 0 && std::fabs(seen) >= 0.5 * std::fabs(expected)
             ? std::optional<double>(bend)
             : std::nullopt;
}

void CPeakProcess::narrowOnBentRise(int k, int centre, int sd, int& start, int& end,
                                    bool ownWidth) const {
  const PeakResult& p = m_vPeaks[k];
  std::optional<double> bend = bendOfRise(k, centre, sd);
  const double sign = p.lPositive ? 1.0 : -1.0;
  // Only a rise bending away from the peak lies above the piece; under one bending towards it the
  // piece passes above, and moving the feet in would take yet more off.
  const bool away = bend && sign * *bend < 0;
  if (ownWidth && !(away && bendShowsBeside(k, centre, sd, *bend)))
    bend = bendOutToFoot(k, centre, sd, start, end);
  else if (!away)
    return;
  if (!bend || !(sign * *bend < 0)) return;
  const int half = levelHalf(sd);
  const auto areaAbove = [&](int a, int b) {
    return chordArea(a, b, levelAround(a, half), levelAround(b, half), p.lPositive != 0);
  };
  // The bent baseline lies above the straight piece by bend · span³ / 6 in all. The bend is the
  // one seen just beyond the peak's own feet; a wave turns the other way further out, so feet far
  // beyond them take the peak's area over its own width (four deviations each way) as the target.
  const int from = ownWidth ? std::max(start, centre - 4 * sd) : start;
  const int to = ownWidth ? std::min(end, centre + 4 * sd) : end;
  const double span = to - from;
  const float target =
      areaAbove(from, to) + static_cast<float>(sign * *bend * span * span * span / 6.0);
  // The foot further out moves first: there the peak has the least left, and the piece sags the
  // same whichever end moves.
  const int step = std::max(1, sd / 8);
  while (areaAbove(start, end) > target) {
    if (centre - start >= end - centre && centre - start > 2 * sd) {
      start += step;
    } else if (end - centre > 2 * sd) {
      end -= step;
    } else if (centre - start > 2 * sd) {
      start += step;
    } else {
      break;
    }
  }
}

std::optional<int> CPeakProcess::halfReach(const PeakResult& p, const BaseLine& line,
                                           bool after) const {
  const float sign = p.lPositive ? 1.0f : -1.0f;
  const int apex = apexIndexOf(p);
  const int last = std::min(p.lEnd, sampleCount() - 1), first = std::max(p.lStart, 0);
  if (!(first < apex && apex < last)) return std::nullopt;
  const float half = 0.5f * sign * (m_vSamples[apex] - line.valueAt(apex));
  if (!(half > 0.0f)) return std::nullopt;
  const int dir = after ? 1 : -1;
  for (int i = apex; i >= first && i <= last; i += dir)
    if (sign * (m_vSamples[i] - line.valueAt(i)) < half) return std::abs(i - apex);
  return std::nullopt;
}

bool CPeakProcess::lineSagsUnderValley(const PeakResult& p, const PeakResult& q,
                                       const BaseLine& line) const {
  // Beyond the valley, short of where q's front begins (three of its half reaches before its
  // apex, where a Gaussian holds 0.2 % of its height), what stands above the line is p's tail or
  // the baseline itself. A tail falls off at least as fast as an exponential whose half-life is
  // p's half reach on that side (an exponentially modified Gaussian's does); taken a quarter
  // longer, and half as much again, for where the noise puts the half. Where the height above
  // the line falls off much more slowly, the line passes under the baseline there, as a chord
  // does under a rise that bends away from the peaks, and the valley is the baseline's.
  const std::optional<int> tail = halfReach(p, line, true), front = halfReach(q, line, false);
  if (!tail || !front || *tail < 2 || *front < 2) return false;
  const int valley = valleyBetween(p, q);
  const int before = apexIndexOf(q) - 3 * *front;
  const int apart = before - valley;
  if (apart < *tail) return false;
  const float sign = p.lPositive ? 1.0f : -1.0f;
  const int half = std::clamp(*tail / 4, 1, 32);
  const auto above = [&](int i) { return sign * (levelAround(i, half) - line.valueAt(i)); };
  const float clear = kClearOfNoise * noiseLevel();
  const float atValley = above(valley);
  if (!(atValley > clear)) return false;
  const float tailLeft =
      atValley * static_cast<float>(std::exp2(-static_cast<double>(apart) / (1.25 * *tail)));
  // Nor does the height above the line grow by more than a sag would there: a bend that holds
  // up the valley lowers the line under the two alike, as (x - start)(end - x) between the line's
  // ends (half as much again for a bend that is not even). More is q's front, or a peak unseen.
  const auto sag = [&](int i) {
    return static_cast<double>(i - line.lStart) * static_cast<double>(line.lEnd - i);
  };
  if (!(valley > line.lStart && before < line.lEnd)) return false;
  const float grows = static_cast<float>(1.5 * sag(before) / sag(valley));
  const float seen = above(before);
  return seen > 1.5f * tailLeft + clear && seen <= grows * atValley + clear;
}

std::optional<CPeakProcess::RunBend> CPeakProcess::bendAcrossRun(int j,
                                                                 const BaseLine& line) const {
  // The bend of the baseline seen at the feet beside the run: the parabola through the run's two
  // ends and the end of the peak before it, and the one through its ends and the start of the
  // peak after it. Where both bend the same way the stronger is taken, as a foot beside the run
  // that a neighbour's flank still holds up a little bends its parabola less. Where they bend
  // opposite ways the run lies across a turn of the bend (a crest's flank past its inflection),
  // or a rise starts or levels off just beside it: the cubic through the four feet follows the
  // first, and the second bends it less, as one foot off the rise barely moves the other three.
  // Its bend is the baseline's only where it stands clear of what the feet's noise gives it.
  const auto startsBefore = [](const PeakResult& x, int i) { return x.lStart < i; };
  const auto leftOf = std::lower_bound(m_vPeaks.begin(), m_vPeaks.end(), line.lStart, startsBefore);
  const auto rightOf = std::lower_bound(m_vPeaks.begin(), m_vPeaks.end(), line.lEnd, startsBefore);
  if (leftOf == m_vPeaks.begin() || rightOf == m_vPeaks.end()) return std::nullopt;
  const PeakResult& left = *std::prev(leftOf);
  const PeakResult& right = *rightOf;
  const std::int32_t positive = m_vPeaks[j].lPositive;
  if (left.lPositive != positive || right.lPositive != positive) return std::nullopt;
  RunBend b;
  b.x = {left.lEnd, line.lStart, line.lEnd, right.lStart};
  // Feet shared with the peaks beside it are valleys, not the baseline.
  const int least = std::max(4, anchorReach(j));
  if (b.x[3] - b.x[2] < least && farFootAfter(line, right, least)) b.x[3] = right.lEnd;
  if (b.x[1] - b.x[0] < least || b.x[3] - b.x[2] < least || b.x[2] - b.x[1] < 2 * least)
    return std::nullopt;
  const int half = std::clamp(least / 2, 1, 32);
  for (int f = 0; f < 4; ++f) b.y[f] = levelAround(b.x[f], half);
  b.levelNoise = kMedianSpread * spreadOfMean(noiseLevel(), half);
  const auto bendOf = [&](int a, int c, int e) {
    return ((b.y[e] - b.y[c]) / (b.x[e] - b.x[c]) - (b.y[c] - b.y[a]) / (b.x[c] - b.x[a])) /
           (b.x[e] - b.x[a]);
  };
  const double before = bendOf(0, 1, 2), after = bendOf(1, 2, 3);
  if (before * after > 0.0) b.even = std::fabs(before) > std::fabs(after) ? before : after;
  return b;
}

bool CPeakProcess::farFootAfter(const BaseLine& line, const PeakResult& x, int least) const {
  // A peak that starts where the run ends (or within a reach of it) leaves no foot of the
  // baseline after the run, only the point where its front leaves the baseline the run's last
  // tail came down to. Its end gives the foot there, where that point stands above the line from
  // the run's end to the peak's end by no more than half the small part of the peak's height a
  // resting valley may, and where it lies far enough out that the parabola through it and the
  // run's ends carries the levels' noise into the middle of the run no more than once over (a
  // foot a few dozen samples past a long run's end bends it by whatever the noise there gives).
  // Not before the run: the end of a peak there is a tail's, which still holds its meeting
  // point up.
  const int out = x.lEnd - line.lEnd;
  if (out < least || x.lPositive == 0) return false;
  const double span = line.lEnd - line.lStart;
  if (span * span > 4.0 * out * (out + span)) return false;
  const int half = std::clamp(least / 2, 1, 32);
  const BaseLine chord{line.lEnd, x.lEnd, levelAround(line.lEnd, half), levelAround(x.lEnd, half)};
  const int apex = apexIndexOf(x);
  const float height = sampleAt(apex) - chord.valueAt(apex);
  return height > 0.0f &&
         levelAround(x.lStart, half) - chord.valueAt(x.lStart) <= 0.5f * kRestingShare * height;
}

std::array<double, 4> CPeakProcess::RunBend::cubicLessChord(int i) const {
  // The weight of each foot's level in the cubic through the four at i, less its weight in the
  // chord through the middle two.
  std::array<double, 4> w{};
  for (int f = 0; f < 4; ++f) {
    w[f] = 1.0;
    for (int g = 0; g < 4; ++g)
      if (g != f) w[f] *= static_cast<double>(i - x[g]) / static_cast<double>(x[f] - x[g]);
  }
  const double t = static_cast<double>(i - x[1]) / (x[2] - x[1]);
  w[1] -= 1.0 - t;
  w[2] -= t;
  return w;
}

double CPeakProcess::RunBend::aboveChord(int i) const {
  if (even) return -*even * static_cast<double>(i - x[1]) * static_cast<double>(x[2] - i);
  const std::array<double, 4> w = cubicLessChord(i);
  return w[0] * y[0] + w[1] * y[1] + w[2] * y[2] + w[3] * y[3];
}

double CPeakProcess::RunBend::noiseAt(int i) const {
  if (even) return 0.0;
  const std::array<double, 4> w = cubicLessChord(i);
  return levelNoise * std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2] + w[3] * w[3]);
}

float CPeakProcess::ownFlankAt(int k, int i) const {
  const PeakResult& p = m_vPeaks[k];
  const int apex = apexIndexOf(p);
  int centre = 0, sd = 0;
  if (!(p.lStart < apex && apex < p.lEnd) || !ownFlanks(p, apex, centre, sd)) return HUGE_VALF;
  const float sign = p.lPositive ? 1.0f : -1.0f;
  const float height = sign * (sampleAt(apex) - sampleAt(i));
  const double z = static_cast<double>(i - centre) / sd;
  return height * static_cast<float>(std::exp(-0.5 * z * z));
}

bool CPeakProcess::gapUnderBentRise(int j, int k, const BaseLine& line) const {
  // Two peaks apart share a line that passes far under the signal in the gap between them, as
  // far as a chord sags under the rise bending away from the peaks there: the gap is the
  // baseline's, however short it is. The sag may be half as much again as the even bend gives
  // (a rise that levels off bends more at its start); a valley held up by the peaks' own flanks
  // stands higher than that. Two peaks that meet in a valley (small peaks on a broad hump's
  // crest) part there only where their own flanks, read as Gaussians from their steepest slopes,
  // hold up no more than a quarter of what the valley stands above the line: two wide peaks on a
  // flat baseline, whose valley stands on their flanks, keep the line, however little the
  // levels' noise makes the rise bend.
  const PeakResult& p = m_vPeaks[j];
  const PeakResult& q = m_vPeaks[k];
  if (q.lStart < p.lEnd || !(line.lStart < p.lEnd && q.lStart < line.lEnd)) return false;
  const std::optional<RunBend> bend = bendAcrossRun(j, line);
  const float sign = p.lPositive ? 1.0f : -1.0f;
  if (!bend || (bend->even && !(sign * *bend->even < 0.0))) return false;
  const float clear = kClearOfNoise * noiseLevel();
  const int half = std::clamp(anchorReach(j) / 2, 1, 32);
  const bool valley = q.lStart == p.lEnd;
  for (const int i : {p.lEnd, q.lStart}) {
    const float above = sign * (levelAround(i, half) - line.valueAt(i));
    const double sag = sign * bend->aboveChord(i);
    if (!(above > clear) || !(above <= 1.5 * sag + clear)) return false;
    // A cubic leans on its outer feet: where they lie close beside the run's ends, their noise
    // alone bends it far between them.
    if (!(sag > kClearOfNoise * bend->noiseAt(i))) return false;
    // A valley is one point: read once.
    if (valley) return ownFlankAt(j, i) + ownFlankAt(k, i) <= 0.25f * above;
  }
  return true;
}

}  // namespace kv
