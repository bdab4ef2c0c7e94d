#pragma once
// A text report built line by line: the lines the print preview shows and
// PrintReport draws. Reports are plain fixed-pitch text of cells 18
// characters wide and labels of 20 characters plus " : "; a text longer than
// its width is not cut, but no line holds more than a page shows.

#include <QString>
#include <QStringList>

namespace velkor {

inline constexpr int ReportCellWidth = 18;
inline constexpr int ReportLabelWidth = 20;
// The longest line the reports build (a label and four cells); a line that
// would be longer is cut there, as the page shows no more of it.
inline constexpr int ReportLineWidth = 95;
// The line that starts a new page; the empty line behind it is the first
// line of that page.
inline constexpr QChar FormFeed = u'\f';

class TReport {
  public:
    // Adds the text as a line; a pending ReportLine is dropped, not flushed.
    void AddReportLine(const QString& text);
    // Adds ReportLine as a line, also when it is empty.
    void FlushReportLine();
    // Adds the form-feed line and the empty line after it.
    void AddPageBreak();
    // Append to ReportLine: the text, then blanks up to the cell width.
    void AddCellLeft(const QString& text);
    // Append to ReportLine: blanks up to the cell width, then the text.
    void AddCellRight(const QString& text);
    // Append to ReportLine: the text padded to the label width, then " : ".
    void AddLabel(const QString& text);

    void Clear();
    const QStringList& Lines() const { return lines_; }
    const QString& ReportLine() const { return reportLine_; }
    // The number of pages the lines make.
    int PageCount() const;

  private:
    QStringList lines_;
    QString reportLine_;

    // Appends what of the text still fits on the line.
    void Append(QStringView text);
};

bool IsPageBreak(const QString& line);

}  // namespace velkor
