/*
 * Collects cells in a pending line and moves it to the finished lines on a flush; adding a whole
 * line or a page break discards what is pending.
 */
#include "output/Report.h"

#include <algorithm>

namespace velkor {

void TReport::AddReportLine(const QString& text) {
    lines_.append(text.left(ReportLineWidth));
    reportLine_.clear();
}

void TReport::FlushReportLine() {
    lines_.append(reportLine_);
    reportLine_.clear();
}

void TReport::AddPageBreak() {
    lines_.append(QString(FormFeed));
    lines_.append(QString());
    reportLine_.clear();
}

void TReport::AddCellLeft(const QString& text) {
    Append(text);
    // For a text over 18 characters the count is negative and QString gives no blanks, so the next
    // cell starts further right.
    Append(QString(ReportCellWidth - text.size(), u' '));
}

void TReport::AddCellRight(const QString& text) {
    Append(QString(ReportCellWidth - text.size(), u' '));
    Append(text);
}

void TReport::AddLabel(const QString& text) {
    Append(text);
    Append(QString(ReportLabelWidth - text.size(), u' '));
    Append(u" : ");
}

void TReport::Append(QStringView text) {
    // With 90 characters held, 5 more fit; at 95 the rest is dropped.
    reportLine_ += text.left(std::max<qsizetype>(0, ReportLineWidth - reportLine_.size()));
}

void TReport::Clear() {
    lines_.clear();
    reportLine_.clear();
}

int TReport::PageCount() const {
    int pages = 1;
    for (const QString& line : lines_)
        if (IsPageBreak(line)) ++pages;
    return pages;
}

bool IsPageBreak(const QString& line) { return line.size() == 1 && line.front() == FormFeed; }

}  // namespace velkor
