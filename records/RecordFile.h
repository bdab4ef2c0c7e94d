#pragma once
// The ".r780" record file: the current record's header and its samples as a
// small document with one element per line.

#include <QString>

#include "fileio/FileError.h"
#include "records/Records.h"
#include "xml/DocumentDamage.h"

namespace velkor {

class CXmlSave;

// What is wrong with a record file that was read but cannot be used: the
// record file domain of TFailure. A record file without a <Record> root is
// of the wrong kind, even when it holds nothing.
using RecordDamage = TDocumentDamage<FailureDomain::RecordFile>::Code;

// The damage's English text for the catalog, with "%s" where the element goes.
const char* RecordDamageText(RecordDamage damage);
// The file named as damaged, the damage as the reason and the element, as
// written in the file with its brackets, as the argument.
TFailure RecordFileFailure(RecordDamage damage, const QString& path, const QString& element = {});

// Writes the current header and the samples of the current record through a
// temporary that replaces the file only when everything was written. The path
// is taken as given (no extension is added).
TFailure WriteRecordFile(const TRecordStore& store, const QString& path);
TFailure WriteRecordFile(const TRecordStore& store, const QString& path, CXmlSave& writer);

// Makes the file's record current: its header becomes CurrentHeader, its
// samples (at most MaxFileSamples, RecordIndex 0) replace the samples, and
// CurrentRecord becomes 0; Headers stay. Texts are kept as the file holds
// them, Presetting too, cut to the room of their field (Records.h). A missing Description or
// Presetting is empty; the other missing header fields keep their values. On any failure the store
// stays exactly as it was. Failures are of the file domain, or of the record
// file domain for a file that was read but cannot be used.
TFailure ReadRecordFile(TRecordStore& store, const QString& path);

}  // namespace velkor
