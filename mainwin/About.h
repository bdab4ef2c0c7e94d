#pragma once
// Help > About: the program, its version and licence, and the firmware of the
// instrument when one is connected and its version is known.

#include <QString>

namespace velkor {

inline constexpr char ProgramTitle[] = "Velkor 10 User Software";

// The About box's title and its text (rich text), translated. firmware is
// empty when no instrument is connected or its version is not known.
QString AboutTitle();
QString AboutText(const QString& programVersion, const QString& firmware);

}  // namespace velkor
