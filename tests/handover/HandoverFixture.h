#pragma once
// A commissioned site for the handover report: a valve database of three
// makers, a project whose branches end in every verdict, records of a
// riser's pressure and flow, and the PDF read back through poppler.

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/DeviceText.h"
#include "device/ValveDatabase.h"
#include "handover/HandoverReport.h"
#include "lang/Lang.h"
#include "project/BranchFields.h"
#include "project/Project.h"
#include "tests/print/ReportFixture.h"

namespace velkor::test {

// One GUI application for the fonts and the PDF writer, made on first use.
inline void EnsureGuiApplication() {
    if (QCoreApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "handover";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

// Makers with their valves, numbered in order across makers.
inline void FillValves(TValveDatabase& db) {
    FillValves(db, {
                       {"Corlatek", {"Clara DN15", "Clara DN20", "Clara DN25", "Clara DN32"}},
                       {"Hydrovent", {"HV-Plus 15", "HV-Plus 20", "HV-Plus 25"}},
                       {"Balanza Industr", {"BX-Regulator 40", "BX-Regulator 50"}},
                   });
}

// The final flow of branch i in percent of its design flow: mostly within the
// default band, some over and under; every 11th branch is not measured and
// every 17th has no design flow.
inline void FillBranch(TBranch& branch, int i) {
    const double design = 120.0 + 37.5 * (i % 9);
    const double percent[] = {100.4, 96.2, 104.9, 91.3, 108.8, 99.1, 117.5, 83.0, 102.6, 97.7};
    SetBranchValue(branch, RequestFlowField, i % 17 == 16 ? NoValue : design);
    SetBranchValue(branch, InitialFlowField, design * (0.7 + 0.05 * (i % 7)));
    SetBranchValue(branch, InitialPressureField, 9000.0 + 350.0 * (i % 13));
    SetBranchValue(branch, InitialPresettingField, 1.0 + 0.5 * (i % 8));
    SetBranchValue(branch, FinalPresettingField,
                   i % 19 == 5 ? PresettingNone : 2.0 + 0.25 * (i % 10));
    SetBranchValue(branch, FinalPressureField, i % 11 == 10 ? NoValue : 12000.0 + 410.0 * (i % 9));
    SetBranchValue(branch, FinalFlowField, i % 11 == 10 ? NoValue : design * percent[i % 10] / 100);
    branch.Valve_Index = static_cast<std::uint16_t>(i % 9);
}

inline std::unique_ptr<TProject> SiteProject(const TDeviceTextCodec& codec, int branches,
                                             const QString& name = "Office Quay 4") {
    auto project = std::make_unique<TProject>();
    std::memset(project.get(), 0, sizeof(TProject));
    ResetProject(*project);
    SetProjectName(*project, codec, name);
    SetLastChange(*project, codec, "8.12.2026 16:45");
    for (int i = 0; i < branches; ++i) {
        const int index = InsertBranch(*project, i - 1);
        InitBranch(*project, index);
        TBranch& branch = project->Branches[std::size_t(index)];
        SetBranchName(branch, codec,
                      QStringLiteral("Riser %1 fl %2").arg(i / 6 + 1).arg(i % 6 + 1));
        FillBranch(branch, i);
    }
    return project;
}

// samples taken every `interval` seconds from 09:00:00 on 8 December 2026.
inline THandoverRecord SiteRecord(const QString& description, int samples, int interval = 1,
                                  double basePressure = 12500, double baseFlow = 420) {
    THandoverRecord record;
    record.Header = {description, "Corlatek", "Clara DN25", "3.50", 1, 30, 45};
    record.Samples.reserve(std::size_t(samples));
    for (int i = 0; i < samples; ++i) {
        const int t = 9 * 3600 + i * interval;
        const double wave = std::sin(i / 180.0) + 0.3 * std::sin(i / 11.0);
        record.Samples.push_back(
            {0, QStringLiteral("%1.12.2026").arg(8 + t / 86400, 2, 10, QChar('0')),
             QStringLiteral("%1:%2:%3")
                 .arg(t / 3600 % 24, 2, 10, QChar('0'))
                 .arg(t / 60 % 60, 2, 10, QChar('0'))
                 .arg(t % 60, 2, 10, QChar('0')),
             QString::number(basePressure + 900 * wave, 'f', 6),
             QString::number(baseFlow + 25 * wave, 'f', 6)});
    }
    return record;
}

// The shipped catalogs, copied into folder (ends with "/"), with the language
// of the given index current: 0 English, 1 Czech, 2 German.
inline std::unique_ptr<TLanguages> ShippedLanguages(const QString& folder, int language) {
    for (const char* name :
         {"messages.ini", "messages_uk.txt", "messages_cz.txt", "messages_de.txt",
          "messages_fr.txt", "messages_pl.txt", "messages_ru.txt"})
        QFile::copy(QStringLiteral(VELKOR_LANGUAGE_SOURCE "/") + name, folder + name);
    auto languages = std::make_unique<TLanguages>(folder);
    languages->LoadLanguageList();
    languages->SetCurrentLanguage(language);
    languages->LoadCatalog();
    return languages;
}

inline bool HavePoppler() {
    return !QStandardPaths::findExecutable("pdftotext").isEmpty() &&
           !QStandardPaths::findExecutable("pdfinfo").isEmpty();
}

// The text of the PDF page by page, in reading order with its layout kept;
// nothing when pdftotext fails.
inline std::optional<QStringList> PdfPages(const QString& path) {
    QProcess tool;
    tool.start("pdftotext", {"-layout", "-enc", "UTF-8", path, "-"});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0) return std::nullopt;
    QStringList pages = QString::fromUtf8(tool.readAllStandardOutput()).split(QChar('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// pdfinfo's "Pages:" and "Page size:" lines.
struct PdfInfo {
    int Pages = 0;
    QString PageSize;  // e.g. "595.276 x 841.89 pts (A4)"
};
inline std::optional<PdfInfo> ReadPdfInfo(const QString& path) {
    QProcess tool;
    tool.start("pdfinfo", {path});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0) return std::nullopt;
    PdfInfo info;
    for (const QString& line : QString::fromUtf8(tool.readAllStandardOutput()).split('\n')) {
        if (line.startsWith("Pages:")) info.Pages = line.mid(6).trimmed().toInt();
        if (line.startsWith("Page size:")) info.PageSize = line.mid(10).trimmed();
    }
    return info;
}

}  // namespace velkor::test
