/*
 * Pulls elements one at a time out of a UTF-16 text file, going by tags and line ends rather than
 * parsing XML in full. Open comes first, then CheckHeader, which consumes the first line, then
 * ReadNext again and again: it leaves a name and its text in ElementName and ElementText and
 * returns the running Depth. The getters compare that name and convert the text without consuming
 * it, so one element can be tried against several names. All reading goes through one buffer,
 * which Refill replaces once position_ has reached filled_.
 */
#include "XmlLoad.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "Units.h"

namespace velkor {

static_assert(std::endian::native == std::endian::little,
              "documents are read as the host's UTF-16 units");

namespace {

constexpr std::size_t ChunkUnits = 32 * 1024;
constexpr int HeaderLineLimit = 1023;

// A tab counts too: a text is cut at its first tab, and each tab of an indentation makes a read of
// its own with an empty name.
constexpr bool EndsRead(char16_t c) { return c == u'\n' || c == u'\t' || c == u'\r'; }

enum class TReadState { Before, InName, InText, InClose, Done };

// First position in [p, end) holding a character that ends the read or the
// given mark.
const char16_t* FindStop(const char16_t* p, const char16_t* end, char16_t mark) {
    while (p != end && *p != mark && !EndsRead(*p)) ++p;
    return p;
}

void AppendRun(QString& to, const char16_t* from, const char16_t* end) {
    if (from != end) to.append(reinterpret_cast<const QChar*>(from), end - from);
}

}  // namespace

TXmlConversionError::TXmlConversionError(const QString& element, const QString& text)
    : std::runtime_error(
          QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString()),
      element_(element),
      text_(text) {}

QString TXmlConversionError::Message() const {
    return QStringLiteral("Element <%1> holds '%2', which is not a whole number")
        .arg(element_, text_);
}

bool CXmlLoad::Open(const QString& path) {
    Close();
    Depth = 0;
    error_.clear();
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly)) {
        error_ = file_.errorString();
        return false;
    }
    buffer_.resize(ChunkUnits);
    lineStart_ = true;
    return true;
}

void CXmlLoad::Close() {
    file_.close();
    // Equal positions mean an empty buffer, so the next read goes to Refill, which gives up on a
    // closed file. Depth and error_ stay until the next Open.
    position_ = filled_ = 0;
    ElementName.clear();
    ElementText.clear();
}

bool CXmlLoad::Refill() {
    position_ = filled_ = 0;
    if (!file_.isOpen()) return false;
    // Whole units only: an odd byte stays in the file for the next piece, and
    // a lone last byte of the file is no character.
    const qint64 got = file_.read(reinterpret_cast<char*>(buffer_.data()),
                                  static_cast<qint64>(buffer_.size() * 2));
    if (got <= 0) return false;
    // With 5 bytes read, the sixth goes to index 5 and 3 units are filled; at the end of the file
    // the fifth is dropped and 2 remain. The index fits because the buffer's byte size is even, so
    // an odd count never fills it.
    if (got % 2 != 0) {
        char last = 0;
        if (!file_.getChar(&last)) {
            filled_ = static_cast<std::size_t>(got / 2);
            return filled_ > 0;
        }
        reinterpret_cast<char*>(buffer_.data())[got] = last;
        filled_ = static_cast<std::size_t>(got / 2 + 1);
        return true;
    }
    filled_ = static_cast<std::size_t>(got / 2);
    return true;
}

bool CXmlLoad::Next(char16_t& c) {
    if (position_ == filled_ && !Refill()) return false;
    c = buffer_[position_++];
    return true;
}

bool CXmlLoad::AtEnd() { return position_ == filled_ && !Refill(); }

bool CXmlLoad::CheckHeader() {
    char16_t c = 0;
    if (!Next(c)) return false;  // the byte-order mark, or the declaration's "<"
    QString line;
    for (int count = 0; count < HeaderLineLimit && Next(c); ++count) {
        line.append(QChar(c));
        if (c == u'\n') break;
    }
    lineStart_ = true;
    return line.contains(QLatin1String("xml"));
}

