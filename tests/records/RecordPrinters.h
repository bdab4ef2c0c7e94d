/*
 * Supplies PrintTo overloads that GoogleTest finds by argument-dependent lookup, so they must stay
 * in the namespace of the types they print.
 */
#pragma once
// Readable record headers and samples in test failures.

#include <ostream>

#include "records/Records.h"

namespace velkor {

// Quotes around the texts make empty strings and stray spaces visible; numbers are printed bare.
inline void PrintTo(const TZaznam& h, std::ostream* os) {
    *os << "{\"" << h.Description.toStdString() << "\", \"" << h.Valve_Manufacturer.toStdString()
        << "\", \"" << h.Valve_Type.toStdString() << "\", \"" << h.Presetting.toStdString()
        << "\", " << h.Medium_Index << ", " << h.Concentration << ", " << h.Temperature << "}";
}

inline void PrintTo(const TZaznamData& s, std::ostream* os) {
    *os << "{" << s.RecordIndex << ", \"" << s.Date.toStdString() << "\", \""
        << s.Time.toStdString() << "\", \"" << s.Pressure.toStdString() << "\", \""
        << s.Flow.toStdString() << "\"}";
}

}  // namespace velkor
