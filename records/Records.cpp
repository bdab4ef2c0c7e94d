/*
 * Keeps record headers and samples within their room and derives the record list, durations and
 * table from them. The samples of all records share one array and belong to a header only through
 * RecordIndex, so the summaries, the current samples and the table each walk the whole array.
 * Dates and numbers are parsed only where a duration or a table cell needs them.
 */
#include "records/Records.h"

#include <QDateTime>

#include "lang/Lang.h"
#include "units/Units.h"

namespace velkor {

namespace {

QDateTime SampleStamp(const QString& date, const QString& time) {
    return QDateTime(QDate::fromString(date, QStringLiteral("dd.MM.yyyy")),
                     QTime::fromString(time, QStringLiteral("hh:mm:ss")));
}

}  // namespace

// First and last mean array order, not the earliest and latest time. Stamps are parsed after the
// pass, so at most two per record rather than one per sample.
std::vector<TRecordSummary> RecordSummaries(const TRecordStore& store) {
    std::vector<TRecordSummary> summaries(static_cast<std::size_t>(store.RecordCount()));
    for (const TZaznamData& sample : store.Samples()) {
        // The index is used to address summaries, which has one entry per header; a sample
        // pointing outside is left out.
        if (sample.RecordIndex < 0 || sample.RecordIndex >= store.RecordCount()) continue;
        TRecordSummary& summary = summaries[static_cast<std::size_t>(sample.RecordIndex)];
        if (summary.Samples++ == 0) {
            summary.FirstDate = sample.Date;
            summary.FirstTime = sample.Time;
        }
        summary.LastDate = sample.Date;
        summary.LastTime = sample.Time;
    }
    for (TRecordSummary& summary : summaries) {
        if (summary.Samples == 0) continue;
        const QDateTime first = SampleStamp(summary.FirstDate, summary.FirstTime);
        const QDateTime last = SampleStamp(summary.LastDate, summary.LastTime);
        // Clocks set back during a record give no duration rather than a negative one.
        if (first.isValid() && last.isValid() && first <= last)
            summary.DurationSeconds = first.secsTo(last);
    }
    return summaries;
}

// Hours are not wrapped into days: 3725 seconds give "1:02:05" and 90000 give "25:00:00".
QString DurationText(const std::optional<qint64>& seconds) {
    if (!seconds) return {};
    return QStringLiteral("%1:%2:%3")
        .arg(*seconds / 3600)
        .arg(*seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(*seconds % 60, 2, 10, QLatin1Char('0'));
}

bool TRecordStore::AddHeader(const TZaznam& header) {
    if (RecordCount() >= MaxRecords) return false;
    headers_.push_back(header);
    return true;
}

// RecordIndex is stored as given, without a check against the headers.
bool TRecordStore::AddSample(TZaznamData sample) {
    if (SampleCount() >= MaxSamples) return false;
    samples_.push_back(std::move(sample));
    return true;
}

bool TRecordStore::SelectRecord(int index) {
    if (index < 0 || index >= RecordCount()) return false;
    CurrentRecord = index;
    CurrentHeader = headers_[static_cast<std::size_t>(index)];
    return true;
}

// Samples beyond the limit are dropped from the end. Headers, CurrentRecord and CurrentHeader are
// not touched; ReadBody in RecordFile.cpp sets the latter two itself.
void TRecordStore::ReplaceSamples(std::vector<TZaznamData> samples) {
    if (samples.size() > static_cast<std::size_t>(MaxFileSamples)) samples.resize(MaxFileSamples);
    samples_ = std::move(samples);
}

// The pointers lead into samples_, so they must not be used after AddSample or ReplaceSamples.
std::vector<const TZaznamData*> TRecordStore::CurrentSamples() const {
    std::vector<const TZaznamData*> current;
    for (const TZaznamData& sample : samples_)
        if (sample.RecordIndex == CurrentRecord) current.push_back(&sample);
    return current;
}

QString MediumName(std::int32_t mediumIndex) {
    switch (mediumIndex) {
        case 1:
            return Translate(QStringLiteral("Ethylenglykol"));
        case 2:
            return Translate(QStringLiteral("Propylenglykol"));
        default:
            return Translate(QStringLiteral("Water"));
    }
}

QList<QStringList> RecordTableRows(const TRecordStore& store, int pressureUnit, int flowUnit) {
    QList<QStringList> rows;
    // The head row is there even when the current record has no samples.
    rows.append({Translate(QStringLiteral("Date")), Translate(QStringLiteral("Time")),
                 PressureCaption(Translate(QStringLiteral("Pressure")), pressureUnit),
                 FlowCaption(Translate(QStringLiteral("Flow")), flowUnit)});
    const TNumberText numbers;
    for (const TZaznamData& sample : store.Samples()) {
        if (sample.RecordIndex != store.CurrentRecord) continue;
        // A missing value has an empty cell.
        rows.append({sample.Date, sample.Time,
                     numbers.Pressure(numbers.Parse(sample.Pressure), pressureUnit),
                     numbers.Flow(numbers.Parse(sample.Flow), flowUnit)});
    }
    return rows;
}

}  // namespace velkor
