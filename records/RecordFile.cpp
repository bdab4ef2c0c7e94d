#include "records/RecordFile.h"

#include "xml/XmlLoad.h"
#include "xml/XmlSave.h"

namespace velkor {

namespace {

constexpr QStringView RecordTag = u"Record";
constexpr QStringView DeviceTag = u"Device";
constexpr QStringView VersionTag = u"Version";
constexpr QStringView DescriptionTag = u"Description";
constexpr QStringView ManufacturerTag = u"Valve_Manufacturer";
constexpr QStringView TypeTag = u"Valve_Type";
constexpr QStringView PresettingTag = u"Presetting";
constexpr QStringView MediumTag = u"Medium_Index";
constexpr QStringView ConcentrationTag = u"Concentration";
constexpr QStringView TemperatureTag = u"Temperature";
constexpr QStringView ItemsTag = u"Items";
constexpr QStringView ItemTag = u"Item";
constexpr QStringView DateTag = u"Date";
constexpr QStringView TimeTag = u"Time";
constexpr QStringView PressureTag = u"Pressure";
constexpr QStringView FlowTag = u"Flow";
constexpr char16_t DeviceName[] = u"Velkor 10";
constexpr char16_t VersionText[] = u"0.2.4";

// Depths at which the loader reports the header fields and the sample values.
constexpr int HeaderDepth = 1;
constexpr int SampleDepth = 3;

}  // namespace

const char* RecordDamageText(RecordDamage damage) {
    switch (damage) {
        case RecordDamage::WrongKind:
        case RecordDamage::HoldsNothing:
            return "not a record file";
        case RecordDamage::EndsEarly:
            return "it ends before the record is closed";
        case RecordDamage::MoreAfterEnd:
            return "more follows the end of the record";
        case RecordDamage::StrayClose:
        case RecordDamage::NotAWholeNumber:
            return CommonDamageText(damage);
    }
    return "";
}

TFailure RecordFileFailure(RecordDamage damage, const QString& path, const QString& element) {
    return {.Code = damage,
            .Path = path,
            .Argument = element,
            .Detail = {},
            .Text = FileErrorText(FileErrorCode::Damaged),
            .Reason = RecordDamageText(damage)};
}

namespace {

// The damage before the file's name is known: ReadRecordFile names it.
TFailure Damaged(RecordDamage damage, const QString& element = {}) {
    return RecordFileFailure(damage, {}, element);
}

void WriteHeaderFields(CXmlSave& writer, const TZaznam& header) {
    writer.WriteString(DeviceTag, DeviceName);
    writer.WriteString(VersionTag, VersionText);
    writer.WriteString(DescriptionTag, header.Description);
    writer.WriteString(ManufacturerTag, header.Valve_Manufacturer);
    writer.WriteString(TypeTag, header.Valve_Type);
    writer.WriteString(PresettingTag, header.Presetting);
    writer.WriteInt(MediumTag, header.Medium_Index);
    writer.WriteInt(ConcentrationTag, header.Concentration);
    writer.WriteInt(TemperatureTag, header.Temperature);
}

void WriteSample(CXmlSave& writer, const TZaznamData& sample) {
    writer.OpenElement(ItemTag);
    writer.WriteString(DateTag, sample.Date);
    writer.WriteString(TimeTag, sample.Time);
    writer.WriteString(PressureTag, sample.Pressure);
    writer.WriteString(FlowTag, sample.Flow);
    writer.CloseElement(ItemTag);
}

// What a file read collects before it is taken over.
struct TReadRecord {
    TZaznam Header;
    std::vector<TZaznamData> Samples;
    // Samples seen, also those beyond the room; the values of a sample
    // beyond it are dropped.
    int ItemsSeen = 0;
};

// Reads the element's text into target when the element is the one named,
// cut to the room of its field: a file may hold any length, and every page of
// the records report repeats the header.
bool GetText(const CXmlLoad& loader, QStringView tag, QString& target, int room) {
    if (!loader.GetString(tag, target)) return false;
    if (target.size() > room) target.truncate(room);
    return true;
}

void ReadHeaderField(const CXmlLoad& loader, TZaznam& header) {
    // Device and Version match nothing here: they are read and not used.
    if (!GetText(loader, DescriptionTag, header.Description, DescriptionRoom) &&
        !GetText(loader, ManufacturerTag, header.Valve_Manufacturer, ValveTextRoom) &&
        !GetText(loader, TypeTag, header.Valve_Type, ValveTextRoom) &&
        !GetText(loader, PresettingTag, header.Presetting, PresettingRoom) &&
        !loader.GetInt(MediumTag, header.Medium_Index) &&
        !loader.GetInt(ConcentrationTag, header.Concentration))
        loader.GetInt(TemperatureTag, header.Temperature);
}

void ReadSampleValue(const CXmlLoad& loader, TReadRecord& record) {
    if (loader.ElementName == ItemTag) {
        if (++record.ItemsSeen <= MaxFileSamples) record.Samples.emplace_back();
        return;
    }
    if (record.ItemsSeen == 0 || record.ItemsSeen > MaxFileSamples) return;
    TZaznamData& sample = record.Samples.back();
    if (!GetText(loader, DateTag, sample.Date, SampleTextRoom) &&
        !GetText(loader, TimeTag, sample.Time, SampleTextRoom) &&
        !GetText(loader, PressureTag, sample.Pressure, SampleTextRoom))
        GetText(loader, FlowTag, sample.Flow, SampleTextRoom);
}

// Reads the document up to its closing root tag.
TFailure ReadDocument(CXmlLoad& loader, TReadRecord& record) {
    bool rootOpened = false;
    for (;;) {
        if (loader.AtEnd())
            return Damaged(rootOpened ? RecordDamage::EndsEarly : RecordDamage::WrongKind);
        const int depth = loader.ReadNext();
        if (depth < 0) return Damaged(RecordDamage::StrayClose, "<" + loader.ElementName + ">");
        if (depth == 0) {
            if (!rootOpened) continue;
            // A root closed early (a line break in an older file's value)
            // leaves the rest of the record behind it.
            return loader.NothingFollows() ? TFailure{} : Damaged(RecordDamage::MoreAfterEnd);
        }
        if (!rootOpened) {
            if (loader.ElementName != RecordTag) return Damaged(RecordDamage::WrongKind);
            rootOpened = true;
            continue;
        }
        if (loader.ElementName.isEmpty()) continue;  // a tab or a line end
        if (depth == HeaderDepth) ReadHeaderField(loader, record.Header);
        if (depth == SampleDepth) ReadSampleValue(loader, record);
    }
}

// Reads the document behind its declaration and takes the record over only
// when all of it could be read.
TFailure ReadBody(CXmlLoad& loader, TRecordStore& store) {
    // The fields a file leaves out keep the values of the record shown.
    TReadRecord record;
    record.Header = store.CurrentHeader;
    record.Header.Description.clear();
    record.Header.Presetting.clear();
    TFailure result;
    try {
        result = ReadDocument(loader, record);
    } catch (const TXmlConversionError& error) {
        result = Damaged(RecordDamage::NotAWholeNumber, "<" + error.Element() + ">");
    }
    if (result.Failed()) return result;
    store.CurrentHeader = record.Header;
    store.CurrentRecord = 0;
    store.ReplaceSamples(std::move(record.Samples));
    return result;
}

}  // namespace

TFailure WriteRecordFile(const TRecordStore& store, const QString& path) {
    CXmlSave writer;
    return WriteRecordFile(store, path, writer);
}

TFailure WriteRecordFile(const TRecordStore& store, const QString& path, CXmlSave& writer) {
    if (!writer.Open(path)) return writer.Error();
    writer.WriteHeader();
    writer.OpenElement(RecordTag);
    WriteHeaderFields(writer, store.CurrentHeader);
    writer.OpenElement(ItemsTag);
    for (const TZaznamData* sample : store.CurrentSamples()) WriteSample(writer, *sample);
    writer.CloseElement(ItemsTag);
    writer.CloseElement(RecordTag);
    if (!writer.Close()) return writer.Error();
    return {};
}

TFailure ReadRecordFile(TRecordStore& store, const QString& path) {
    CXmlLoad loader;
    if (!loader.Open(path)) return ReadFailure(path, loader.ErrorString());
    TFailure result =
        loader.CheckHeader() ? ReadBody(loader, store) : Damaged(RecordDamage::WrongKind);
    loader.Close();
    if (result.Failed()) result.Path = path;
    return result;
}

}  // namespace velkor
