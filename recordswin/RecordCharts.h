#pragma once
// One chart of the records window: a black line through the samples of the
// current record with a marker at each point, the value axis on the left and
// the samples' date and time on the bottom (a handful of evenly spaced labels
// over whatever part is visible), zoom about the centre, and an image of the
// chart as shown.

#include <QChartView>
#include <QColor>
#include <QList>
#include <QPointF>
#include <functional>

#include "fileio/FileError.h"

class QCategoryAxis;
class QLineSeries;
class QValueAxis;

namespace velkor {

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

    // The date and time of a sample, by its x (row in the table minus one).
    using SampleLabel = std::function<QString(int sample)>;

    // New points, the value axis' title and the ranges of this fill, which
    // "Zoom 100%" returns to; every zoom is undone.
    void Fill(const QList<QPointF>& points, const QString& valueTitle, const TChartRanges& ranges,
              SampleLabel labelOf);
    void SetChartTitle(const QString& text);
    QString ChartTitle() const;

    void ZoomBy(double factor);
    void Zoom100();

    TChartRanges Ranges() const;  // the axes as shown now
    TChartRanges FillRanges() const { return fillRanges_; }
    int PointCount() const;
    QString ValueTitle() const;
    QStringList SampleLabels() const;  // the bottom axis' labels as shown

    // The chart as shown, title, zoom and axes included: SVG for a name
    // ending in ".svg" (any case), PNG otherwise.
    TFailure SaveImage(const QString& path);

  private:
    QLineSeries* series_ = nullptr;
    QValueAxis* values_ = nullptr;
    QCategoryAxis* samples_ = nullptr;
    TChartRanges fillRanges_;
    SampleLabel labelOf_;
    bool labelling_ = false;

    void SetRanges(const TChartRanges& ranges);
    void LabelSamples();
    void TickValues();
};

}  // namespace velkor
