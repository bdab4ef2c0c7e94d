/*
 * Reads one worksheet of an .xlsx package into a pugixml tree, changes cells in that tree and
 * writes the package back. Load finds the parts through the relationships, parses the sheet and
 * the shared strings, and IndexSheet builds rows_, a sorted index of handles into the tree.
 * Lookups search that index, and CellForWriting has to insert into tree and index together.
 * SetText, SetNumber and Clear go through EmptiedCell, which resolves shared formulas and notes
 * replaced ones in replacedFormulas_. SavedBytes uses those notes to prune the calculation chain,
 * drops stored formula results and asks for a full calculation on opening.
 */
#include "spreadsheet/XlsxWorkbook.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cstring>

namespace velkor {

namespace {

// Sheet parts are written back as they were read: whitespace, line ends and
// attribute texts untouched.
constexpr unsigned SheetParseFlags = pugi::parse_cdata | pugi::parse_escapes |
                                     pugi::parse_declaration | pugi::parse_ws_pcdata |
                                     pugi::parse_comments | pugi::parse_pi;

// Parts may bind the namespace to a prefix: "x:row" and "row" both give "row".
const char* LocalName(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// A null node, a comment or whitespace is no element and so matches no name.
bool Named(const pugi::xml_node& node, const char* local) {
    return node.type() == pugi::node_element && std::strcmp(LocalName(node.name()), local) == 0;
}

// A null parent has no children, so nested calls such as Child(Child(a, "b"), "c") give a null
// node when a step is missing and need no test in between.
pugi::xml_node Child(const pugi::xml_node& parent, const char* local) {
    for (pugi::xml_node child : parent.children())
        if (Named(child, local)) return child;
    return {};
}

// An attribute by its local name, whatever prefix binds it ("r:id").
pugi::xml_attribute Attribute(const pugi::xml_node& node, const char* local) {
    for (pugi::xml_attribute attribute : node.attributes())
        if (std::strcmp(LocalName(attribute.name()), local) == 0) return attribute;
    return {};
}

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// "_x000D_" stands for a character a part cannot hold as it is.
QString DecodeEscapes(const QString& text) {
    if (!text.contains(QLatin1String("_x"))) return text;
    QString decoded;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The underscore at i + 6 has to be inside the text, so an escape that breaks off at the
        // end stays as it is. An escaped underscore works too: "_x005F_x0041_" gives "_" for the
        // first seven characters, and the rest, "x0041_", is copied, which makes "_x0041_".
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                decoded += QChar(char16_t(code));
                // Six here and one from the loop pass the seven characters of the escape.
                i += 6;
                continue;
            }
        }
        decoded += text[i];
    }
    return decoded;
}

// An escape "_x0041_" takes seven characters for one.
constexpr qint64 EscapeLength = 7;

// At most the first chars characters of a text, never reading further.
QString KeptUtf8(const char* text, qint64 chars) {
    if (chars <= 0) return {};
    // UTF-8 takes at most four bytes for a character, so this many bytes are enough. For chars =
    // 2, eight bytes of three-byte characters hold two whole ones and a piece of a third, which
    // left() cuts off.
    const std::size_t bytes = strnlen(text, std::size_t(chars) * 4);
    return QString::fromUtf8(text, qsizetype(bytes)).left(chars);
}

// What is kept of a cell's text: at most maxChars characters.
QString KeptText(const char* text, qint64 maxChars) {
    // Seven times as much is read as is kept, since a text may consist of escapes: for maxChars =
    // 2, the 14 characters "_x0041__x0042_" decode to "AB".
    return DecodeEscapes(KeptUtf8(text, maxChars * EscapeLength)).left(maxChars);
}

// The text of a string item: its <t>, or the <t> of its runs; phonetic
// hints are not shown. Only the first maxChars characters are decoded.
QString StringItemText(const pugi::xml_node& item, qint64 maxChars) {
    QString text;
    // Counted in characters before decoding; the runs share this room, and the loop ends once it
    // is used up.
    const qint64 room = maxChars * EscapeLength;
    for (pugi::xml_node child : item.children()) {
        if (text.size() >= room) break;
        if (Named(child, "t"))
            text += KeptUtf8(child.text().get(), room - text.size());
        else if (Named(child, "r"))
            text += KeptUtf8(Child(child, "t").text().get(), room - text.size());
    }
    // Decoded after joining, so an escape that is split over two runs is still recognised.
    return DecodeEscapes(text).left(maxChars);
}

// Each element and attribute costs the parser a node, so a part is refused
// by counting its markup before it is parsed.
qint64 MarkupItems(const QByteArray& text) { return text.count('<') + text.count('='); }

// Relationships, the workbook part, the calculation chain.
constexpr qint64 SmallPartItems = 200'000;

