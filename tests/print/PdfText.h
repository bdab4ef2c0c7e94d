#pragma once
// The words of a PDF file with their boxes, through pdftotext -bbox
// (poppler-utils), for checking where printed lines landed.

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <optional>
#include <vector>

namespace velkor::test {

struct PdfWord {
    int page = 0;  // from 0
    double xMin = 0, yMin = 0;
    QString text;
};

struct PdfText {
    double pageWidth = 0, pageHeight = 0;  // points
    int pages = 0;
    std::vector<PdfWord> words;

    const PdfWord* Find(const QString& text) const {
        for (const PdfWord& w : words)
            if (w.text == text) return &w;
        return nullptr;
    }
};

inline bool HavePdfToText() { return !QStandardPaths::findExecutable("pdftotext").isEmpty(); }
inline bool HavePdfToPpm() { return !QStandardPaths::findExecutable("pdftoppm").isEmpty(); }

// Where ink lies on the first page, in millimetres from each edge of the
// paper; rendered through pdftoppm (poppler-utils). Nothing when it fails or
// the page is blank.
struct InkMargins {
    double left = 0, top = 0, right = 0, bottom = 0;
};

inline std::optional<InkMargins> ReadInkMargins(const QString& path) {
    constexpr int Dpi = 150;
    QProcess tool;
    tool.start("pdftoppm", {"-r", QString::number(Dpi), "-gray", "-f", "1", "-l", "1", path});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0) return std::nullopt;
    QImage page;
    if (!page.loadFromData(tool.readAllStandardOutput(), "PGM")) return std::nullopt;
    QRect ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 250) ink |= QRect(x, y, 1, 1);
    if (ink.isEmpty()) return std::nullopt;
    const double mm = 25.4 / Dpi;
    return InkMargins{ink.left() * mm, ink.top() * mm, (page.width() - 1 - ink.right()) * mm,
                      (page.height() - 1 - ink.bottom()) * mm};
}

// Nothing when pdftotext fails on the file.
inline std::optional<PdfText> ReadPdfText(const QString& path) {
    QProcess tool;
    tool.start("pdftotext", {"-bbox", path, "-"});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0) return std::nullopt;
    const QString html = QString::fromUtf8(tool.readAllStandardOutput());
    PdfText text;
    static const QRegularExpression page(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re");
    for (const QString& line : html.split('\n')) {
        if (const auto m = page.match(line); m.hasMatch()) {
            ++text.pages;
            text.pageWidth = m.captured(1).toDouble();
            text.pageHeight = m.captured(2).toDouble();
        } else if (const auto w = word.match(line); w.hasMatch()) {
            text.words.push_back({text.pages - 1, w.captured(1).toDouble(),
                                  w.captured(2).toDouble(), w.captured(3)});
        }
    }
    return text;
}

}  // namespace velkor::test
