#pragma once
// One chart of the records window: black lines through the samples of the
// current record with a marker at each point (a sample without a value
// breaks its line), the value axis on the left and the samples' clock time on
// the bottom, ticked at round steps of whatever part is visible (the samples'
// numbers when a stamp does not read), zoom about the centre, and an image of
// the chart as shown.

#include <QChartView>
#include <QColor>
#include <QDate>
#include <QImage>
#include <vector>

#include "fileio/FileError.h"

class QCategoryAxis;
class QLineSeries;
class QValueAxis;

namespace velkor {

struct TQuantitySeries;
struct TRecordSeries;

struct TMarkerStyle {
    bool Square = true;  // otherwise a circle
    int Size = 5;        // pixels across
    QColor Fill;
    QColor Outline;
};

struct TChartRanges {
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
    bool operator==(const TChartRanges&) const = default;
};

// Zoom steps of the toolbar, about the centre of the visible area.
inline constexpr double ZoomInFactor = 1.2;
inline constexpr double ZoomOutFactor = 1.0 / 1.2;

class TRecordChart : public QChartView {
    Q_OBJECT
  public:
    explicit TRecordChart(const TMarkerStyle& marker, QWidget* parent = nullptr);

    // New lines of one quantity on the time axis of the record's series (x in
    // seconds from its Day0, or sample numbers), the value axis' title and
    // the ranges of this fill, which "Zoom 100%" returns to; every zoom is
    // undone.
    void Fill(const TQuantitySeries& quantity, const TRecordSeries& time, const QString& valueTitle,
              const TChartRanges& ranges);
    void SetChartTitle(const QString& text);
    QString ChartTitle() const;

    void ZoomBy(double factor);
    void Zoom100();

    TChartRanges Ranges() const;  // the axes as shown now
    TChartRanges FillRanges() const { return fillRanges_; }
    int PointCount() const;
    QString ValueTitle() const;
    QStringList TimeLabels() const;  // the bottom axis' labels as shown, lines split by "<br>"

    // The chart as shown, title, zoom and axes included: SVG for a name
    // ending in ".svg" (any case), PNG otherwise.
    TFailure SaveImage(const QString& path);

  private:
    QImage marker_;
    int markerSize_;
    // The first line is always there, so that an empty record keeps its axes.
    std::vector<QLineSeries*> lines_;
    QValueAxis* values_ = nullptr;
    QCategoryAxis* times_ = nullptr;
    TChartRanges fillRanges_;
    bool clock_ = false;
    QDate day0_;
    bool labelling_ = false;

    QLineSeries* AddLine();
    void SetRanges(const TChartRanges& ranges);
    void LabelTimes();
    void TickValues();
};

}  // namespace velkor