// A cell takes a few elements and attributes: <c r s t><f/><v/></c>.
qint64 SheetPartItems(const TWorkbookLimits& limits) { return 10 * limits.MaxCells + 100'000; }

// "xl/worksheets/../sharedStrings.xml" -> "xl/sharedStrings.xml".
QString NormalPartName(const QString& name) {
    QStringList parts;
    for (const QString& segment : name.split(u'/', Qt::SkipEmptyParts)) {
        // A ".." above the root is ignored, so the name stays within the package. The empty
        // segment before a leading slash is skipped, which gives names without one.
        if (segment == u"..") {
            if (!parts.isEmpty()) parts.removeLast();
        } else if (segment != u".") {
            parts << segment;
        }
    }
    return parts.join(u'/');
}

// The slash stays on the result, so a target can be appended directly; a part at the root has an
// empty folder.
QString FolderOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A target is relative to the folder of the part that names it: "worksheets/sheet1.xml" named by
// "xl/workbook.xml" is "xl/worksheets/sheet1.xml". One with a leading slash counts from the root
// of the package.
QString ResolveTarget(const QString& source, const QString& target) {
    if (target.startsWith(u'/')) return NormalPartName(target);
    return NormalPartName(FolderOf(source) + target);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". Without a slash, slash is -1, left(0) is
// empty and mid(0) is the whole name, so a part at the root works as well.
QString RelationshipsOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
           QStringLiteral(".rels");
}

// Only the end is compared because the transitional and the strict form of the format begin their
// relationship types differently. The slash in kind keeps "/worksheet" from matching a longer word
// with the same ending.
bool TypeEndsWith(const pugi::xml_node& relationship, const char* kind) {
    const QString type = Utf8(relationship.attribute("Type").value());
    return type.endsWith(QLatin1String(kind));
}

QByteArray SavedXml(const pugi::xml_document& document) {
    struct Collect : pugi::xml_writer {
        QByteArray bytes;
        void write(const void* data, std::size_t size) override {
            bytes.append(static_cast<const char*>(data), qsizetype(size));
        }
    } collected;
    // Raw output adds no indentation. A declaration that was read is a node of the tree and is
    // written from there; the flag only keeps pugixml from adding one to a part that had none.
    document.save(collected, "", pugi::format_raw | pugi::format_no_declaration,
                  pugi::encoding_utf8);
    return collected.bytes;
}

// Spaces around the number are allowed, other text is not. On failure value is overwritten too, so
// callers must not go on with it.
bool ParseWhole(const char* text, qint64& value) {
    bool ok = false;
    value = QByteArray(text).trimmed().toLongLong(&ok);
    return ok;
}

}  // namespace

// One row of the sheet in the index. Node and the nodes in Cells are handles into the tree of
// sheet_, so they hold only as long as that tree and the elements they name.
struct TXlsxWorkbook::TRowEntry {
    int Row = 0;
    pugi::xml_node Node;
    std::vector<std::pair<int, pugi::xml_node>> Cells;  // by column
};

TXlsxWorkbook::TXlsxWorkbook(const QString& path, const TWorkbookLimits& limits)
    : path_(path), limits_(limits), sheet_(std::make_unique<pugi::xml_document>()) {}

// Defined here because TRowEntry, which rows_ holds, is complete only in this file.
TXlsxWorkbook::~TXlsxWorkbook() = default;

// A workbook is handed out only after the whole of Load has succeeded, so the other methods can
// count on a parsed and indexed sheet. The error is overwritten on success as well.
std::unique_ptr<TXlsxWorkbook> TXlsxWorkbook::Open(const QString& path, const QByteArray& bytes,
                                                   const QString& sheetName,
                                                   const TWorkbookLimits& limits, TFailure& error) {
    std::unique_ptr<TXlsxWorkbook> workbook(new TXlsxWorkbook(path, limits));
    error = workbook->Load(bytes, sheetName);
    if (error.Failed()) return nullptr;
    return workbook;
}

// Reads a part, counts its markup and only then parses it into document. A missing part that is
// not required is a success with an empty document, in which Child() finds nothing.
TFailure TXlsxWorkbook::ReadXmlPart(const QString& part, pugi::xml_document& document,
                                    bool required, QByteArray& bytes, qint64 maxItems) const {
    QString detail;
    switch (package_.ReadPart(part, limits_.MaxPartBytes, bytes, detail)) {
        case TZipPackage::PartRead::Ok:
            break;
        case TZipPackage::PartRead::Missing:
            if (!required) return {};
            return WorkbookFailure(WorkbookErrorCode::Damaged, path_,
                                   part + QStringLiteral(" is missing"));
        case TZipPackage::PartRead::TooLarge:
            return WorkbookFailure(WorkbookErrorCode::TooLarge, path_, detail);
        case TZipPackage::PartRead::Damaged:
            return WorkbookFailure(WorkbookErrorCode::Damaged, path_, detail);
    }
    // The count errs on the high side, as closing tags and "=" inside texts count too. A cell
    // element with an "r" attribute and a value element counts 5: four "<" and one "=".
    if (MarkupItems(bytes) > maxItems)
        return WorkbookFailure(WorkbookErrorCode::TooLarge, path_,
                               part + QStringLiteral(" holds more than a calculator"));
    // Parsed in place: bytes lives as long as the document.
    const pugi::xml_parse_result parsed =
        document.load_buffer_inplace(bytes.data(), std::size_t(bytes.size()), SheetParseFlags);
    if (!parsed)
        return WorkbookFailure(WorkbookErrorCode::Damaged, path_,
                               part + QStringLiteral(": ") + Utf8(parsed.description()) +
                                   QStringLiteral(" at byte %1").arg(parsed.offset));
    return {};
}

