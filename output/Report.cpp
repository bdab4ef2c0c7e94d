#include "Report.h"

namespace velkor {

void TReport::AddReportLine(const QString& text) {
    lines_.append(text);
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
    reportLine_ += text.leftJustified(ReportCellWidth);
}

void TReport::AddCellRight(const QString& text) {
    reportLine_ += text.rightJustified(ReportCellWidth);
}

void TReport::AddLabel(const QString& text) {
    reportLine_ += text.leftJustified(ReportLabelWidth);
    reportLine_ += QStringLiteral(" : ");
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