// "<Flow>5</Flow>" gives "Flow" and "5" and leaves Depth alone; "<Branch>" alone on its line adds
// one, and "</Branch>" gives the name "/Branch" and takes one off.
std::int32_t CXmlLoad::ReadNext() {
    ElementName.resize(0);
    ElementText.resize(0);
    TReadState state = TReadState::Before;
    bool stopped = false;
    bool tagBeginsLine = false;
    while (!stopped && state != TReadState::Done) {
        if (position_ == filled_ && !Refill()) break;
        const char16_t* p = buffer_.data() + position_;
        const char16_t* end = buffer_.data() + filled_;
        const char16_t mark =
            state == TReadState::Before || state == TReadState::InText ? u'<' : u'>';
        const char16_t* stop = FindStop(p, end, mark);
        // Spaces keep the line start, so an indented tag still counts as beginning its line.
        if (state == TReadState::Before &&
            std::any_of(p, stop, [](char16_t c) { return c != u' '; }))
            lineStart_ = false;
        if (state == TReadState::InName) AppendRun(ElementName, p, stop);
        if (state == TReadState::InText) AppendRun(ElementText, p, stop);
        position_ += static_cast<std::size_t>(stop - p);
        // The piece ran out: the run is already appended, and the next turn refills in the same
        // state, so a name or text may span pieces.
        if (stop == end) continue;
        ++position_;
        // Where "\r\n" follows a tag, "\r" ends this read and "\n" makes the next an empty one
        // that only sets lineStart_.
        if (EndsRead(*stop)) {
            stopped = true;
            if (*stop == u'\n') lineStart_ = true;
        } else if (state == TReadState::Before) {
            state = TReadState::InName;
            tagBeginsLine = lineStart_;
            lineStart_ = false;
        } else if (state == TReadState::InName) {
            state = TReadState::InText;
        } else if (state == TReadState::InClose) {
            state = TReadState::Done;
        } else {  // "<" inside the text: a closing tag follows, or it is text
            char16_t next = 0;
            if (!Next(next)) break;
            if (next == u'/') {
                state = TReadState::InClose;
            } else {
                // Both characters are already consumed, so they are put back as text: "1<2" stays
                // whole.
                ElementText.append(QChar(u'<'));
                ElementText.append(QChar(next));
            }
        }
    }
    // Only a tag that begins its line moves the depth: the rest of a line
    // behind a text cut short ("a</b>c</Name>") must not close an element.
    if (state != TReadState::Done && ElementText.isEmpty() && !ElementName.isEmpty() &&
        tagBeginsLine)
        Depth += ElementName.front() == u'/' ? -1 : 1;
    return Depth;
}

bool CXmlLoad::GetString(QStringView name, QString& value) const {
    if (ElementName != name) return false;
    value = ElementText;
    return true;
}

bool CXmlLoad::GetInt(QStringView name, std::int32_t& value) const {
    if (ElementName != name) return false;
    std::int32_t converted = 0;
    // Empty text throws as well; value is then left as it was.
    if (!ParseDecimalInt(ElementText, converted))
        throw TXmlConversionError(name.toString(), ElementText);
    value = converted;
    return true;
}

bool CXmlLoad::GetShort(QStringView name, std::int16_t& value) const {
    std::int32_t wide = 0;
    if (!GetInt(name, wide)) return false;
    value = static_cast<std::int16_t>(wide);
    return true;
}

bool CXmlLoad::GetDouble(QStringView name, double& value) const {
    if (ElementName != name) return false;
    value = ParseNumber(ElementText);
    return true;
}

// Allows blanks around the number and one sign, then only the digits 0 to 9: "+7" gives 7, "-" and
// "1 000" fail. value is written only on success.
bool ParseDecimalInt(QStringView text, std::int32_t& value) {
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty()) return false;
    std::int64_t magnitude = 0;
    // The negative side reaches one further: "-2147483648" passes, "2147483648" fails. The minimum
    // is widened before the minus because its negation does not fit 32 bits.
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::numeric_limits<std::int32_t>::max();
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') return false;
        magnitude = magnitude * 10 + (c.unicode() - u'0');
        if (magnitude > limit) return false;
    }
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

}  // namespace velkor