TFailure TXlsxWorkbook::Load(const QByteArray& bytes, const QString& sheetName) {
    QString detail;
    if (!package_.Open(bytes, detail))
        return WorkbookFailure(WorkbookErrorCode::Damaged, path_, detail);

    // The workbook part, as the package's relationships name it.
    pugi::xml_document packageRels, workbookRels, workbook;
    QByteArray packageRelsText, workbookRelsText, workbookText;
    // Stays in use when the package relationships are missing or name no office document.
    workbookPart_ = QStringLiteral("xl/workbook.xml");
    if (TFailure e = ReadXmlPart(QStringLiteral("_rels/.rels"), packageRels, false, packageRelsText,
                                 SmallPartItems);
        e.Failed())
        return e;
    for (pugi::xml_node r : Child(packageRels, "Relationships").children())
        if (Named(r, "Relationship") && TypeEndsWith(r, "/officeDocument"))
            workbookPart_ = ResolveTarget(QString(), Utf8(r.attribute("Target").value()));
    if (TFailure e = ReadXmlPart(workbookPart_, workbook, true, workbookText, SmallPartItems);
        e.Failed())
        return e;
    // Read a second time because parsing in place has altered workbookText. CalculatedOnLoad needs
    // the bytes as stored.
    package_.ReadPart(workbookPart_, limits_.MaxPartBytes, workbookXml_, detail);
    if (TFailure e = ReadXmlPart(RelationshipsOf(workbookPart_), workbookRels, true,
                                 workbookRelsText, SmallPartItems);
        e.Failed())
        return e;

    // Sheet names are compared without regard to case. The relationship id leads to the sheet's
    // part, while sheetId_ is the number by which the calculation chain names the sheet; the two
    // are not interchangeable.
    QString relationId;
    for (pugi::xml_node s : Child(Child(workbook, "workbook"), "sheets").children())
        if (Named(s, "sheet") &&
            Utf8(s.attribute("name").value()).compare(sheetName, Qt::CaseInsensitive) == 0) {
            relationId = Utf8(Attribute(s, "id").value());
            sheetId_ = Utf8(s.attribute("sheetId").value());
        }
    if (relationId.isEmpty()) return WorkbookFailure(WorkbookErrorCode::NoCalculatorSheet, path_);

    QString stringsPart;
    for (pugi::xml_node r : Child(workbookRels, "Relationships").children()) {
        if (!Named(r, "Relationship")) continue;
        // Targets are relative to the workbook part, not to the relationships part they stand in.
        const QString target = ResolveTarget(workbookPart_, Utf8(r.attribute("Target").value()));
        // The calculator's own sheet is kept out of otherSheets_, which UncachedOtherSheets reads
        // again from the package and would take without the changes.
        if (Utf8(r.attribute("Id").value()) == relationId)
            sheetPart_ = target;
        else if (TypeEndsWith(r, "/worksheet") && package_.Contains(target))
            otherSheets_.push_back(target);
        if (TypeEndsWith(r, "/sharedStrings")) stringsPart = target;
        if (TypeEndsWith(r, "/calcChain")) calcChainPart_ = target;
    }
    if (sheetPart_.isEmpty() || !package_.Contains(sheetPart_))
        return WorkbookFailure(
            WorkbookErrorCode::Damaged, path_,
            QStringLiteral("the part of the sheet %1 is missing").arg(sheetName));
    // The text is a member because the tree of sheet_ points into it; a local buffer would leave
    // the tree dangling after Load.
    if (TFailure e = ReadXmlPart(sheetPart_, *sheet_, true, sheetText_, SheetPartItems(limits_));
        e.Failed())
        return e;
    // A workbook without a strings part is in order: its texts may stand inside the cells.
    if (!stringsPart.isEmpty()) {
        if (TFailure e = ReadStrings(stringsPart); e.Failed()) return e;
    }
    if (TFailure e = IndexSheet(); e.Failed()) return e;
    ReadProtection();
    return {};
}

