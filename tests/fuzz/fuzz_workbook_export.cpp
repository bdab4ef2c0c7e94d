// The workbook export over packages of every shape: the calculator's parts
// with filler parts of sizes the input chooses, the sheet's part anywhere
// among them. The export must write the three columns, keep every other
// part as it was and leave a package that reads again: libzip once freed
// memory it did not own whenever the sheet lay late in the package.

#include <QString>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "device/DeviceText.h"
#include "device/ValveDatabase.h"
#include "operation/OperationHost.h"
#include "project/Project.h"
#include "spreadsheet/WorkbookExchange.h"
#include "spreadsheet/XlsxWorkbook.h"
#include "spreadsheet/ZipPackage.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace velkor;
using fuzz::Check;

namespace {

const QString SheetPart = QStringLiteral("xl/worksheets/sheet2.xml");

// CRC-32 as zip archives use it, taken bytewise through a table that is built on the first call.
// Empty content gives 0, since the start value and the final inversion cancel out.
std::uint32_t Crc32(const QByteArray& bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            // One step for each bit of the index, lowest bit first. Index 128 shifts down to 1 in
            // seven steps and the eighth turns it into the polynomial, so t[128] is 0xEDB88320.
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char b : bytes) crc = table[(crc ^ std::uint8_t(b)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Appends the low bytes of the value, lowest first, as zip fields are stored: 0x04034b50 in 4
// bytes becomes 50 4B 03 04. More than 4 bytes would shift a 32-bit value too far.
void Put(QByteArray& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xFF));
}

// A zip archive of stored entries, in the given order.
QByteArray StoredZip(const std::vector<std::pair<QString, QByteArray>>& parts) {
    QByteArray out, directory;
    for (const auto& part : parts) {
        const QByteArray& content = part.second;
        const QByteArray utf8 = part.first.toUtf8();
        const std::uint32_t crc = Crc32(content);
        // Taken before the local header is appended, because the directory entry must point at the
        // start of that header.
        const auto offset = std::uint32_t(out.size());
        // Both kinds of header share their middle fields, so one lambda writes them; the central
        // one has an extra version in front and further fields, ending with the offset, before the
        // name.
        const auto header = [&](QByteArray& to, bool central) {
            Put(to, central ? 0x02014b50 : 0x04034b50, 4);
            if (central) Put(to, 20, 2);
            Put(to, 20, 2);  // version needed
            Put(to, 0, 2);   // flags
            Put(to, 0, 2);   // stored
            Put(to, 0, 4);   // time and date
            Put(to, crc, 4);
            // The stored and the unpacked size, equal because nothing is compressed.
            Put(to, std::uint32_t(content.size()), 4);
            Put(to, std::uint32_t(content.size()), 4);
            // The length counts UTF-8 bytes, not the characters of the QString.
            Put(to, std::uint32_t(utf8.size()), 2);
            Put(to, 0, 2);
            if (central) {
                Put(to, 0, 2);
                Put(to, 0, 2);
                Put(to, 0, 2);
                Put(to, 0, 4);
                Put(to, offset, 4);
            }
            to.append(utf8);
        };
        header(out, false);
        out.append(content);
        header(directory, true);
    }
    // The directory can only be placed once all contents are out; the end record needs this
    // position and the directory's size to lead a reader to it.
    const auto start = std::uint32_t(out.size());
    out.append(directory);
    Put(out, 0x06054b50, 4);
    Put(out, 0, 4);
    Put(out, std::uint32_t(parts.size()), 2);
    Put(out, std::uint32_t(parts.size()), 2);
    Put(out, std::uint32_t(directory.size()), 4);
    Put(out, start, 4);
    Put(out, 0, 2);
    return out;
}

// The seed is unpacked once and shared by all runs, in its own part order. Callers copy the parts
// they need, so the list stays unchanged from input to input.
const std::vector<std::pair<QString, QByteArray>>& CalculatorParts() {
    static const auto parts = [] {
        const QByteArray seed =
            fuzz::ReadWholeFile(VELKOR_SOURCE_DIR "/tests/fuzz/corpus/workbook/calculator.xlsx");
        TZipPackage package;
        QString detail;
        Check(package.Open(seed, detail), "the calculator seed opens", detail);
        std::vector<std::pair<QString, QByteArray>> read;
        for (const QString& name : package.PartNames()) {
            QByteArray part;
            Check(package.ReadPart(name, 1 << 20, part, detail) == TZipPackage::PartRead::Ok,
                  "the calculator seed's parts read", detail);
            read.emplace_back(name, part);
        }
        return read;
    }();
    return parts;
}

// The tables are filled by hand, with no cache files involved. The codec is static and declared
// first, so it outlives the database built from it.
TValveDatabase& Valves() {
    static TDeviceTextCodec codec;
    static TValveDatabase valves = [] {
        TValveDatabase db(codec);
        db.ManufacturerTable[0] = 1;
        db.ManufacturerTable[1] = 1;
        codec.EncodeDeviceText(QStringLiteral("KLEX DN15"), db.Valves[0].Bytes.data(),
                               int(TValve::NameSize));
        return db;
    }();
    return valves;
}

}  // namespace

