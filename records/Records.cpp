#include "Records.h"

#include "Lang.h"
#include "Units.h"

namespace velkor {

bool TRecordStore::AddHeader(const TZaznam& header) {
    if (RecordCount() >= MaxRecords) return false;
    headers_.push_back(header);
    return true;
}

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

void TRecordStore::ReplaceSamples(std::vector<TZaznamData> samples) {
    if (samples.size() > static_cast<std::size_t>(MaxSamples)) samples.resize(MaxSamples);
    samples_ = std::move(samples);
}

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
    rows.append({Translate(QStringLiteral("Date")), Translate(QStringLiteral("Time")),
                 PressureCaption(Translate(QStringLiteral("Pressure")), pressureUnit),
                 FlowCaption(Translate(QStringLiteral("Flow")), flowUnit)});
    for (const TZaznamData* sample : store.CurrentSamples())
        rows.append({sample->Date, sample->Time,
                     FormatPressure(ParseNumber(sample->Pressure), pressureUnit),
                     FormatFlow(ParseNumber(sample->Flow), flowUnit)});
    return rows;
}

}  // namespace velkor
