/*
 * Sorts content units into classes and, from the classes of the current and the real unit, picks
 * the fields the page needs and the formula text to show. Both choices branch on the same pairs of
 * classes, so a change to one has to be matched in the other. With the reset on, a unit of no
 * class still gets fields, but no formula.
 */
#include "methods/quant_units.h"

#include "data/texts.h"
#include "data/units.h"
#include "plat/core/strings.h"
#include "methods/texts.h"

namespace kv {

namespace {
constexpr plat::TextId A = txt::methods::actualContent, C = txt::methods::currentContent,
                       V = txt::methods::madeUpVolume, D = txt::methods::dilution,
                       F = txt::methods::conversionFactor, S = txt::methods::sampleAmount;
}  // namespace

UnitClass unitClassOf(int u) {
  // The sign is tested before the cast, since -1 as unsigned would become a huge index.
  if (u >= 0 && IsVolumeConcUnit(static_cast<unsigned>(u))) return UnitClass::VolumeConc;
  if (IsMassUnit(u)) return UnitClass::Mass;
  if (IsFractionUnit(u)) return UnitClass::Fraction;
  return UnitClass::None;
}

int unitFieldFlags(bool resetUnit, int curUnit, int realUnit) {
  if (!resetUnit) return 0;
  const UnitClass cur = unitClassOf(curUnit), real = unitClassOf(realUnit);
  if (cur == UnitClass::Mass) {
    switch (real) {
      case UnitClass::VolumeConc:
        return 4;
      case UnitClass::Mass:
        // 1 is none of the field flags; being non-zero, it still enables the conversion factor,
        // the one extra term from mass to mass.
        return 1;
      case UnitClass::Fraction:
        return 2;
      case UnitClass::None:
        return 6;
    }
  }
  if (cur == UnitClass::None) return 6;
  switch (real) {  // volume concentration or fraction
    case UnitClass::VolumeConc:
      // 14 = 2 + 4 + 8: volume and dilution multiply, and the divisor is a sample amount given as
      // a volume.
      return 14;
    case UnitClass::Mass:
      return 4;
    default:
      return 6;
  }
}

std::string formulaText(int curUnit, int realUnit) {
  const UnitClass cur = unitClassOf(curUnit), real = unitClassOf(realUnit);
  if (cur == UnitClass::None || real == UnitClass::None) return {};
  auto s = [](plat::TextId id) { return plat::text(id); };
  if (cur == UnitClass::Mass) {
    switch (real) {
      case UnitClass::VolumeConc:
        return plat::fmt("%s=%s*%s/(%s*%s)", s(A), s(C), s(F), s(V), s(D));
      case UnitClass::Mass:
        return plat::fmt("%s=%s*%s", s(A), s(C), s(F));
      default:
        return plat::fmt("%s=%s*%s/%s", s(A), s(C), s(F), s(S));
    }
  }
  if (real == UnitClass::Mass) return plat::fmt("%s=%s*%s*%s*%s", s(A), s(C), s(F), s(V), s(D));
  return plat::fmt("%s=%s*%s*%s*%s/%s", s(A), s(C), s(F), s(V), s(D), s(S));
}

std::string quantMethodName(int code) {
  if (code < 0 || code > 4) return {};
  return plat::text(txt::data::quantMethodNames[code]);
}

}  // namespace kv
