// The INI reader and writer on any file: after setting values, each reads
// back exactly as set, keys that were not set keep their values, and setting
// the same values again changes nothing. A write that fails leaves the file
// as it was.

#include <QList>

#include "lang/IniText.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace velkor;
using fuzz::Check;

namespace {

// What the programs set: the settings lines, and a text that needs more than
// ASCII in every encoding a settings file may come in.
const QList<TIniValue> SetValues = {
    {"Units", "Flow", "2"},
    {"Options", "Language", "1"},
    {"Print", "Left", "20"},
    {"Notes", "Remark", "PlémoKränt; a,b\\c = d"},
};

// Keys the writer must leave alone.
const QList<TIniValue> KeptKeys = {
    {"Units", "Pressure", {}}, {"XLS", "sheet_password", {}},
    {"XLS", "first_line", {}}, {"Main", "Total", {}},
    {"Names", "1", {}},        {"Files", "5", {}},
};

const QString Missing = QStringLiteral("\x01missing");

QStringList Texts(const QString& path, const QList<TIniValue>& keys) {
    const TIniTexts ini(path);
    QStringList texts;
    for (const TIniValue& k : keys) texts << ini.Text(k.Section, k.Key, Missing);
    return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::ScratchPath("settings.ini");
    const QByteArray original = fuzz::InputBytes(data, size);
    fuzz::WriteScratchFile(path, original);
    const QStringList kept = Texts(path, KeptKeys);

    const TFailure error = WriteIniValues(path, SetValues);
    if (error.Failed()) {
        Check(!TerminalMessage(error).isEmpty(), "a failed write says why");
        Check(fuzz::ReadWholeFile(path) == original, "a failed write leaves the file as it was");
        return 0;
    }
    const QStringList read = Texts(path, SetValues);
    for (int i = 0; i < SetValues.size(); ++i)
        Check(read[i] == SetValues[i].Value, "a value set reads back as set",
              SetValues[i].Section + "/" + SetValues[i].Key + ": " + read[i]);
    Check(Texts(path, KeptKeys) == kept, "keys not set keep their values",
          kept.join('|') + " -> " + Texts(path, KeptKeys).join('|'));

    const QByteArray once = fuzz::ReadWholeFile(path);
    Check(!WriteIniValues(path, SetValues).Failed(), "a file just written can be written again");
    Check(fuzz::ReadWholeFile(path) == once, "setting the same values again changes nothing");
    return 0;
}