// The shared texts, each decoded once and only as far as it is kept.
TFailure TXlsxWorkbook::ReadStrings(const QString& part) {
    pugi::xml_document strings;
    QByteArray text;
    // A plain item costs four "<", and one more for an "=" when it preserves spaces, so six per
    // string leaves some room.
    if (TFailure e = ReadXmlPart(part, strings, false, text, 6 * limits_.MaxSharedStrings + 10'000);
        e.Failed())
        return e;
    for (pugi::xml_node item : Child(strings, "sst").children()) {
        if (!Named(item, "si")) continue;
        // Tested before adding, so exactly MaxSharedStrings are accepted.
        if (qint64(sharedStrings_.size()) >= limits_.MaxSharedStrings)
            return WorkbookFailure(
                WorkbookErrorCode::TooLarge, path_,
                QStringLiteral("more than %1 shared strings").arg(limits_.MaxSharedStrings));
        // Cells name a string by its place in this list, so an item has to be added even when its
        // text is empty.
        sharedStrings_.push_back(StringItemText(item, limits_.MaxCellText));
    }
    return {};
}

// Rows and cells in order, each with its number written out, so that cells
// can be found by position and new ones put in their places.
TFailure TXlsxWorkbook::IndexSheet() {
    const pugi::xml_node root = sheet_->document_element();
    if (!Named(root, "worksheet"))
        return WorkbookFailure(WorkbookErrorCode::Damaged, path_, sheetPart_ + " is no worksheet");
    const QString rootName = Utf8(root.name());
    // What stands before "worksheet" in the root's name, such as "x:", or nothing. New elements
    // need the same prefix to belong to the same namespace.
    prefix_ = rootName.left(rootName.size() - qsizetype(std::strlen("worksheet")));
    const pugi::xml_node data = Child(root, "sheetData");
    if (!data)
        return WorkbookFailure(WorkbookErrorCode::Damaged, path_, sheetPart_ + " has no sheetData");
    const auto damaged = [this](const QString& what) {
        return WorkbookFailure(WorkbookErrorCode::Damaged, path_, sheetPart_ + ": " + what);
    };
    qint64 cells = 0;
    for (pugi::xml_node row : data.children()) {
        if (!Named(row, "row")) continue;
        // A row without a number follows the one before it: after row 3 it is row 4, and at the
        // start it is row 1.
        qint64 number = rows_.empty() ? 1 : rows_.back().Row + 1;
        if (pugi::xml_attribute r = row.attribute("r"); r && !ParseWhole(r.value(), number))
            return damaged(QStringLiteral("a row number is no number"));
        // Rows have to rise strictly, since FindCell searches them by halving; a repeated or
        // smaller number is refused as damage.
        if (number < 1 || number > SheetRows || (!rows_.empty() && number <= rows_.back().Row))
            return damaged(QStringLiteral("row %1 is out of place").arg(number));
        // Written out because an implied number depends on the row before it and would change when
        // a new row is inserted there.
        if (!row.attribute("r")) row.append_attribute("r") = (long long)number;
        TRowEntry entry{int(number), row, {}};
        for (pugi::xml_node cell : row.children()) {
            if (!Named(cell, "c")) continue;
            // Counted over the whole sheet, not per row, and before the cell enters the index.
            if (++cells > limits_.MaxCells)
                return WorkbookFailure(WorkbookErrorCode::TooLarge, path_,
                                       QStringLiteral("more than %1 cells").arg(limits_.MaxCells));
            // A cell without a reference stands right of the one before it: after C it is D.
            int column = entry.Cells.empty() ? 1 : entry.Cells.back().first + 1;
            if (pugi::xml_attribute r = cell.attribute("r")) {
                const auto position = ParseCellReference(Utf8(r.value()));
                // A reference that names another row than the one it stands in is refused, since
                // tree and index would then disagree.
                if (!position || position->Row != number)
                    return damaged(
                        QStringLiteral("the cell %1 is out of place").arg(Utf8(r.value())));
                column = position->Column;
            } else {
                // The implied position is fixed here for the same reason as a row's number: a cell
                // inserted to the left would move it.
                cell.append_attribute("r") =
                    (ColumnName(column) + QString::number(number)).toUtf8().constData();
            }
            // Columns rise strictly within a row, which the search in FindCell needs; a second
            // cell at the same place is refused.
            if (column > SheetColumns ||
                (!entry.Cells.empty() && column <= entry.Cells.back().first))
                return damaged(QStringLiteral("a cell of row %1 is out of place").arg(number));
            entry.Cells.emplace_back(column, cell);
        }
        rows_.push_back(std::move(entry));
    }
    return {};
}

void TXlsxWorkbook::ReadProtection() {
    const pugi::xml_node element = Child(sheet_->document_element(), "sheetProtection");
    const QString sheet = Utf8(element.attribute("sheet").value());
    // A protection element that is not switched on leaves protection_ unset, and Unprotect then
    // has nothing to check.
    if (!element || !(sheet == u"1" || sheet == u"true")) return;
    TSheetProtection protection;
    // Both the short legacy hash and the salted one with its algorithm and spin count are taken
    // over; an attribute that is missing gives an empty text, or 0 for the count.
    protection.LegacyHash = Utf8(element.attribute("password").value());
    protection.AlgorithmName = Utf8(element.attribute("algorithmName").value());
    protection.HashValue = Utf8(element.attribute("hashValue").value());
    protection.SaltValue = Utf8(element.attribute("saltValue").value());
    protection.SpinCount = element.attribute("spinCount").as_llong(0);
    protection_ = protection;
}

TFailure TXlsxWorkbook::Unprotect(const QString& password) {
    // Without protection, whatever password is given is accepted.
    if (!protection_) return {};
    switch (CheckSheetPassword(*protection_, password, limits_.MaxSpinCount)) {
        case ProtectionCheck::Matches:
            break;
        case ProtectionCheck::Refused:
            return WorkbookFailure(WorkbookErrorCode::WrongPassword, path_);
        case ProtectionCheck::Unreadable:
            return WorkbookFailure(WorkbookErrorCode::Damaged, path_,
                                   QStringLiteral("the sheet protection cannot be checked"));
    }
    // Taken out of the tree, so the saved sheet is no longer protected. With protection_ reset, a
    // second call returns at once.
    sheet_->document_element().remove_child(Child(sheet_->document_element(), "sheetProtection"));
    protection_.reset();
    return {};
}

QString TXlsxWorkbook::SharedString(qsizetype index) const {
    // An index outside the list gives an empty text rather than a failure.
    if (index < 0 || index >= qsizetype(sharedStrings_.size())) return {};
    return sharedStrings_[std::size_t(index)];
}

// Halves rows_, then the cells of the row found. This relies on the strict order that IndexSheet
// checks and CellForWriting keeps. A null node means that the sheet has no element there.
pugi::xml_node TXlsxWorkbook::FindCell(int row, int column) const {
    const auto r = std::lower_bound(rows_.begin(), rows_.end(), row,
                                    [](const TRowEntry& e, int n) { return e.Row < n; });
    if (r == rows_.end() || r->Row != row) return {};
    const auto c = std::lower_bound(r->Cells.begin(), r->Cells.end(), column,
                                    [](const auto& e, int n) { return e.first < n; });
    if (c == r->Cells.end() || c->first != column) return {};
    return c->second;
}

// Reads a cell by its type attribute, with Formula set beside the value. A cell of type "s" with
// the value 3 gives the fourth shared string; one without a type is a number, or a text when it
// does not parse as one.
TCellValue TXlsxWorkbook::Cell(int row, int column) const {
    const pugi::xml_node cell = FindCell(row, column);
    TCellValue value;
    if (!cell) return value;
    const QString type = Utf8(cell.attribute("t").value());
    const pugi::xml_node v = Child(cell, "v");
    const QString text = KeptText(v.text().get(), limits_.MaxCellText);
    value.Formula = bool(Child(cell, "f"));
    // Has to come before the test for a missing value element, as an inline text stands in its own
    // element and has no value beside it.
    if (type == u"inlineStr") {
        value.Type = TCellValue::Kind::Text;
        value.Text = StringItemText(Child(cell, "is"), limits_.MaxCellText);
    } else if (!v) {
        // A formula without a stored result is marked as uncalculated; a cell that has only a
        // style comes back as empty.
        value.Uncalculated = value.Formula;
        return value;
    } else if (type == u"s") {
        bool ok = false;
        const qsizetype index = text.trimmed().toLongLong(&ok);
        value.Type = TCellValue::Kind::Text;
        // An index that is no number gives an empty text, as one out of range does.
        value.Text = ok ? SharedString(index) : QString();
    } else if (type == u"b") {
        value.Type = TCellValue::Kind::Boolean;
        value.Number = text.trimmed() == u"1" || text.trimmed() == u"true";
    } else if (type == u"e") {
        value.Type = TCellValue::Kind::Error;
        value.Text = text;
    } else if (type == u"str" || type == u"d") {
        value.Type = TCellValue::Kind::Text;
        value.Text = text;
    } else {
        bool ok = false;
        value.Number = text.trimmed().toDouble(&ok);
        value.Type = ok ? TCellValue::Kind::Number : TCellValue::Kind::Text;
        if (!ok) value.Text = text;
    }
    return value;
}

// Returns the cell at a position and creates the row and the cell when they are missing. A new
// element goes into the tree and into the index at the same place, so both stay sorted. Writing C5
// where row 5 holds A5 and D5 inserts it before D5.
pugi::xml_node TXlsxWorkbook::CellForWriting(int row, int column) {
    if (const pugi::xml_node found = FindCell(row, column)) return found;
    const QByteArray rowTag = (prefix_ + QStringLiteral("row")).toUtf8();
    const QByteArray cellTag = (prefix_ + QStringLiteral("c")).toUtf8();
    auto r = std::lower_bound(rows_.begin(), rows_.end(), row,
                              [](const TRowEntry& e, int n) { return e.Row < n; });
    // The search stopped at the first later row, so the new one goes before it, or to the end when
    // there is none.
    if (r == rows_.end() || r->Row != row) {
        pugi::xml_node data = Child(sheet_->document_element(), "sheetData");
        pugi::xml_node node = r == rows_.end()
                                  ? data.append_child(rowTag.constData())
                                  : data.insert_child_before(rowTag.constData(), r->Node);
        node.append_attribute("r") = row;
        // Inserting invalidates the old iterator; the returned one points to the new row.
        r = rows_.insert(r, TRowEntry{row, node, {}});
    }
    // The row's span of columns is only a hint; one that no longer holds is dropped.
    r->Node.remove_attribute("spans");
    auto c = std::lower_bound(r->Cells.begin(), r->Cells.end(), column,
                              [](const auto& e, int n) { return e.first < n; });
    pugi::xml_node cell = c == r->Cells.end()
                              ? r->Node.append_child(cellTag.constData())
                              : r->Node.insert_child_before(cellTag.constData(), c->second);
    cell.append_attribute("r") = (ColumnName(column) + QString::number(row)).toUtf8().constData();
    // Done after the tree insertion, which still needs c to point to the following cell.
    r->Cells.insert(c, {column, cell});
    ExtendDimension(row, column);
    return cell;
}

// The cell without value, formula or type; its style stays. A formula
// shared with the cells below or beside it is first written into each of them.
pugi::xml_node TXlsxWorkbook::EmptiedCell(int row, int column) {
    pugi::xml_node cell = CellForWriting(row, column);
    // Handed on while the formula element still exists, because its text and range are read from
    // it. The position is noted for PrunedCalcChain.
    if (const pugi::xml_node formula = Child(cell, "f")) {
        HandOnSharedFormula(row, column, formula);
        replacedFormulas_.push_back(ColumnName(column) + QString::number(row));
    }
    // Loops until none is left, in case a cell holds an element twice.
    for (const char* local : {"f", "v", "is"})
        while (const pugi::xml_node child = Child(cell, local)) cell.remove_child(child);
    // These attributes describe the old content: its type and its metadata. A type left behind
    // would make a new number be read as something else.
    for (const char* attribute : {"t", "cm", "vm"}) cell.remove_attribute(attribute);
    return cell;
}

void TXlsxWorkbook::SetText(int row, int column, const QString& text) {
    // An empty text creates no cell where there was none.
    if (text.isEmpty()) return Clear(row, column);
    pugi::xml_node cell = EmptiedCell(row, column);
    // The text is stored in the cell itself, so the shared strings part and the indexes of other
    // cells stay as they are.
    cell.append_attribute("t") = "inlineStr";
    // The extension list has to stay the last child of a cell, so the text goes before it.
    const pugi::xml_node extensions = Child(cell, "extLst");
    pugi::xml_node is =
        extensions ? cell.insert_child_before((prefix_ + "is").toUtf8().constData(), extensions)
                   : cell.append_child((prefix_ + "is").toUtf8().constData());
    pugi::xml_node t = is.append_child((prefix_ + "t").toUtf8().constData());
    // Without this, a program may drop spaces at the ends of the text.
    t.append_attribute("xml:space") = "preserve";
    t.text().set(text.toUtf8().constData());
}

// The cell gets no type attribute, since EmptiedCell has removed the old one and a cell without a
// type is a number.
void TXlsxWorkbook::SetNumber(int row, int column, double value) {
    pugi::xml_node cell = EmptiedCell(row, column);
    const pugi::xml_node extensions = Child(cell, "extLst");
    pugi::xml_node v =
        extensions ? cell.insert_child_before((prefix_ + "v").toUtf8().constData(), extensions)
                   : cell.append_child((prefix_ + "v").toUtf8().constData());
    // The shortest digits that read back as the same double: 0.1 is written as "0.1" and not with
    // its binary remainder. The decimal sign is a point in whatever locale the program runs.
    v.text().set(QString::number(value, 'g', QLocale::FloatingPointShortest).toUtf8().constData());
}

void TXlsxWorkbook::Clear(int row, int column) {
    // A missing cell is already clear; asking first avoids creating it.
    if (FindCell(row, column)) EmptiedCell(row, column);
}

// The master of a shared formula holds its text; the other cells of its
// range only name it. Before the master goes, each of them gets the formula
// as it reads from its own place.
void TXlsxWorkbook::HandOnSharedFormula(int row, int column, const pugi::xml_node& formula) {
    const QString text = Utf8(formula.text().get());
    const std::string index = formula.attribute("si").value();
    // A plain formula, or a cell that only names a shared one and has no text, has nothing to hand
    // on.
    if (Utf8(formula.attribute("t").value()) != u"shared" || index.empty() || text.isEmpty())
        return;
    // A range such as "B2:B9" gives two corners. A single cell has no colon, so front() and back()
    // are the same.
    const QStringList corners = Utf8(formula.attribute("ref").value()).split(u':');
    const auto first = ParseCellReference(corners.front());
    const auto last = ParseCellReference(corners.back());
    if (!first || !last) return;
    // Found once for all masters, so that the export stays linear in the sheet.
    if (!sharedIndexed_) {
        sharedIndexed_ = true;
        for (const TRowEntry& r : rows_)
            for (const auto& [cellColumn, cell] : r.Cells) {
                const pugi::xml_node f = Child(cell, "f");
                // Cells without formula text are the dependents; a master has text and is left
                // out. They are grouped by the index of their shared formula.
                if (f && Utf8(f.attribute("t").value()) == u"shared" && !*f.text().get())
                    sharedCells_[f.attribute("si").value()].push_back({r.Row, cellColumn, f});
            }
    }
    const auto dependents = sharedCells_.find(index);
    if (dependents == sharedCells_.end()) return;
    for (const TSharedCell& cell : dependents->second) {
        // A cell with the same index but outside the range of this master is not written. The
        // corners may come in either order, hence min and max.
        if (cell.Row < std::min(first->Row, last->Row) ||
            cell.Row > std::max(first->Row, last->Row) ||
            cell.Column < std::min(first->Column, last->Column) ||
            cell.Column > std::max(first->Column, last->Column))
            continue;
        pugi::xml_node f = cell.Formula;
        // Without these attributes the formula is an ordinary one and no longer refers to the
        // master.
        for (const char* attribute : {"t", "si", "ref"}) f.remove_attribute(attribute);
        // The shift is the distance from the master: with "A2*2" in B2, the cell B5 lies 3 rows
        // down and 0 columns across and gets "A5*2".
        f.text().set(
            ShiftedFormula(text, cell.Row - row, cell.Column - column).toUtf8().constData());
    }
    sharedCells_.erase(dependents);
}

// The used range that the sheet announces, grown to hold a new cell.
void TXlsxWorkbook::ExtendDimension(int row, int column) {
    pugi::xml_attribute ref = Child(sheet_->document_element(), "dimension").attribute("ref");
    // A sheet that announces no range, or one that cannot be read, is left as it is.
    if (!ref) return;
    const QStringList corners = Utf8(ref.value()).split(u':');
    const auto first = ParseCellReference(corners.front());
    const auto last = ParseCellReference(corners.back());
    if (!first || !last) return;
    // For "B2:D10" and a new cell A12, top is 2, left is A, bottom is 12 and right is D, which
    // makes "A2:D12".
    const int top = std::min({first->Row, last->Row, row});
    const int left = std::min({first->Column, last->Column, column});
    const int bottom = std::max({first->Row, last->Row, row});
    const int right = std::max({first->Column, last->Column, column});
    const QString range = ColumnName(left) + QString::number(top) + u':' + ColumnName(right) +
                          QString::number(bottom);
    ref = range.toUtf8().constData();
}

namespace {

// Results stored with the formulas are those of the old values: without
// them, every program that opens the workbook calculates anew (LibreOffice
// shows a stored result even when the workbook asks for a full calculation).
// False when the sheet holds none.
bool DropCachedResults(const pugi::xml_node& sheet) {
    bool dropped = false;
    for (const pugi::xml_node row : Child(sheet, "sheetData").children())
        for (pugi::xml_node cell : row.children()) {
            // Cells without a formula hold entered values, which have to stay.
            if (!Named(cell, "c") || !Child(cell, "f")) continue;
            while (const pugi::xml_node v = Child(cell, "v")) {
                cell.remove_child(v);
                dropped = true;
            }
            // The type described the removed result, so it goes too.
            cell.remove_attribute("t");
        }
    return dropped;
}

}  // namespace

// The other worksheets, whose formulas may read the cells the export writes,
// each without its stored results; a sheet without any stays as stored.
// Together they may hold no more than one part may, as many small parts
// would otherwise take the memory one large part is refused.
TFailure TXlsxWorkbook::UncachedOtherSheets(
    std::vector<std::pair<QString, QByteArray>>& parts) const {
    // Counts the bytes read, whether or not a sheet is changed, against the limit for a single
    // part.
    qint64 read = 0;
    for (const QString& part : otherSheets_) {
        // A workbook may name a part twice; the calculator's is saved as changed.
        if (std::any_of(parts.begin(), parts.end(), [&](const auto& p) { return p.first == part; }))
            continue;
        pugi::xml_document sheet;
        QByteArray text;
        // A part that is missing gives an empty document, which holds no results and so adds
        // nothing.
        if (TFailure e = ReadXmlPart(part, sheet, false, text, SheetPartItems(limits_)); e.Failed())
            return e;
        if (read += text.size(); read > limits_.MaxPartBytes)
            return WorkbookFailure(WorkbookErrorCode::TooLarge, path_,
                                   QStringLiteral("the other sheets hold more than %1 bytes")
                                       .arg(limits_.MaxPartBytes));
        if (DropCachedResults(sheet.document_element())) parts.emplace_back(part, SavedXml(sheet));
    }
    return {};
}

// The workbook part with fullCalcOnLoad="1" on its calcPr (added where it
// is missing), every other byte as stored; empty when it cannot be found.
QByteArray TXlsxWorkbook::CalculatedOnLoad() const {
    // Parsed in a copy because parsing in place alters the buffer. The offsets found there are
    // applied to text, a second copy that still has the stored bytes.
    QByteArray parsedText = workbookXml_;
    pugi::xml_document workbook;
    if (!workbook.load_buffer_inplace(parsedText.data(), std::size_t(parsedText.size()),
                                      SheetParseFlags))
        return {};
    const pugi::xml_node root = workbook.document_element();
    if (!Named(root, "workbook")) return {};
    QByteArray text = workbookXml_;
    // The parser gives where an element's name starts; checked before use.
    const auto nameAt = [&](const pugi::xml_node& node) -> qsizetype {
        const qsizetype at = qsizetype(node.offset_debug());
        const QByteArray name(node.name());
        // Both the name and the "<" before it have to be found. A part in another encoding is
        // converted by the parser, so its offsets may not fit the stored bytes; -1 then keeps the
        // edit from landing in the wrong place.
        return at > 0 && text.mid(at, name.size()) == name && text[at - 1] == '<' ? at : -1;
    };
    if (const pugi::xml_node calc = Child(root, "calcPr")) {
        const qsizetype at = nameAt(calc);
        const qsizetype end = text.indexOf('>', at);
        if (at < 0 || end < 0) return {};
        static const QRegularExpression present(
            QStringLiteral(R"(\sfullCalcOnLoad\s*=\s*("[^"]*"|'[^']*'))"));
        const QString tag = QString::fromUtf8(text.mid(at, end - at));
        const QRegularExpressionMatch found = present.match(tag);
        if (found.hasMatch())
            return text.replace(at + found.capturedStart(1),
                                found.capturedEnd(1) - found.capturedStart(1), "\"1\"");
        // Inserted right after the element name; the text brings its own leading space, and what
        // followed the name already starts with its own separator or the end of the tag.
        return text.insert(at + qsizetype(std::strlen(calc.name())), " fullCalcOnLoad=\"1\"");
    }
    // calcPr stands before these, or last.
    qsizetype at = -1;
    for (const pugi::xml_node child : root.children()) {
        static const char* const followers[] = {
            "oleSize",        "customWorkbookViews", "pivotCaches",
            "smartTagPr",     "smartTagTypes",       "webPublishing",
            "fileRecoveryPr", "webPublishObjects",   "extLst"};
        if (std::any_of(std::begin(followers), std::end(followers),
                        [&](const char* name) { return Named(child, name); })) {
            // One before the name is the "<" of that element. If the name was not confirmed, this
            // gives -2, and the search for the last closing tag takes over.
            at = nameAt(child) - 1;
            break;
        }
    }
    // The last closing tag is that of the root, so the new element becomes its last child.
    if (at < 0) at = text.lastIndexOf("</");
    if (at < 0) return {};
    const QByteArray name(root.name());
    // The new element takes the prefix of the root, such as "x:" from "x:workbook".
    const QByteArray prefix = name.left(name.size() - qsizetype(std::strlen("workbook")));
    return text.insert(at, "<" + prefix + "calcPr fullCalcOnLoad=\"1\"/>");
}

// The calculation chain without the cells of this sheet whose formula the
// export replaced; false when there is nothing to change. An entry without
// a sheet number belongs to the sheet of the entry before it.
bool TXlsxWorkbook::PrunedCalcChain(QByteArray& part) const {
    if (replacedFormulas_.empty() || calcChainPart_.isEmpty()) return false;
    QByteArray text;
    pugi::xml_document chain;
    // A chain that cannot be read is left as stored and does not fail the export.
    if (ReadXmlPart(calcChainPart_, chain, false, text, SmallPartItems).Failed()) return false;
    pugi::xml_node root = chain.document_element();
    // A sorted copy, as the binary search below needs order and the cells were noted in the order
    // of writing.
    std::vector<QString> replaced = replacedFormulas_;
    std::sort(replaced.begin(), replaced.end());
    QString sheet;
    std::vector<pugi::xml_node> gone;
    for (pugi::xml_node entry : root.children()) {
        if (!Named(entry, "c")) continue;
        // The sheet number is carried from entry to entry until another one is given.
        if (const pugi::xml_attribute i = entry.attribute("i")) sheet = Utf8(i.value());
        if (sheet == sheetId_ && std::binary_search(replaced.begin(), replaced.end(),
                                                    Utf8(entry.attribute("r").value())))
            gone.push_back(entry);
    }
    if (gone.empty()) return false;
    for (const pugi::xml_node& entry : gone) {
        pugi::xml_node next = entry.next_sibling();
        while (next && !Named(next, "c")) next = next.next_sibling();
        // Passes the sheet number on before its entry goes. With B2 (sheet 1), B3 (no number) and
        // C1 (sheet 2), removing B2 gives B3 the number 1; without that, B3 would count to
        // whatever sheet came before. If B3 goes as well, it hands the number on in turn.
        if (next && !next.attribute("i") && entry.attribute("i"))
            next.prepend_attribute("i") = entry.attribute("i").value();
        root.remove_child(entry);
    }
    // A chain without entries is not allowed: the part goes (a null part),
    // and the full calculation on opening makes the spreadsheet build one.
    part = Child(root, "c") ? SavedXml(chain) : QByteArray();
    return true;
}

// The package's references to the calculation chain, taken out as it goes.
std::vector<std::pair<QString, QByteArray>> TXlsxWorkbook::WithoutCalcChain() const {
    // The space demanded after the name keeps the enclosing Relationships element from matching,
    // and excluding ">" keeps a match within one tag.
    static const QRegularExpression relationship(
        QStringLiteral(R"(<(\w+:)?Relationship\s[^>]*Type="[^"]*/calcChain"[^>]*/>)"));
    // Built on each call because it holds the part's name, escaped so that its dot is not a
    // wildcard. Content types write part names with a leading slash, hence the "/" before the
    // name.
    const QRegularExpression override(
        QStringLiteral(R"(<(\w+:)?Override\s[^>]*PartName="/%1"[^>]*/>)")
            .arg(QRegularExpression::escape(calcChainPart_)),
        QRegularExpression::CaseInsensitiveOption);
    // The null bytes stand for a part that is to be left out.
    std::vector<std::pair<QString, QByteArray>> parts{{calcChainPart_, QByteArray()}};
    for (const auto& [name, pattern] :
         {std::pair{RelationshipsOf(workbookPart_), &relationship},
          std::pair{QStringLiteral("[Content_Types].xml"), &override}}) {
        QByteArray text;
        QString detail;
        if (package_.ReadPart(name, limits_.MaxPartBytes, text, detail) !=
            TZipPackage::PartRead::Ok)
            continue;
        const QString original = QString::fromUtf8(text);
        // Only a part from which something was removed is passed on for rewriting.
        if (QString changed = original; changed.remove(*pattern) != original)
            parts.emplace_back(name, changed.toUtf8());
    }
    return parts;
}

// Puts together the changed parts and has the package rewritten with them. It also changes the
// tree: formula cells lose their stored results, so Cell reports them as uncalculated afterwards.
QByteArray TXlsxWorkbook::SavedBytes(TFailure& error) {
    DropCachedResults(sheet_->document_element());
    // First in the list, so UncachedOtherSheets sees the calculator's part there and does not add
    // it again from the package.
    std::vector<std::pair<QString, QByteArray>> parts{{sheetPart_, SavedXml(*sheet_)}};
    if (error = UncachedOtherSheets(parts); error.Failed()) return {};
    // When the setting could not be placed, the workbook part stays as stored.
    if (const QByteArray workbook = CalculatedOnLoad(); !workbook.isEmpty())
        parts.emplace_back(workbookPart_, workbook);
    if (QByteArray chain; PrunedCalcChain(chain)) {
        // A null chain means that no entry is left, so the part goes together with the references
        // to it; leaving those would name a part that does not exist.
        if (chain.isNull()) {
            const auto without = WithoutCalcChain();
            parts.insert(parts.end(), without.begin(), without.end());
        } else {
            parts.emplace_back(calcChainPart_, chain);
        }
    }
    QString detail;
    QByteArray saved = package_.Rewritten(parts, detail);
    // Empty bytes are how the rewriting reports failure, with the reason in detail.
    error =
        saved.isEmpty() ? WorkbookFailure(WorkbookErrorCode::Damaged, path_, detail) : TFailure{};
    return saved;
}

}  // namespace velkor
