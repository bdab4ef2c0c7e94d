#pragma once
// The record store: the headers and samples of the measurement records read
// from the instrument or from a record file, and the record that is shown and
// saved (the current one). Values stay the texts they were read as; they are
// converted only when shown.
//
// The store is owned by whoever owns the records window and handed to those
// that fill it.

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace velkor {

// One record header: where and under which conditions the record was taken.
struct TZaznam {
    QString Description;
    QString Valve_Manufacturer;
    QString Valve_Type;
    QString Presetting;  // display text, not a number
    std::int32_t Medium_Index = 0;
    std::int32_t Concentration = 0;  // percent of glycol
    std::int32_t Temperature = 0;    // degrees Celsius

    bool operator==(const TZaznam&) const = default;
};

// One sample of a record.
struct TZaznamData {
    std::int32_t RecordIndex = 0;  // index into the headers
    QString Date;                  // "dd.mm.yyyy"
    QString Time;                  // "hh:mm:ss"
    QString Pressure;              // pascal, a decimal number
    QString Flow;                  // litres per hour, a decimal number

    bool operator==(const TZaznamData&) const = default;
};

// Room of the tables, filled to the last entry by an instrument read.
inline constexpr int MaxRecords = 2101;
inline constexpr int MaxSamples = 21001;
// A record file brings at most this many samples, one less than the room.
inline constexpr int MaxFileSamples = 21000;

// Room of the texts a record file brings: the instrument's own fields (a
// description of 16 characters, the valve's maker and type of 32 together),
// and sample values of up to a single-precision number written with six
// decimals. A longer text is cut when read.
inline constexpr int DescriptionRoom = 16;
inline constexpr int ValveTextRoom = 32;
inline constexpr int PresettingRoom = 32;
inline constexpr int SampleTextRoom = 48;

class TRecordStore {
  public:
    // Headers in the order of the instrument's memory.
    const std::vector<TZaznam>& Headers() const { return headers_; }
    // Samples of every record, in the order read.
    const std::vector<TZaznamData>& Samples() const { return samples_; }
    int RecordCount() const { return static_cast<int>(headers_.size()); }
    int SampleCount() const { return static_cast<int>(samples_.size()); }

    // The record shown and saved: its samples carry this RecordIndex.
    std::int32_t CurrentRecord = 0;
    // A copy of its header; this copy, not Headers, is what is shown and saved.
    TZaznam CurrentHeader;

    // Append while there is room; when full they store nothing and say false.
    bool AddHeader(const TZaznam& header);
    bool AddSample(TZaznamData sample);
    // Makes a listed record current; any other index changes nothing.
    bool SelectRecord(int index);
    // The samples of a record file in place of all samples (at most MaxFileSamples).
    void ReplaceSamples(std::vector<TZaznamData> samples);
    // The samples of the current record, in array order.
    std::vector<const TZaznamData*> CurrentSamples() const;

  private:
    std::vector<TZaznam> headers_;
    std::vector<TZaznamData> samples_;
};

// What a record is, to pick it without opening it: its first and last
// sample's date and time as read, how long it ran (when both stamps read as
// a date and time) and how many samples it holds.
struct TRecordSummary {
    QString FirstDate, FirstTime;
    QString LastDate, LastTime;
    std::optional<qint64> DurationSeconds;
    int Samples = 0;
};

// One summary per header, in the store's order, in one pass over the samples.
std::vector<TRecordSummary> RecordSummaries(const TRecordStore& store);
// "h:mm:ss" of a duration; empty for none.
QString DurationText(const std::optional<qint64>& seconds);

// The translated name of a medium: 1 and 2 are glycols, any other is water.
QString MediumName(std::int32_t mediumIndex);

// The table of the current record as the records window shows it: the column
// heads with their unit captions, then per sample its date, time, pressure
// and flow in the given display units.
QList<QStringList> RecordTableRows(const TRecordStore& store, int pressureUnit, int flowUnit);

}  // namespace velkor
