// The arithmetic of formulas, one place for the compiler's folding of constants and for the
// evaluator, so that a folded constant is the number evaluation would give.
#pragma once

#include "Formula/FormulaSyntax.h"

#include <cmath>

namespace qor::formula::detail {

inline double ApplyFunction(syntax::Function function, double x) {
  using syntax::Function;
  switch (function) {
  case Function::Abs:
    return std::fabs(x);
  case Function::Sqrt:
    return std::sqrt(x);
  case Function::Floor:
    return std::floor(x);
  case Function::Ceil:
    return std::ceil(x);
  case Function::Round:
    return std::round(x);
  case Function::Sin:
    return std::sin(x);
  case Function::Cos:
    return std::cos(x);
  case Function::Tan:
    return std::tan(x);
  case Function::Asin:
    return std::asin(x);
  case Function::Acos:
    return std::acos(x);
  case Function::Atan:
    return std::atan(x);
  case Function::Exp:
    return std::exp(x);
  case Function::Ln:
    return std::log(x);
  case Function::Log10:
    return std::log10(x);
  default:
    return x;
  }
}

inline double Power(double base, double exponent) {
  return exponent == 2.0 ? base * base : std::pow(base, exponent);
}

inline double Minimum(double a, double b) {
  return b < a ? b : a;
}
inline double Maximum(double a, double b) {
  return b > a ? b : a;
}

/// True for a finite number: infinities and NaN give NaN when subtracted from themselves.
inline bool Finite(double x) {
  return x - x == 0.0;
}

} // namespace qor::formula::detail