// Input: the sheet's place, then pairs of (place, size in KiB / 4) of fillers;
// the rest of the bytes fill them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::vector<std::pair<QString, QByteArray>> parts;
    // The sheet's part is held back here and inserted after the fillers, so that its place is
    // chosen among all the other parts.
    for (const auto& part : CalculatorParts())
        if (part.first != SheetPart) parts.push_back(part);
    const QByteArray fill = fuzz::InputBytes(data, size);
    std::size_t at = 1;
    // A filler needs both bytes of its pair, so input of one or two bytes makes none.
    for (int filler = 0; filler < 4 && at + 1 < size; ++filler, at += 2) {
        // Adding the filler's number keeps sizes off whole KiB: size byte 3 gives 3073 bytes for
        // the second filler. Size byte 0 makes the first filler an empty part. The loop below
        // overwrites every byte, repeating the input as often as needed.
        QByteArray content(qsizetype(data[at + 1]) * 1024 + filler, Qt::Uninitialized);
        for (qsizetype i = 0; i < content.size(); ++i) content[i] = fill[i % fill.size()];
        // The extra 1 allows a place behind the last part; the range grows with each filler
        // inserted.
        const std::size_t place = data[at] % (parts.size() + 1);
        parts.insert(parts.begin() + std::ptrdiff_t(place),
                     {QStringLiteral("xl/media/filler%1.bin").arg(filler), content});
    }
    // The loop walks the shared seed list while inserting into the local one, so the insertion
    // does not disturb the iteration.
    for (const auto& part : CalculatorParts())
        if (part.first == SheetPart)
            parts.insert(parts.begin() + std::ptrdiff_t(data[0] % (parts.size() + 1)), part);
    const QString path = fuzz::ScratchPath(QStringLiteral("export.xlsx"));
    fuzz::WriteScratchFile(path, StoredZip(parts));

    TDeviceTextCodec codec;
    TWorkbookSettings settings;
    TSilentHost host;
    const TWorkbookExchange exchange{settings, Valves(), codec, host};
    static const auto empty = std::make_unique<TProject>();
    auto project = std::make_unique<TProject>(*empty);
    for (int i = 0; i < 3; ++i) {
        // Each branch goes behind the last one; for a project without branches the position passed
        // is -1. The distinct flows 100, 101 and 102 would show up rows that got swapped.
        const int added = InsertBranch(*project, BranchCount(*project) - 1);
        InitBranch(*project, added);
        project->Branches[std::size_t(added)].Final_Flow = 100.0 + i;
        project->Branches[std::size_t(added)].Final_Presetting = 2.5;
    }
    // The export overwrites the package at the same path, so the checks below compare with the
    // contents still held in parts.
    const TFailure written = ExportWorkbook(exchange, *project, path);
    Check(!written.Failed(), "the export writes any sound package", TerminalMessage(written));

    TZipPackage after;
    QString detail;
    Check(after.Open(fuzz::ReadWholeFile(path), detail), "the exported package opens", detail);
    QStringList names;
    for (const auto& [name, content] : parts) {
        // Collected before the skip below, so the order check covers the worksheets and the
        // workbook part too, and also shows a part that was added or lost.
        names << name;
        // Worksheets lose their formulas' stored results, the workbook asks
        // to be calculated: both are read back below.
        if (name.startsWith(QStringLiteral("xl/worksheets/")) ||
            name == QStringLiteral("xl/workbook.xml"))
            continue;
        QByteArray kept;
        // The limit of 16 MiB lies well above the largest filler, which is 255 KiB and a few
        // bytes.
        Check(after.ReadPart(name, 1 << 24, kept, detail) == TZipPackage::PartRead::Ok &&
                  kept == content,
              "every other part stays as it was", name);
    }
    Check(after.PartNames() == names, "the parts keep their order");
    TFailure reopened;
    const auto sheet = OpenCalculatorSheet(path, {}, reopened);
    Check(sheet != nullptr, "the exported workbook opens again", TerminalMessage(reopened));
    // The flows are whole numbers, which rounding to one decimal leaves alone, so they can be
    // compared exactly.
    for (int i = 0; i < 3; ++i)
        Check(sheet->Cell(settings.FirstLine + i, settings.ExportFinalFlow).Number == 100.0 + i,
              "the final flows read back");
    // The export had no values to write into this sheet, yet its formula must have lost the stored
    // result: the cell at row 1, column 2 has to read as uncalculated while the text beside it
    // stays.
    const auto intro =
        TXlsxWorkbook::Open(path, fuzz::ReadWholeFile(path), QStringLiteral("Intro"), {}, reopened);
    Check(intro != nullptr, "the other sheet opens again", TerminalMessage(reopened));
    Check(intro->Cell(1, 1).Shown() == QStringLiteral("Read me first") &&
              intro->Cell(1, 2).Uncalculated,
          "the other sheet keeps its cells and formulas, without their old results");
    return 0;
}
