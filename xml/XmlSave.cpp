#include "xml/XmlSave.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>

namespace velkor {

static_assert(std::endian::native == std::endian::little,
              "documents are written as the host's UTF-16 units");

namespace {

constexpr char16_t ByteOrderMark = 0xFEFF;
constexpr char Declaration[] =
    "<?xml version = \"1.0\" encoding = \"UNICODE\" standalone = \"yes\"?>\n";
// Written in pieces of about this size rather than line by line.
constexpr qsizetype FlushSize = 64 * 1024;
// Enough for "%f" of the largest double (309 digits, sign, point, 6 decimals).
constexpr std::size_t NumberRoom = 330;

bool IsControl(QChar c) { return c.unicode() < 0x20; }

// A line break or tab inside a value ends it early for every reader of the
// document, this program's older versions included: such characters become
// "?". Returns the text itself when it holds none, else storage.
QStringView WithoutControls(QStringView text, QString& storage) {
    if (std::none_of(text.begin(), text.end(), IsControl)) return text;
    storage = text.toString();
    std::replace_if(storage.begin(), storage.end(), IsControl, QChar(u'?'));
    return storage;
}

}  // namespace

CXmlSave::CXmlSave(const TSaveFault& fault) : fault_(fault) {}
CXmlSave::~CXmlSave() = default;

bool CXmlSave::Open(const QString& path) {
    Cancel();
    Depth = 0;
    error_ = {};
    auto file = std::make_unique<TSafeSave>(path, fault_);
    if (!file->Open()) {
        error_ = file->Error();
        return false;
    }
    file_ = std::move(file);
    buffer_.clear();
    buffer_.reserve(FlushSize + 4096);
    return true;
}

void CXmlSave::WriteHeader() {
    const char16_t bom = ByteOrderMark;
    Append(QStringView(&bom, 1));
    AppendAscii(Declaration, sizeof Declaration - 1);
}

void CXmlSave::OpenElement(QStringView name) {
    Indent();
    AppendAscii("<", 1);
    Append(name);
    AppendAscii(">\n", 2);
    ++Depth;
}

void CXmlSave::CloseElement(QStringView name) {
    --Depth;
    Indent();
    AppendAscii("</", 2);
    Append(name);
    AppendAscii(">\n", 2);
}

void CXmlSave::WriteString(QStringView name, QStringView text) {
    Indent();
    AppendAscii("<", 1);
    Append(name);
    AppendAscii(">", 1);
    QString cleaned;
    Append(WithoutControls(text, cleaned));
    AppendAscii("</", 2);
    Append(name);
    AppendAscii(">\n", 2);
}

void CXmlSave::WriteValue(QStringView name, const char* text, std::size_t size) {
    Indent();
    AppendAscii("<", 1);
    Append(name);
    AppendAscii(">", 1);
    AppendAscii(text, size);
    AppendAscii("</", 2);
    Append(name);
    AppendAscii(">\n", 2);
}

void CXmlSave::WriteInt(QStringView name, std::int32_t value) {
    std::array<char, 16> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    WriteValue(name, text.data(), static_cast<std::size_t>(result.ptr - text.data()));
}

void CXmlSave::WriteShort(QStringView name, std::int16_t value) { WriteInt(name, value); }

void CXmlSave::WriteDouble(QStringView name, double value) {
    // to_chars never looks at the locale: a point in every country.
    std::array<char, NumberRoom> text{};
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 6);
    WriteValue(name, text.data(), static_cast<std::size_t>(result.ptr - text.data()));
}

bool CXmlSave::Close() {
    if (!file_) return false;
    Flush();
    const std::unique_ptr<TSafeSave> file = std::move(file_);
    if (file->Commit()) return true;
    error_ = file->Error();
    return false;
}

void CXmlSave::Cancel() {
    if (!file_) return;
    file_->Cancel();
    file_.reset();
    buffer_.clear();
}

void CXmlSave::Indent() {
    for (std::int32_t i = 0; i < Depth; ++i) AppendAscii("\t", 1);
}

void CXmlSave::Append(QStringView text) {
    buffer_.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    if (buffer_.size() >= FlushSize) Flush();
}

void CXmlSave::AppendAscii(const char* text, std::size_t size) {
    const qsizetype start = buffer_.size();
    buffer_.resize(start + static_cast<qsizetype>(size) * 2);
    char* out = buffer_.data() + start;
    for (std::size_t i = 0; i < size; ++i) {
        out[2 * i] = text[i];
        out[2 * i + 1] = 0;
    }
    if (buffer_.size() >= FlushSize) Flush();
}

void CXmlSave::Flush() {
    if (!file_ || buffer_.isEmpty()) return;
    // After a failure the save writes nothing more; Close reports it.
    file_->Write(buffer_);
    buffer_.resize(0);
}

}  // namespace velkor
