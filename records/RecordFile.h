#pragma once
// The ".r780" record file: the current record's header and its samples as a
// small document with one element per line.

#include <QString>

#include "fileio/FileError.h"
#include "records/Records.h"

namespace velkor {

class CXmlSave;

// What is wrong with a record file that was read but cannot be used.
enum class RecordDamage {
    None,
    NotARecordFile,   // no declaration on the first line, or no <Record> root
    EndsEarly,        // the file ends before its root element closes
    MoreAfterEnd,     // elements follow the root's closing tag
    StrayClose,       // Element: a closing tag with nothing open to close
    NotAWholeNumber,  // Element: an integer element whose text is no number
};

struct TRecordFileResult {
    // The file's failure; for a damaged file its Detail says in English what
    // is wrong.
    TFileError Error;
    RecordDamage Damage = RecordDamage::None;
    QString Element;  // as written in the file, with its brackets
    explicit operator bool() const { return !Error.Failed(); }
};

// The damage's English text for the catalog, with "%s" where the element goes.
const char* RecordDamageText(RecordDamage damage);

// The failure as one translated line, naming the file and what is wrong with
// it; empty for success.
QString RecordFileMessage(const TRecordFileResult& result);

// Writes the current header and the samples of the current record through a
// temporary that replaces the file only when everything was written. The path
// is taken as given (no extension is added).
TRecordFileResult WriteRecordFile(const TRecordStore& store, const QString& path);
TRecordFileResult WriteRecordFile(const TRecordStore& store, const QString& path, CXmlSave& writer);

// Makes the file's record current: its header becomes CurrentHeader, its
// samples (at most MaxFileSamples, RecordIndex 0) replace the samples, and
// CurrentRecord becomes 0; Headers stay. Texts are kept as the file holds
// them, Presetting too, cut to the room of their field (Records.h). A missing Description or
// Presetting is empty; the other missing header fields keep their values. On any failure the store
// stays exactly as it was.
TRecordFileResult ReadRecordFile(TRecordStore& store, const QString& path);

}  // namespace velkor
