/*
 * Builds the About box's title and rich text from translated pieces. The line on the instrument
 * has three forms, and absence is tested first, so a firmware text left from earlier is not shown
 * once the instrument is gone.
 */
#include "mainwin/About.h"

#include "lang/Lang.h"

namespace velkor {

namespace {

// clang-format off
// One literal, as the catalog holds it.
constexpr char LicenceText[] = "The programs may be installed and used with the Velkor 10 instrument. They may not be redistributed in modified form.";
// clang-format on

}  // namespace

QString AboutTitle() { return Translate("About"); }

QString AboutText(const QString& programVersion, AboutInstrument plugged, const QString& firmware) {
    const QString instrument =
        plugged == AboutInstrument::Absent ? Translate("No instrument connected")
        : firmware.isEmpty()
            ? Translate("An instrument is connected - Test USB reads its firmware version")
            : TranslateFormat("Instrument firmware %s", firmware.toHtmlEscaped());
    // One arg call fills all five places in a single pass, so a "%1" inside an inserted text stays
    // as it is.
    return QStringLiteral("<h3>%1</h3><p>%2</p><p>%3</p><p>%4<br>%5</p>")
        .arg(QString(ProgramTitle).toHtmlEscaped(),
             TranslateFormat("Version %s", programVersion.toHtmlEscaped()), instrument,
             Translate("Copyright 2026 Velkor developers. All rights reserved."),
             Translate(LicenceText));
}

}  // namespace velkor
