#pragma once
// Marker values stored in place of a flow, pressure or presetting. All three
// are exact in single and double precision, so they survive every transfer.

namespace velkor {

inline constexpr double NoValue = -9999999.0;    // flow or pressure without value
inline constexpr double NoPresetting = -1000.0;  // presetting without value
inline constexpr double PresettingNone = -1.0;   // the instrument's "no presetting"

}  // namespace velkor
