#pragma once
// Help > About: the program, its version and licence, and the firmware of the
// instrument when one is connected and its version is known.

#include <QString>

namespace velkor {

inline constexpr char ProgramTitle[] = "Velkor 10 User Software";

// What About says of the instrument, as the status bar's indicator sees it.
enum class AboutInstrument { Absent, Present };

// The About box's title and its text (rich text), translated. firmware is
// empty while its version is not known (Test USB reads it).
QString AboutTitle();
QString AboutText(const QString& programVersion, AboutInstrument instrument,
                  const QString& firmware);

}  // namespace velkor
