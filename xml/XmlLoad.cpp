#include "xml/XmlLoad.h"

#include <QLocale>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>

#include "units/Units.h"

namespace velkor {

static_assert(std::endian::native == std::endian::little,
              "documents are read as the host's UTF-16 units");

namespace {

constexpr std::size_t ChunkUnits = 32 * 1024;
constexpr int HeaderLineLimit = 1023;

constexpr bool EndsRead(char16_t c) { return c == u'\n' || c == u'\t' || c == u'\r'; }

enum class TReadState { Before, InName, InText, InClose, Done };

// Whether a closing tag's text ("b</N" of "</b</N>") ends in the element's own
// closing tag.
bool ClosesWith(const QString& closing, const QString& name) {
    return closing.size() > name.size() + 1 && closing.endsWith(name) &&
           QStringView(closing).chopped(name.size()).endsWith(u"</");
}

// Characters below 64 that end a read: LF, TAB and CR.
constexpr std::uint64_t LineStops = (1ull << u'\n') | (1ull << u'\t') | (1ull << u'\r');

// First position in [p, end) holding a character that ends the read or the
// given mark ("<" or ">"). Letters are above 63 and pass with one test.
const char16_t* FindStop(const char16_t* p, const char16_t* end, char16_t mark) {
#ifdef __SSE2__
    // Eight characters at a time while they last: names and values are
    // mostly longer than that.
    const __m128i lineFeed = _mm_set1_epi16(u'\n');
    const __m128i tab = _mm_set1_epi16(u'\t');
    const __m128i carriageReturn = _mm_set1_epi16(u'\r');
    const __m128i markSet = _mm_set1_epi16(static_cast<short>(mark));
    for (; end - p >= 8; p += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(chars, lineFeed), _mm_cmpeq_epi16(chars, tab)),
            _mm_or_si128(_mm_cmpeq_epi16(chars, carriageReturn), _mm_cmpeq_epi16(chars, markSet)));
        if (const int mask = _mm_movemask_epi8(hits))
            return p + std::countr_zero(static_cast<unsigned>(mask)) / 2;
    }
#endif
    const std::uint64_t stops = LineStops | (1ull << mark);
    while (p != end && (*p >= 64 || ((stops >> *p) & 1) == 0)) ++p;
    return p;
}

// The writer's own number format, "-123.456000": with a point or a comma as
// the locale's decimal separator ParseNumber reads it as the C library does
// (the point through its exchanged try), so it can skip the locale lookups
// that make it slow. False for any other text.
bool ParsePlainNumber(QStringView text, double& value) {
    constexpr qsizetype MaxPlainLength = 40;
    if (text.isEmpty() || text.size() > MaxPlainLength) return false;
    std::array<char, MaxPlainLength> ascii{};
    int points = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool digit = c >= u'0' && c <= u'9';
        if (c == u'.') ++points;
        if (!digit && !(c == u'.' && i > 0) && !(c == u'-' && i == 0)) return false;
        ascii[static_cast<std::size_t>(i)] = static_cast<char>(c);
    }
    const char* end = ascii.data() + text.size();
    if (points > 1 || end[-1] == '.' || (text[0] == u'-' && (text.size() == 1 || text[1] == u'.')))
        return false;
    return std::from_chars(ascii.data(), end, value).ptr == end;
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

bool CXmlLoad::NothingFollows() {
    while (!AtEnd()) {
        ReadNext();
        if (!ElementName.isEmpty()) return false;
    }
    return true;
}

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

std::int32_t CXmlLoad::ReadNext() {
    // resize keeps the capacity for the next element.
    if (!ElementName.isEmpty()) ElementName.resize(0);
    if (!ElementText.isEmpty()) ElementText.resize(0);
    // Most reads are the indentation tabs and line ends: settle them at once.
    if (position_ < filled_ && EndsRead(buffer_[position_])) {
        if (buffer_[position_++] == u'\n') lineStart_ = true;
        return Depth;
    }
    TReadState state = TReadState::Before;
    // The name of a closing tag read so far: only the element's own name
    // closes it, so a value holding "</" reads back whole.
    QString closing;
    bool stopped = false;
    bool tagBeginsLine = false;
    while (!stopped && state != TReadState::Done) {
        if (position_ == filled_ && !Refill()) break;
        const char16_t* p = buffer_.data() + position_;
        const char16_t* end = buffer_.data() + filled_;
        const char16_t mark =
            state == TReadState::Before || state == TReadState::InText ? u'<' : u'>';
        const char16_t* stop = FindStop(p, end, mark);
        if (state == TReadState::Before &&
            std::any_of(p, stop, [](char16_t c) { return c != u' '; }))
            lineStart_ = false;
        if (state == TReadState::InName) AppendRun(ElementName, p, stop);
        if (state == TReadState::InText) AppendRun(ElementText, p, stop);
        if (state == TReadState::InClose) AppendRun(closing, p, stop);
        position_ += static_cast<std::size_t>(stop - p);
        if (stop == end) continue;
        ++position_;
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
            if (closing == ElementName || ClosesWith(closing, ElementName)) {
                // "a</b</N>": the text is "a</b", the element's own tag closes it.
                if (closing != ElementName)
                    ElementText += QStringLiteral("</") + closing.chopped(ElementName.size() + 2);
                state = TReadState::Done;
            } else {
                ElementText += QStringLiteral("</") + closing + u'>';
                closing.resize(0);
                state = TReadState::InText;
            }
        } else {  // "<" inside the text: a closing tag follows, or it is text
            char16_t next = 0;
            bool more = Next(next);
            // "<<": the first is text, the second may open the closing tag,
            // so a text ending in "<" reads back whole.
            while (more && next == u'<') {
                ElementText.append(QChar(u'<'));
                more = Next(next);
            }
            if (!more) break;
            if (next == u'/') {
                state = TReadState::InClose;
            } else {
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
    double plain = 0;
    // The writer's own form (a point, whatever the locale) reads directly, also
    // where the locale's decimal mark is neither "." nor ","; anything else
    // goes through the tolerant parse.
    value = ParsePlainNumber(ElementText, plain) ? static_cast<double>(static_cast<float>(plain))
                                                 : static_cast<double>(ParseNumber(ElementText));
    return true;
}

bool ParseDecimalInt(QStringView text, std::int32_t& value) {
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty()) return false;
    std::int64_t magnitude = 0;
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
